#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace movra::sim {

struct Role {
  std::string role;
  std::string people;
};

struct Channel {
  int id = 0;
  std::string name;
  std::string colour; // "#rrggbb", the logo's and the fallback picture's ground
  bool recordable = true;
  // Some channel records of the service spell the inverted logo's key in camel case.
  bool camel_case_inverted_logo = false;
};

// A broadcast's own picture, the channel's picture standing in for it, or none at all.
enum class Picture { own, channel_fallback, none };

struct Broadcast {
  std::uint64_t id = 0;
  std::uint64_t image_id = 0;
  std::string title;
  std::optional<std::string> subtitle;
  int channel_id = 0;
  std::chrono::sys_seconds starts_at;
  int minutes = 0;
  bool recorded = false;
  std::string description;
  std::optional<std::string> genre;
  std::vector<Role> roles;
  std::optional<int> season;
  std::optional<int> episode;
  std::optional<std::string> country;
  std::optional<int> production_year;
  Picture picture = Picture::own;
  std::vector<std::string> files;     // quality codes whose file is ready
  std::vector<std::string> qualities; // quality codes announced for the recording

  std::chrono::sys_seconds ends_at() const { return starts_at + std::chrono::minutes{minutes}; }
};

// The demo account's channels and archive, laid out around `today`: recordings of the past two
// weeks and programmed broadcasts of the coming days.
struct Catalog {
  std::vector<Channel> channels;
  std::vector<Broadcast> broadcasts;

  const Broadcast* broadcast(std::uint64_t id) const;
  const Channel* channel(int id) const;
};

Catalog make_catalog(std::chrono::sys_days today);

} // namespace movra::sim
