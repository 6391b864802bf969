/*
 * Builds records with the usual JSON writers and then reshapes some of them in place. A
 * recording's number is how many recorded broadcasts come before it in the catalog. A channel's
 * number is its place in the catalog's channel list. That number picks one oddity from a fixed
 * table, and a number past the table's end leaves the record as the usual writer made it.
 */
#include "odd_records.h"

#include "catalog_json.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace movra::sim {

namespace {

using nlohmann::ordered_json;
using Oddity = void (*)(ordered_json&);

// Turns a number into its JSON text, so 42 becomes "42". Null, text and other kinds stay as they
// are.
void as_text(ordered_json& value) {
  if (value.is_number())
    value = value.dump();
}

void drop_quality(ordered_json& file) {
  file.erase("quality");
}

// Index i goes to the catalog's i-th recording, which has what its oddity changes (the simulator's
// tests see each one in the archive).
constexpr std::array<Oddity, 9> kRecordingOddities = {
    [](ordered_json& broadcast) { as_text(broadcast["id"]); },
    [](ordered_json& broadcast) { broadcast["recorded"] = 1; },
    [](ordered_json& broadcast) { broadcast["recorded"] = "false"; },
    [](ordered_json& broadcast) { as_text(broadcast["duration"]); },
    [](ordered_json& broadcast) {
      // Three fields change within the same one recording.
      as_text(broadcast["series_season"]);
      as_text(broadcast["series_number"]);
      as_text(broadcast["production_year"]);
    },
    [](ordered_json& broadcast) { as_text(broadcast["channel_id"]); },
    [](ordered_json& broadcast) { broadcast["image"]["id"] = "abc"; },
    [](ordered_json& broadcast) { drop_quality(broadcast["files"][0]); },
    [](ordered_json& broadcast) {
      // Every file of this recording loses its quality, not only the first as in the entry before.
      for (ordered_json& file : broadcast["files"])
        drop_quality(file);
    },
};

constexpr std::array<Oddity, 3> kChannelOddities = {
    [](ordered_json& channel) { channel["recordable"] = 1; },
    [](ordered_json& channel) { as_text(channel["id"]); },
    [](ordered_json& channel) { channel["logo"]["id"] = "abc"; },
};

// The zero-based place of a broadcast among the recorded ones, found by counting the recorded
// broadcasts listed before it: the third recording gets 2. A broadcast that is not in the catalog
// counts every recording.
std::size_t recordings_before(const Broadcast& broadcast, const Catalog& catalog) {
  const auto position =
      std::find_if(catalog.broadcasts.begin(), catalog.broadcasts.end(),
                   [&](const Broadcast& listed) { return listed.id == broadcast.id; });
  return static_cast<std::size_t>(
      std::count_if(catalog.broadcasts.begin(), position,
                    [](const Broadcast& listed) { return listed.recorded; }));
}

template <std::size_t count>
void apply(const std::array<Oddity, count>& oddities, std::size_t index, ordered_json& record) {
  if (index < count)
    oddities[index](record);
}

} // namespace

ordered_json odd_broadcast_json(const Broadcast& broadcast, const Catalog& catalog,
                                std::string_view origin) {
  ordered_json record = broadcast_json(broadcast, catalog, origin);
  // Unrecorded broadcasts are never changed, and they do not use up an entry of the table.
  if (broadcast.recorded)
    apply(kRecordingOddities, recordings_before(broadcast, catalog), record);
  return record;
}

ordered_json odd_channel_json(const Channel& channel, const Catalog& catalog,
                              std::string_view origin) {
  ordered_json record = channel_json(channel, origin);
  const auto position =
      std::find_if(catalog.channels.begin(), catalog.channels.end(),
                   [&](const Channel& listed) { return listed.id == channel.id; });
  // A channel that is not in the catalog gets the list's size as its index.
  apply(kChannelOddities, static_cast<std::size_t>(position - catalog.channels.begin()), record);
  return record;
}

} // namespace movra::sim
