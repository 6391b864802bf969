#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace movra::sim {

// The service runs on German time and writes its times with their UTC offset.
std::chrono::sys_seconds berlin_to_utc(std::chrono::local_seconds local);
std::string berlin_iso(std::chrono::sys_seconds utc);
std::chrono::sys_days berlin_today();

// "YYYY-MM-DD"; nullopt for anything else or a day that does not exist.
std::optional<std::chrono::sys_days> parse_day(std::string_view text);

} // namespace movra::sim
