#pragma once

#include "catalog.h"

#include <span>

namespace movra::sim {

enum class Availability { complete, without_hd, processing };

// One broadcast as written down: texts, and its time relative to the day the catalog is made for.
struct BroadcastEntry {
  const char* title;
  const char* subtitle; // nullptr: none
  int channel_id;
  int day; // days from today; recordings lie in the past, programmed broadcasts in the future
  int hour;
  int minute;
  int minutes;
  const char* genre;   // nullptr: none
  const char* country; // nullptr: none
  int production_year; // 0: none
  int season;          // 0: none
  int episode;         // 0: none
  const char* roles;   // "Role=people|Role=people", empty: none
  Picture picture;
  Availability availability;
  const char* description;
};

std::span<const Channel> channel_entries();
std::span<const BroadcastEntry> broadcast_entries();

} // namespace movra::sim
