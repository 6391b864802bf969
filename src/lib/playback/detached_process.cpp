#include "playback.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <future>
#include <system_error>
#include <thread>

namespace movra {
namespace {

std::string system_error_text(int code) {
  return std::system_category().message(code) + " (os error " + std::to_string(code) + ")";
}

class SpawnFileActions {
public:
  SpawnFileActions() { posix_spawn_file_actions_init(&actions_); }
  ~SpawnFileActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnFileActions(const SpawnFileActions&) = delete;
  SpawnFileActions& operator=(const SpawnFileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

private:
  posix_spawn_file_actions_t actions_{};
};

class SpawnAttributes {
public:
  SpawnAttributes() { posix_spawnattr_init(&attributes_); }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  posix_spawnattr_t* get() { return &attributes_; }

private:
  posix_spawnattr_t attributes_{};
};

struct Spawned {
  pid_t pid;
  int error;
};

// The player gets a clean slate: no descriptor of ours beyond the standard three, default signal
// handling with nothing blocked, and its own session so that it outlives a terminal the
// application was started from.
Spawned spawn_player(const std::filesystem::path& program, const std::string& argument) {
  SpawnFileActions actions;
  SpawnAttributes attributes;
  sigset_t nothing;
  sigset_t everything;
  sigemptyset(&nothing);
  sigfillset(&everything);
  int error = posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1);
  if (error == 0) {
    posix_spawnattr_setsigmask(attributes.get(), &nothing);
    posix_spawnattr_setsigdefault(attributes.get(), &everything);
    error = posix_spawnattr_setflags(
        attributes.get(), POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
  }
  if (error != 0) {
    return {-1, error};
  }
  std::string program_name = program.string();
  std::string only_argument = argument;
  std::array<char*, 3> argv{program_name.data(), only_argument.data(), nullptr};
  pid_t pid = -1;
  error = posix_spawn(&pid, program.c_str(), actions.get(), attributes.get(), argv.data(), environ);
  return {pid, error};
}

void reap(pid_t child) {
  while (waitpid(child, nullptr, 0) == -1 && errno == EINTR) {
  }
}

} // namespace

// The thread that starts the player stays to reap it, so a player that exits leaves no zombie;
// creating the thread first means a failure to do so leaves nothing started.
std::optional<std::string> start_detached(const std::filesystem::path& program,
                                          const std::string& argument) {
  std::promise<std::optional<std::string>> outcome;
  std::future<std::optional<std::string>> answer = outcome.get_future();
  try {
    std::thread([program, argument, outcome = std::move(outcome)]() mutable {
      const Spawned child = spawn_player(program, argument);
      if (child.error != 0) {
        outcome.set_value(system_error_text(child.error));
        return;
      }
      outcome.set_value(std::nullopt);
      reap(child.pid);
    }).detach();
  } catch (const std::system_error& failure) {
    return system_error_text(failure.code().value());
  }
  return answer.get();
}

} // namespace movra
