#pragma once

#include "shell/core/invoke.h"

namespace movra {

// The program's own eight commands. Answers every recognised name exactly once (sync commands
// here on the main thread, async ones from a runtime task) and reports any other name as not
// handled.
bool command_dispatcher(shell::Invoke& invoke);

} // namespace movra
