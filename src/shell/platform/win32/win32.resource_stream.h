#pragma once

#include "shell/core/resource_stream.h"
#include "shell/platform/win32/win32.com.h"

#include <objidl.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace shell::win32 {

// The IStream of a web resource response. WebView2 reads it on a thread of its own, so the stream
// is agile (it has no tie to the thread that made it) and a read may wait for the body's bytes.
// `length` is what Stat() tells, when known beforehand.
ComPtr<IStream> make_resource_stream(std::unique_ptr<ResourceStream> body,
                                     std::optional<std::uint64_t> length = std::nullopt);

// A body that is there whole from the start.
std::unique_ptr<ResourceStream> bytes_resource(std::vector<unsigned char> bytes);

} // namespace shell::win32
