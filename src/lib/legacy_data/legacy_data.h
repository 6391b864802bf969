#pragma once

#include "legacy_location.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "json/instantiated_json.h"

namespace movra {

// The session, preferences and download history that the previous version left in its web view's
// local storage, as {token, user, preferences, downloadHistory} (each a string or null), or null
// when there is nothing worth importing. Never throws: a missing or damaged file reads as null.
nlohmann::ordered_json read_legacy_data();
nlohmann::ordered_json read_legacy_data_from(const std::filesystem::path& database);

// Local storage keeps its values as UTF-16LE blobs; these turn stored bytes into UTF-8 text.
// A trailing odd byte is dropped and unpaired surrogates become U+FFFD.
std::string utf16le_to_utf8(std::string_view bytes);
// Each maximal ill-formed subsequence becomes one U+FFFD.
std::string lossy_utf8(std::string_view bytes);
bool is_valid_utf8(std::string_view bytes);

} // namespace movra
