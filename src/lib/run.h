#pragma once

#include <string>
#include <vector>

namespace movra {

// Sets up the shell, builds the application context and runs the main loop; never returns.
// `arguments` go to the platform back end only (its automation switch).
[[noreturn]] void run(const std::vector<std::string>& arguments);

} // namespace movra
