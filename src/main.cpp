#include "lib/fatal.h"
#include "lib/run.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
  movra::install_terminate_handler();
  movra::run(std::vector<std::string>(argv + 1, argv + argc));
}
