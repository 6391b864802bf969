/*
 * Derives a recording's file name, URL path and size from its broadcast and quality. The name
 * joins the Berlin start time, the title reduced to ASCII words, and the quality code. The path
 * puts the id and the code in front of that name. The size grows with the length in minutes, plus
 * jitter taken from the same seed that generates the file's bytes.
 */
#include "recording.h"

#include "berlin_time.h"
#include "recording_bytes.h"

#include <algorithm>
#include <array>
#include <utility>

namespace movra::sim {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kSpelledOut = {{
    {"ä", "ae"},
    {"ö", "oe"},
    {"ü", "ue"},
    {"Ä", "Ae"},
    {"Ö", "Oe"},
    {"Ü", "Ue"},
    {"ß", "ss"},
}};

bool is_plain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// File names stay plain ASCII, readable in any file system: umlauts spelled out, everything else
// between words becomes one underscore.
std::string file_name_words(std::string_view text) {
  std::string words;
  const auto separate = [&] {
    if (!words.empty() && words.back() != '_')
      words += '_';
  };
  while (!text.empty()) {
    if (is_plain(text.front())) {
      words += text.front();
      text.remove_prefix(1);
      continue;
    }
    const auto* spelled =
        std::find_if(kSpelledOut.begin(), kSpelledOut.end(),
                     [&](const auto& pair) { return text.starts_with(pair.first); });
    if (spelled != kSpelledOut.end()) {
      words += spelled->second;
      text.remove_prefix(spelled->first.size());
      continue;
    }
    // Any other byte is a separator, including each byte of a multi-byte character that is not in
    // the list. separate never writes two underscores in a row and never writes one at the start,
    // so "Tatort: Ärger!" becomes "Tatort_Aerger".
    separate();
    text.remove_prefix(1);
  }
  // Removes the one underscore that a trailing separator leaves behind.
  if (!words.empty() && words.back() == '_')
    words.pop_back();
  return words;
}

} // namespace

std::string recording_file_name(const Broadcast& broadcast, const Quality& quality) {
  const std::string start = berlin_iso(broadcast.starts_at); // 2025-03-12T20:15:00+01:00
  // Takes the date, hour and minute from the ISO text, so the start above gives
  // "2025-03-12_20-15".
  std::string name = start.substr(0, 10) + "_" + start.substr(11, 2) + "-" + start.substr(14, 2);
  return name + "_" + file_name_words(broadcast.title) + "_" + std::string(quality.code) + ".mp4";
}

std::string recording_path(const Broadcast& broadcast, const Quality& quality) {
  return "/recordings/" + std::to_string(broadcast.id) + "/" + std::string(quality.code) + "/" +
         recording_file_name(broadcast, quality);
}

std::uint64_t recording_size(const Broadcast& broadcast, const Quality& quality) {
  // Jitter below 65,536 bytes keeps recordings of equal length apart: 90 minutes in hd is
  // 252,000,000 bytes plus up to 65,535.
  const std::uint64_t jitter = recording_seed(broadcast.id, quality.code) % 65'536;
  return static_cast<std::uint64_t>(broadcast.minutes) * quality.bytes_per_minute + jitter;
}

} // namespace movra::sim
