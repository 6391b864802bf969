#pragma once

#include "shell/core/context.h"

namespace movra {

// Assembles the application context from the compiled-in configuration.
shell::Context app_context(const shell::EmbeddedAssets& assets);

} // namespace movra
