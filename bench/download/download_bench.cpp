// Measures the transfer code, or any other command, on one machine in one run:
//   download_bench fetch URL PATH [COUNT]   COUNT transfers of URL at once into PATH.1, PATH.2, ...
//   download_bench exec COMMAND [ARGS...]   runs COMMAND as a child and measures it the same way
// Prints one line: wall seconds, CPU seconds (user + system), peak resident KiB, bytes.
#include "download/transfer.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace {

using movra::download::Failed;
using movra::download::Outcome;

double seconds(const timeval& time) {
  return double(time.tv_sec) + double(time.tv_usec) / 1e6;
}

struct Usage {
  double cpu = 0;
  long peak_kib = 0;
};

Usage usage_of(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return {seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss};
}

int fetch(const std::string& url, const std::string& path, int count) {
  std::vector<Outcome> outcomes(static_cast<std::size_t>(count));
  const shell::CancelToken token;
  const auto start = std::chrono::steady_clock::now();
  {
    std::vector<std::jthread> transfers;
    for (int i = 0; i < count; ++i) {
      transfers.emplace_back([&, i] {
        const movra::download::TransferRequest request{std::uint64_t(i), url,
                                                       path + "." + std::to_string(i + 1)};
        outcomes[std::size_t(i)] = run_download(request, token, [](const auto&) {});
      });
    }
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::uintmax_t bytes = 0;
  for (int i = 0; i < count; ++i) {
    if (const auto* failure = std::get_if<Failed>(&outcomes[std::size_t(i)])) {
      std::fprintf(stderr, "transfer %d failed: %s\n", i + 1, failure->message.c_str());
      return 1;
    }
    bytes += std::filesystem::file_size(path + "." + std::to_string(i + 1));
  }
  const Usage usage = usage_of(RUSAGE_SELF);
  std::printf("wall_s=%.3f cpu_s=%.3f peak_kib=%ld bytes=%ju\n", wall, usage.cpu, usage.peak_kib,
              bytes);
  return 0;
}

int exec_child(char** argv) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[0], argv);
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const Usage usage = usage_of(RUSAGE_CHILDREN);
  std::printf("wall_s=%.3f cpu_s=%.3f peak_kib=%ld\n", wall, usage.cpu, usage.peak_kib);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "fetch" && (argc == 4 || argc == 5))
    return fetch(argv[2], argv[3], argc == 5 ? std::stoi(argv[4]) : 1);
  if (mode == "exec" && argc > 2)
    return exec_child(argv + 2);
  std::fprintf(stderr, "usage: %s fetch URL PATH [COUNT] | exec COMMAND [ARGS...]\n", argv[0]);
  return 2;
}
