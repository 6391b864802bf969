/*
 * Builds the state the handlers share from a catalog, and puts its changeable parts back to their
 * start values.
 */
#include "service_state.h"

#include <algorithm>

namespace movra::sim {

namespace {

// Lists each broadcast's id in catalog order, to seed the archive.
std::vector<std::uint64_t> all_ids(const Catalog& catalog) {
  std::vector<std::uint64_t> ids;
  std::transform(catalog.broadcasts.begin(), catalog.broadcasts.end(), std::back_inserter(ids),
                 [](const Broadcast& broadcast) { return broadcast.id; });
  return ids;
}

} // namespace

// The archive reads the catalog member, so catalog must stay declared before archive.
ServiceState::ServiceState(Catalog data_set, std::string key, RecordSpelling record_spelling)
    : catalog(std::move(data_set)), api_key(std::move(key)), spelling(record_spelling),
      archive(all_ids(catalog)) {}

// Sessions are expired, not renumbered, so tokens after a reset carry on the sequence.
void ServiceState::reset() {
  sessions.expire_all();
  archive.reset();
  faults.set({});
  update.clear();
  log.clear();
}

} // namespace movra::sim
