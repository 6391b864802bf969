// Installs an update the way the updater does on Windows, as a process of its own, since a
// successful install ends the process: update_install_probe <installer> <folder> hands the bytes
// of <installer> to the install with <folder> as where the update lands. Exit code 0 comes only
// from the install itself; 3 means it returned with the failure text on standard error.
#include "shell/plugins/updater/executable_install.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3)
    return 2;
  std::ifstream in(argv[1], std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  // The program would close its window now; the probe has none and ends at once.
  const auto failure = shell::updater::install_update(argv[2], bytes, [] { std::_Exit(0); });
  std::fprintf(stderr, "%s\n", failure.value_or("the install returned without a failure").c_str());
  return 3;
}
