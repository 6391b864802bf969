/*
 * Converts between UTC and German wall time using one hour ahead of UTC, or two hours during
 * summer time. is_summer_time decides by the two 01:00 UTC change-overs of the UTC year, and the
 * conversions, the formatting and today's date all build on it. parse_day reads a plain calendar
 * date.
 */
#include "berlin_time.h"

#include <charconv>
#include <cstdio>

namespace movra::sim {

namespace {

using namespace std::chrono;

// Summer time starts and ends at 01:00 UTC on the last Sunday of March and October.
sys_seconds change_over(year y, month m) {
  return sys_days{year_month_weekday_last{y, m, weekday_last{Sunday}}} + hours{1};
}

bool is_summer_time(sys_seconds utc) {
  // The year is taken from the UTC date. This is safe because the change-overs fall in March and
  // October, far from the turn of the year.
  const year y = year_month_day{floor<days>(utc)}.year();
  return utc >= change_over(y, March) && utc < change_over(y, October);
}

hours offset_at(sys_seconds utc) {
  return hours{is_summer_time(utc) ? 2 : 1};
}

std::optional<int> digits(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size())
    return std::nullopt;
  return value;
}

} // namespace

sys_seconds berlin_to_utc(local_seconds local) {
  const sys_seconds as_winter{local.time_since_epoch() - hours{1}};
  const sys_seconds as_summer{local.time_since_epoch() - hours{2}};
  // The summer reading is tried first. On the October change-over day, local 02:30 maps to 00:30
  // UTC, which is still summer time, so the repeated hour resolves to summer time. In the skipped
  // March hour the summer reading falls before 01:00 UTC, so the winter reading is used.
  return is_summer_time(as_summer) ? as_summer : as_winter;
}

std::string berlin_iso(sys_seconds utc) {
  const hours offset = offset_at(utc);
  const local_seconds local{utc.time_since_epoch() + offset};
  const auto day = floor<days>(local);
  const year_month_day date{day};
  const hh_mm_ss time{local - day};
  char text[64];
  // For example, 12:00 UTC in summer prints the local time 14:00:00 followed by "+02:00".
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02ld:%02ld:%02ld+%02ld:00",
                static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<long>(time.hours().count()),
                static_cast<long>(time.minutes().count()),
                static_cast<long>(time.seconds().count()), static_cast<long>(offset.count()));
  return text;
}

sys_days berlin_today() {
  const sys_seconds now = floor<seconds>(system_clock::now());
  // The day is taken from local time, so shortly after local midnight it is already the next day
  // while UTC is still on the previous one.
  return floor<days>(now + offset_at(now));
}

std::optional<sys_days> parse_day(std::string_view text) {
  // Only the exact ten-character form gets past this check. date.ok() then rejects days that do
  // not exist, such as month 2 day 30.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-')
    return std::nullopt;
  const auto y = digits(text.substr(0, 4));
  const auto m = digits(text.substr(5, 2));
  const auto d = digits(text.substr(8, 2));
  if (!y || !m || !d)
    return std::nullopt;
  const year_month_day date{year{*y}, month{static_cast<unsigned>(*m)},
                            day{static_cast<unsigned>(*d)}};
  if (!date.ok())
    return std::nullopt;
  return sys_days{date};
}

} // namespace movra::sim
