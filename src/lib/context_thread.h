#pragma once

#include "shell/core/context.h"

#include <pthread.h>

namespace movra {

using ThreadCreate = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

// Stack of the thread that builds the application context.
inline constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;

// Builds the application context on a thread of its own with an 8 MiB stack and waits for it.
// Every failure is fatal. `create` is pthread_create except in tests.
shell::Context build_context_on_thread(const shell::EmbeddedAssets& assets,
                                       ThreadCreate create = pthread_create);

} // namespace movra
