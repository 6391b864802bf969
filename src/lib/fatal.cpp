#include "lib/fatal.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>

namespace movra {

namespace {

// Static initialisation runs on the process's first thread. That thread is reported by its role:
// on Linux it carries the program's name, on Windows none.
const std::thread::id main_thread = std::this_thread::get_id();

std::string current_thread_name() {
  if (std::this_thread::get_id() == main_thread)
    return "main";
  char name[16] = {};
  if (pthread_getname_np(pthread_self(), name, sizeof name) != 0 || name[0] == '\0')
    return "<unnamed>";
  return name;
}

[[noreturn]] void on_terminate() {
  std::string message = "an exception escaped";
  if (const auto escaped = std::current_exception()) {
    try {
      std::rethrow_exception(escaped);
    } catch (const std::exception& error) {
      message += ": ";
      message += error.what();
    } catch (...) {
    }
  }
  fatal(message);
}

} // namespace

void fatal(std::string_view message, std::source_location where) {
  std::fprintf(stderr, "thread '%s' panicked at %s:%u:%u:\n%.*s\n", current_thread_name().c_str(),
               where.file_name(), where.line(), where.column(), static_cast<int>(message.size()),
               message.data());
  std::fflush(stderr);
  std::_Exit(kFatalExitCode);
}

void install_terminate_handler() {
  std::set_terminate(on_terminate);
}

} // namespace movra
