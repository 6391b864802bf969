#pragma once

#include "shell/core/resource_stream.h"

#include <gio/gio.h>

#include <memory>

namespace shell::gtk {

// A GInputStream over a body that is made while WebKit reads it. GIO runs each read of a stream
// without its own asynchronous reads on a worker thread, so a read may wait for the body's bytes;
// cancelling the read abandons the body. The stream owns the body and drops it when finalized.
GInputStream* resource_input_stream(std::unique_ptr<ResourceStream> body);

} // namespace shell::gtk
