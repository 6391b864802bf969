/*
 * Checks the JSON that progress_json and final_event build, its key order and number forms
 * included, and that emit_progress swallows an emitter that throws.
 */
#include "download/download_events.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace movra::download {
namespace {

// The largest 64-bit value shows that ids, sizes and times print in full, with no loss through a
// double.
constexpr auto kMaxId = std::numeric_limits<std::uint64_t>::max();

TEST(ProgressJson, KeyOrderNumberForms) {
  struct Case {
    ProgressPayload payload;
    const char* json;
  };
  // 9007199254740993 is one more than 2 to the 53rd, which a double cannot hold, so an exact match
  // proves the id stays an integer; a NaN or infinite speed comes out as null.
  const Case cases[] = {
      {{1, 0, 0, 0.0, 0}, R"({"id":1,"loaded":0,"total":0,"speed":0.0,"eta":0})"},
      {{2, 4000, 10000, 1500.0, 4},
       R"({"id":2,"loaded":4000,"total":10000,"speed":1500.0,"eta":4})"},
      {{3, 1, 2, 1234.5, 1}, R"({"id":3,"loaded":1,"total":2,"speed":1234.5,"eta":1})"},
      {{kMaxId, kMaxId, kMaxId, 0.1, kMaxId},
       R"({"id":18446744073709551615,"loaded":18446744073709551615,"total":18446744073709551615,"speed":0.1,"eta":18446744073709551615})"},
      {{9007199254740993, 0, 0, std::numeric_limits<double>::quiet_NaN(), 0},
       R"({"id":9007199254740993,"loaded":0,"total":0,"speed":null,"eta":0})"},
      {{4, 0, 0, std::numeric_limits<double>::infinity(), 0},
       R"({"id":4,"loaded":0,"total":0,"speed":null,"eta":0})"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(progress_json(c.payload).dump(), c.json);
}

// Each outcome type maps to its own event name and payload keys, and quotes in the path stay
// escaped in the JSON.
TEST(FinalEvent, OneEventPerOutcome) {
  const auto complete = final_event(kMaxId, "/tmp/a \"b\".mp4", Completed{});
  EXPECT_EQ(complete.name, "download:complete");
  EXPECT_EQ(complete.payload.dump(), R"({"id":18446744073709551615,"path":"/tmp/a \"b\".mp4"})");

  const auto paused = final_event(5, "/x", Stopped{52428800});
  EXPECT_EQ(paused.name, "download:paused");
  EXPECT_EQ(paused.payload.dump(), R"({"id":5,"loaded":52428800})");

  const auto error = final_event(6, "/x", Failed{"HTTP 404 Not Found"});
  EXPECT_EQ(error.name, "download:error");
  EXPECT_EQ(error.payload.dump(), R"({"id":6,"message":"HTTP 404 Not Found"})");
}

TEST(EmitProgress, AFailingEmissionIsSwallowed) {
  const EmitFn throwing = [](std::string, shell::Json) { throw std::runtime_error("page gone"); };
  EXPECT_NO_THROW(emit_progress(throwing, {1, 0, 0, 0.0, 0}));
}

} // namespace
} // namespace movra::download
