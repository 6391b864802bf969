/*
 * Parses the command line, builds the simulator around the given day or the current Berlin day,
 * and serves until a stop signal arrives. The stop signals are blocked in the main thread before
 * the simulator starts, so threads started later inherit the mask. Bad arguments end with exit
 * code 2 and the usage text, and a failure while serving ends with 1.
 */
#include "berlin_time.h"
#include "catalog.h"
#include "demo_account.h"
#include "options.h"
#include "simulator.h"

#include <csignal>
#include <exception>
#include <iostream>
#include <vector>

namespace {

using namespace movra::sim;

// Blocked before any thread starts, so only the main thread's sigwait sees them.
sigset_t stop_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  return signals;
}

int serve(const Options& options, const sigset_t& signals) {
  Simulator simulator(make_catalog(options.today.value_or(berlin_today())), options.api_key,
                      options.spelling);
  simulator.start(options.port, options.public_origin);
  std::cout << "listening on " << simulator.origin() << "\n"
            << "demo account: " << kDemoEmail << " / " << kDemoPassword << std::endl;
  int signal = 0;
  // The signal that arrived is not looked at; any one of the three ends serve with 0.
  sigwait(&signals, &signal);
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  // Leaves out argv[0], the program's name.
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  Options options;
  try {
    options = parse_options(arguments);
  } catch (const std::invalid_argument& problem) {
    std::cerr << "movra-service-sim: " << problem.what() << "\n" << usage();
    return 2;
  }
  if (options.help) {
    std::cout << usage();
    return 0;
  }
  const sigset_t signals = stop_signals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  try {
    return serve(options, signals);
  } catch (const std::exception& failure) {
    std::cerr << "movra-service-sim: " << failure.what() << "\n";
    return 1;
  }
}
