#pragma once

#include <objidl.h>

#include <string>
#include <vector>

namespace standin {

// Bodies travel to and from the driver as base64 (Windows' own codec in crypt32).
std::string to_base64(const std::vector<unsigned char>& bytes);
std::vector<unsigned char> from_base64(const std::string& text);

// Everything from the stream's current position to its end, read in parts of 4 KiB.
std::vector<unsigned char> read_all(IStream* stream);
// A new stream over a copy of `bytes`, positioned at its start.
IStream* stream_over(const std::vector<unsigned char>& bytes);

} // namespace standin
