#include "shell/platform/gtk/gtk.desktop.h"

#include <fstream>
#include <iterator>

namespace shell::gtk {

namespace {

// The arguments this process was started with, argv[0] included.
std::vector<std::string> original_arguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::string> arguments;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\0', start), text.size());
    arguments.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return arguments;
}

// After an update has replaced the program file, the link names the old, deleted file; the new
// one at the same place is what should start.
std::string own_executable() {
  GCharPtr target(g_file_read_link("/proc/self/exe", nullptr));
  if (!target)
    return "/proc/self/exe";
  std::string path = target.get();
  constexpr std::string_view kDeleted = " (deleted)";
  if (path.ends_with(kDeleted) && !g_file_test(path.c_str(), G_FILE_TEST_EXISTS))
    path.resize(path.size() - kDeleted.size());
  return path;
}

} // namespace

Failure GtkDesktop::restart() {
  const std::string executable = own_executable();
  std::vector<std::string> arguments = original_arguments();
  if (arguments.empty())
    arguments.push_back(executable);
  std::vector<char*> argv{const_cast<char*>(executable.c_str())};
  for (auto& argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  GError* error = nullptr;
  const auto flags =
      static_cast<GSpawnFlags>(G_SPAWN_FILE_AND_ARGV_ZERO | G_SPAWN_CHILD_INHERITS_STDIN);
  if (!g_spawn_async(nullptr, argv.data(), nullptr, flags, nullptr, nullptr, nullptr, &error))
    return take_error_message(error);
  // Closing every window ends the main loop, and the process ends as after a normal close.
  for (auto& [label, window] : windows_)
    window->close();
  return std::nullopt;
}

} // namespace shell::gtk
