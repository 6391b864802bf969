#include "lib/command_dispatcher.h"

#include "download/download_commands.h"
#include "download/download_state.h"
#include "lib/command_args.h"
#include "lib/legacy_data/legacy_data.h"
#include "lib/playback/playback.h"
#include "shell/runtime/runtime.h"

#include <array>
#include <exception>
#include <string_view>
#include <utility>

namespace movra {

namespace {

using download::DownloadState;

enum class Kind { sync, async };

struct Command {
  std::string_view name;
  Kind kind;
  void (*run)(shell::Invoke& invoke);
};

void os_arch(shell::Invoke& invoke) {
  invoke.responder.resolve("x86_64");
}

void partial_size_command(shell::Invoke& invoke) {
  if (const auto path = read_path(invoke))
    invoke.responder.resolve(download::partial_size(*path));
}

void start_download_command(shell::Invoke& invoke) {
  auto* state = read_state<DownloadState>(invoke);
  if (!state)
    return;
  const auto id = read_id(invoke);
  if (!id)
    return;
  auto url = read_string(invoke, "url");
  if (!url)
    return;
  auto path = read_path(invoke);
  if (!path)
    return;
  download::start_download(invoke.app, *state, *id, std::move(*url), std::move(*path));
  invoke.responder.resolve(nullptr);
}

void pause_download_command(shell::Invoke& invoke) {
  auto* state = read_state<DownloadState>(invoke);
  if (!state)
    return;
  if (const auto id = read_id(invoke)) {
    download::pause_download(*state, *id);
    invoke.responder.resolve(nullptr);
  }
}

void cancel_download_command(shell::Invoke& invoke) {
  auto* state = read_state<DownloadState>(invoke);
  if (!state)
    return;
  const auto id = read_id(invoke);
  if (!id)
    return;
  if (const auto path = read_path(invoke)) {
    download::cancel_download(*state, *id, *path);
    invoke.responder.resolve(nullptr);
  }
}

void read_legacy_data_command(shell::Invoke& invoke) {
  invoke.responder.resolve(read_legacy_data());
}

// A started player answers null; a failure text goes to the page unchanged.
void answer_playback(const shell::Invoke& invoke, const std::optional<std::string>& failure) {
  if (failure)
    invoke.responder.reject(*failure);
  else
    invoke.responder.resolve(nullptr);
}

void open_windows_playback_command(shell::Invoke& invoke) {
  if (const auto url = read_string(invoke, "url"))
    answer_playback(invoke, open_windows_playback(*url));
}

void open_linux_playback_command(shell::Invoke& invoke) {
  if (const auto url = read_string(invoke, "url"))
    answer_playback(invoke, open_linux_playback(*url));
}

constexpr std::array kCommands{
    Command{"os_arch", Kind::sync, os_arch},
    Command{"partial_size", Kind::async, partial_size_command},
    Command{"start_download", Kind::async, start_download_command},
    Command{"pause_download", Kind::sync, pause_download_command},
    Command{"cancel_download", Kind::async, cancel_download_command},
    Command{"read_legacy_data", Kind::sync, read_legacy_data_command},
    Command{"open_windows_playback", Kind::sync, open_windows_playback_command},
    Command{"open_linux_playback", Kind::sync, open_linux_playback_command},
};

// A failure inside a command must still answer the page, never end the process.
void run_guarded(const Command& command, shell::Invoke& invoke) {
  try {
    command.run(invoke);
  } catch (const std::exception& error) {
    invoke.responder.reject(error.what());
  }
}

} // namespace

bool command_dispatcher(shell::Invoke& invoke) {
  for (const Command& command : kCommands) {
    if (command.name != invoke.command)
      continue;
    if (command.kind == Kind::sync) {
      run_guarded(command, invoke);
    } else {
      invoke.app.runtime().spawn(
          [&command, task = std::move(invoke)]() mutable { run_guarded(command, task); });
    }
    return true;
  }
  return false;
}

} // namespace movra
