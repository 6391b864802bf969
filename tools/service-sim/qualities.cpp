#include "qualities.h"

#include <algorithm>
#include <array>

namespace movra::sim {

namespace {

// The rates keep a feature film in HD at a few hundred megabytes and a one-minute clip on the
// smallest quality at some kilobytes, so tests find both ends in the data set.
constexpr std::array kQualities = {
    Quality{"ad", "Mobile Qualität, 480 × 270", 40'000},
    Quality{"nq", "Normale Qualität, 640 × 360", 600'000},
    Quality{"hq", "Hohe Qualität, 1024 × 576", 1'400'000},
    Quality{"hd", "HD-Qualität, 1280 × 720", 2'800'000},
};

} // namespace

std::span<const Quality> qualities() {
  return kQualities;
}

const Quality* find_quality(std::string_view code) {
  const auto found = std::find_if(kQualities.begin(), kQualities.end(),
                                  [&](const Quality& quality) { return quality.code == code; });
  return found == kQualities.end() ? nullptr : &*found;
}

} // namespace movra::sim
