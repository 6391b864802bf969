/*
 * Builds the simulated catalog from the fixed channel and broadcast entries, placing each
 * broadcast relative to a given day so that the data moves with the calendar. An entry's position
 * in the list fixes its broadcast and image ids. Its day offset and Berlin wall time give its UTC
 * start. A negative offset marks it as recorded, with quality codes and files. Lookups by id scan
 * the lists linearly and return pointers into them.
 */
#include "catalog.h"

#include "berlin_time.h"
#include "catalog_entries.h"
#include "qualities.h"

#include <algorithm>
#include <string_view>

namespace movra::sim {

namespace {

using namespace std::chrono;

// Ids in the range the service hands out, spaced so that neighbours are not consecutive.
constexpr std::uint64_t kFirstBroadcastId = 5'240'117;
constexpr std::uint64_t kBroadcastIdStep = 1'031;
// Image ids step by 7 from here, so index 3 gets 912'429.
constexpr std::uint64_t kFirstImageId = 912'408;

// A null text in an entry means the field is absent.
std::optional<std::string> text_or_none(const char* text) {
  return text ? std::optional<std::string>(text) : std::nullopt;
}

// A zero therefore marks a missing number, and a real zero is never stored.
std::optional<int> number_or_none(int number) {
  return number ? std::optional<int>(number) : std::nullopt;
}

// "a=b|c=d" gives two roles, split at '='. An empty text gives no roles, and a trailing '|' adds
// no empty role.
std::vector<Role> parse_roles(std::string_view text) {
  std::vector<Role> roles;
  while (!text.empty()) {
    const auto bar = text.find('|');
    const std::string_view item = text.substr(0, bar);
    const auto equals = item.find('=');
    roles.push_back({std::string(item.substr(0, equals)), std::string(item.substr(equals + 1))});
    text = bar == std::string_view::npos ? "" : text.substr(bar + 1);
  }
  return roles;
}

std::vector<std::string> codes(std::size_t count) {
  std::vector<std::string> result;
  for (const Quality& quality : qualities().first(count))
    result.emplace_back(quality.code);
  return result;
}

// A recording lists every quality it will have; files appear as each one is ready.
void set_files(Broadcast& broadcast, Availability availability) {
  if (!broadcast.recorded)
    return;
  const std::size_t all = qualities().size();
  // Without HD drops the last quality code. Processing lists every planned quality but only the
  // first two as files.
  broadcast.qualities = codes(availability == Availability::without_hd ? all - 1 : all);
  broadcast.files = availability == Availability::processing ? codes(2) : broadcast.qualities;
}

Broadcast make_broadcast(const BroadcastEntry& entry, std::size_t index, sys_days today) {
  Broadcast broadcast;
  // Index 2 gives 5'240'117 + 2 × 1'031 = 5'242'179.
  broadcast.id = kFirstBroadcastId + index * kBroadcastIdStep;
  broadcast.image_id = kFirstImageId + index * 7;
  broadcast.title = entry.title;
  broadcast.subtitle = text_or_none(entry.subtitle);
  broadcast.channel_id = entry.channel_id;
  // entry.day counts days from today. That day is reinterpreted as a local date before the Berlin
  // wall time is added and the result is converted to UTC.
  const local_days day{(today + days{entry.day}).time_since_epoch()};
  broadcast.starts_at = berlin_to_utc(day + hours{entry.hour} + minutes{entry.minute});
  broadcast.minutes = entry.minutes;
  // Only entries with a negative day offset, meaning days before today, are recorded. Today's and
  // later entries stay upcoming and get no qualities or files.
  broadcast.recorded = entry.day < 0;
  broadcast.description = entry.description;
  broadcast.genre = text_or_none(entry.genre);
  broadcast.roles = parse_roles(entry.roles);
  broadcast.season = number_or_none(entry.season);
  broadcast.episode = number_or_none(entry.episode);
  broadcast.country = text_or_none(entry.country);
  broadcast.production_year = number_or_none(entry.production_year);
  broadcast.picture = entry.picture;
  set_files(broadcast, entry.availability);
  return broadcast;
}

} // namespace

// The pointer stays valid only while the broadcasts vector is not changed.
const Broadcast* Catalog::broadcast(std::uint64_t id) const {
  const auto found = std::find_if(broadcasts.begin(), broadcasts.end(),
                                  [id](const Broadcast& broadcast) { return broadcast.id == id; });
  return found == broadcasts.end() ? nullptr : &*found;
}

const Channel* Catalog::channel(int id) const {
  const auto found = std::find_if(channels.begin(), channels.end(),
                                  [id](const Channel& channel) { return channel.id == id; });
  return found == channels.end() ? nullptr : &*found;
}

Catalog make_catalog(sys_days today) {
  Catalog catalog;
  const auto channels = channel_entries();
  catalog.channels.assign(channels.begin(), channels.end());
  const auto entries = broadcast_entries();
  // Ids come from list positions, so reordering the entries changes every id after the change.
  for (std::size_t index = 0; index < entries.size(); ++index)
    catalog.broadcasts.push_back(make_broadcast(entries[index], index, today));
  return catalog;
}

} // namespace movra::sim
