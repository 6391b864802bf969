#include "lib/command_dispatcher.h"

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

void reject_not_implemented(const shell::Invoke& invoke) {
  invoke.responder.reject(invoke.command + " is not implemented yet");
}

void os_arch(shell::Invoke& invoke) {
  invoke.responder.resolve("x86_64");
}

void partial_size(shell::Invoke& invoke) {
  if (!read_string(invoke, "path"))
    return;
  reject_not_implemented(invoke);
}

void start_download(shell::Invoke& invoke) {
  if (!read_state<DownloadState>(invoke) || !read_id(invoke) || !read_string(invoke, "url") ||
      !read_string(invoke, "path"))
    return;
  reject_not_implemented(invoke);
}

void pause_download(shell::Invoke& invoke) {
  if (!read_state<DownloadState>(invoke) || !read_id(invoke))
    return;
  reject_not_implemented(invoke);
}

void cancel_download(shell::Invoke& invoke) {
  if (!read_state<DownloadState>(invoke) || !read_id(invoke) || !read_string(invoke, "path"))
    return;
  reject_not_implemented(invoke);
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
    Command{"partial_size", Kind::async, partial_size},
    Command{"start_download", Kind::async, start_download},
    Command{"pause_download", Kind::sync, pause_download},
    Command{"cancel_download", Kind::async, cancel_download},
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
