/*
 * Parses and prints the fault switches and holds them behind a mutex. faults_from_json checks
 * every key before building anything, then starts from defaults. So keys left out of a request
 * reset to off rather than keeping earlier values. faults_to_json always writes all five keys,
 * with null for unset optionals.
 */
#include "faults.h"

#include <set>
#include <stdexcept>
#include <string>

namespace movra::sim {

namespace {

const std::set<std::string> kKeys = {"rate", "drop_after", "ignore_range", "chunked", "api_status"};

// Negative numbers, fractions and numeric strings all fail is_number_unsigned, so "rate": -1 or
// 2.5 is refused.
std::uint64_t unsigned_value(const nlohmann::json& value, const char* key) {
  if (!value.is_number_unsigned())
    throw std::invalid_argument(std::string(key) + " must be an unsigned integer");
  return value.get<std::uint64_t>();
}

bool flag(const nlohmann::json& value, const char* key) {
  if (!value.is_boolean())
    throw std::invalid_argument(std::string(key) + " must be true or false");
  return value.get<bool>();
}

// Codes outside 400–599, such as 302 or 600, throw, while 503 passes.
int status(const nlohmann::json& value) {
  const std::uint64_t code = unsigned_value(value, "api_status");
  if (code < 400 || code > 599)
    throw std::invalid_argument("api_status must be an error status (400-599)");
  return static_cast<int>(code);
}

} // namespace

Faults faults_from_json(const nlohmann::json& value) {
  if (!value.is_object())
    throw std::invalid_argument("faults must be a JSON object");
  for (const auto& item : value.items())
    if (!kKeys.contains(item.key()))
      throw std::invalid_argument("unknown fault: " + item.key());
  Faults faults;
  if (value.contains("rate"))
    faults.files.rate = unsigned_value(value["rate"], "rate");
  // An explicit null clears drop_after just as leaving the key out does.
  if (value.contains("drop_after") && !value["drop_after"].is_null())
    faults.files.drop_after = unsigned_value(value["drop_after"], "drop_after");
  if (value.contains("ignore_range"))
    faults.files.ignore_range = flag(value["ignore_range"], "ignore_range");
  if (value.contains("chunked"))
    faults.files.chunked = flag(value["chunked"], "chunked");
  if (value.contains("api_status") && !value["api_status"].is_null())
    faults.api_status = status(value["api_status"]);
  return faults;
}

nlohmann::json faults_to_json(const Faults& faults) {
  return {
      {"rate", faults.files.rate},
      {"drop_after", faults.files.drop_after ? nlohmann::json(*faults.files.drop_after) : nullptr},
      {"ignore_range", faults.files.ignore_range},
      {"chunked", faults.files.chunked},
      {"api_status", faults.api_status ? nlohmann::json(*faults.api_status) : nullptr},
  };
}

// Returns a copy taken under the lock, so a handler reads one consistent set even if set runs at
// the same time.
Faults FaultSwitches::current() const {
  std::lock_guard lock(mutex_);
  return faults_;
}

void FaultSwitches::set(Faults faults) {
  std::lock_guard lock(mutex_);
  faults_ = faults;
}

} // namespace movra::sim
