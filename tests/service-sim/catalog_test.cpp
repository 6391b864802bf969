#include "berlin_time.h"
#include "catalog.h"
#include "recording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace movra::sim {
namespace {

using namespace std::chrono;

sys_days day(int y, unsigned m, unsigned d) {
  return year{y} / month{m} / d;
}

TEST(BerlinTime, WritesLocalTimeWithTheOffsetOfTheSeason) {
  struct Case {
    sys_seconds utc;
    const char* text;
  };
  const Case cases[] = {
      {day(2025, 1, 15) + 19h + 15min, "2025-01-15T20:15:00+01:00"},
      {day(2025, 7, 15) + 18h + 15min, "2025-07-15T20:15:00+02:00"},
      {day(2025, 3, 30) + 0h + 59min, "2025-03-30T01:59:00+01:00"},
      {day(2025, 3, 30) + 1h, "2025-03-30T03:00:00+02:00"},
      {day(2025, 10, 26) + 0h + 59min, "2025-10-26T02:59:00+02:00"},
      {day(2025, 10, 26) + 1h, "2025-10-26T02:00:00+01:00"},
      {day(2024, 12, 31) + 23h + 30min, "2025-01-01T00:30:00+01:00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(berlin_iso(c.utc), c.text);
  EXPECT_EQ(berlin_to_utc(local_days{day(2025, 7, 15).time_since_epoch()} + 20h + 15min),
            day(2025, 7, 15) + 18h + 15min);
}

TEST(BerlinTime, ReadsOnlyRealDays) {
  EXPECT_EQ(parse_day("2025-02-28"), day(2025, 2, 28));
  for (const char* text : {"2025-02-30", "2025-13-01", "2025-1-01", "25-01-01", "2025/01/01", ""})
    EXPECT_FALSE(parse_day(text)) << text;
}

class DataSet : public ::testing::Test {
protected:
  const sys_days today = day(2025, 7, 10);
  const Catalog catalog = make_catalog(today);
};

TEST_F(DataSet, RecordsReferToEachOtherAndFitTheirDay) {
  std::set<std::uint64_t> ids;
  for (const Broadcast& broadcast : catalog.broadcasts) {
    EXPECT_TRUE(ids.insert(broadcast.id).second) << broadcast.id;
    EXPECT_NE(catalog.channel(broadcast.channel_id), nullptr) << broadcast.title;
    EXPECT_EQ(broadcast.recorded, broadcast.starts_at < today) << broadcast.title;
    EXPECT_LE(broadcast.files.size(), broadcast.qualities.size()) << broadcast.title;
    EXPECT_EQ(broadcast.recorded, !broadcast.files.empty()) << broadcast.title;
    EXPECT_TRUE(
        std::equal(broadcast.files.begin(), broadcast.files.end(), broadcast.qualities.begin()))
        << broadcast.title << ": files follow the announced qualities, lowest first";
  }
  EXPECT_GE(catalog.broadcasts.size(), 25u);
  EXPECT_GE(catalog.channels.size(), 8u);
}

TEST_F(DataSet, CoversTheCasesThePageTellsApart) {
  const auto any = [&](auto predicate) {
    return std::any_of(catalog.broadcasts.begin(), catalog.broadcasts.end(), predicate);
  };
  EXPECT_TRUE(any([](const Broadcast& b) { return !b.recorded; }));
  EXPECT_TRUE(
      any([](const Broadcast& b) { return b.recorded && b.files.size() < b.qualities.size(); }));
  EXPECT_TRUE(any([](const Broadcast& b) { return b.picture == Picture::none; }));
  EXPECT_TRUE(any([](const Broadcast& b) { return b.picture == Picture::channel_fallback; }));
  EXPECT_TRUE(any([](const Broadcast& b) { return !b.subtitle; }));
  EXPECT_TRUE(any([](const Broadcast& b) { return b.roles.empty(); }));
  EXPECT_TRUE(any([](const Broadcast& b) { return b.season && b.episode; }));
}

TEST_F(DataSet, RecordingsRangeFromKilobytesToHundredsOfMegabytes) {
  std::uint64_t smallest = UINT64_MAX;
  std::uint64_t largest = 0;
  for (const Broadcast& broadcast : catalog.broadcasts)
    for (const std::string& code : broadcast.files) {
      const std::uint64_t size = recording_size(broadcast, *find_quality(code));
      smallest = std::min(smallest, size);
      largest = std::max(largest, size);
    }
  EXPECT_LT(smallest, 200'000u);
  EXPECT_GT(largest, 300'000'000u);
}

TEST_F(DataSet, FileNamesArePlainAndSayWhatTheyHold) {
  for (const Broadcast& broadcast : catalog.broadcasts)
    for (const std::string& code : broadcast.files) {
      const std::string name = recording_file_name(broadcast, *find_quality(code));
      EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
      })) << name;
      EXPECT_TRUE(name.ends_with("_" + code + ".mp4")) << name;
    }
  const auto doctor =
      std::find_if(catalog.broadcasts.begin(), catalog.broadcasts.end(),
                   [](const Broadcast& b) { return b.title == "Die Ärztin vom Alpsee"; });
  ASSERT_NE(doctor, catalog.broadcasts.end());
  EXPECT_EQ(recording_file_name(*doctor, *find_quality("hd")),
            "2025-07-06_20-15_Die_Aerztin_vom_Alpsee_hd.mp4");
}

} // namespace
} // namespace movra::sim
