#pragma once

#include <filesystem>
#include <string>

namespace movra::platform {

// The path as the wide file functions take it. One that is too long for them in its usual form
// (MAX_PATH, and a little less for folders) is made absolute and normal and given in the
// extended-length form, \\?\C:\… or \\?\UNC\server\share\…, which reaches about 32,767
// characters without the program declaring itself long-path aware. Shorter paths stay as they
// are, so the system still trims trailing dots and blanks from their names as usual.
std::wstring file_api_path(const std::filesystem::path& path);

// The same for UTF-8 path text.
std::wstring file_api_path(const std::string& utf8);

// The path made absolute and normal. A path on a share (\\server\share\…) is absolute already and
// stays as it is: std::filesystem under mingw would take its server for a folder of the current
// drive.
std::filesystem::path absolute_path(const std::filesystem::path& path);

} // namespace movra::platform
