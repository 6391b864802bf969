#include "lib/fatal.h"
#include "lib/run.h"
#include "platform/arguments.h"

int main(int argc, char** argv) {
  movra::install_terminate_handler();
  movra::run(movra::platform::program_arguments(argc, argv));
}
