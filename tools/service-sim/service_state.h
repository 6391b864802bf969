#pragma once

#include "archive.h"
#include "catalog.h"
#include "faults.h"
#include "odd_records.h"
#include "request_log.h"
#include "sessions.h"
#include "update_offer.h"

#include <atomic>
#include <string>

namespace movra::sim {

// Everything the request handlers share. The catalog never changes; the rest is what a test may
// change through the control endpoints, or the demo account through the API.
struct ServiceState {
  ServiceState(Catalog catalog, std::string api_key, RecordSpelling spelling);

  // Back to how the simulator started, apart from the sequence of session tokens.
  void reset();

  const Catalog catalog;
  const std::string api_key;
  const RecordSpelling spelling;
  std::string origin; // of the addresses handed out; set before the first request
  Sessions sessions;
  Archive archive;
  FaultSwitches faults;
  UpdateOffer update;
  RequestLog log;
  // Bodies under way give up when set, so that a throttled transfer cannot hold up the end.
  std::atomic<bool> stopping = false;
};

} // namespace movra::sim
