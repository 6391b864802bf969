#include "berlin_time.h"
#include "catalog_json.h"
#include "recording_bytes.h"
#include "simulator.h"
#include "json/instantiated_json.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <string>
#include <utility>
#include <vector>

namespace movra::sim {
namespace {

using nlohmann::json;

constexpr const char* kKey = "MovraDownloaderClientKey";

// Where a record differs from its usual form, by JSON pointer: the value it has instead, or null
// where the key is left out. Index i holds those of the answer's i-th record.
using OddForms = std::vector<std::vector<std::pair<std::string, json>>>;

// The simulator on a free port, and a client that sends what the program's page sends.
class SimulatorTest : public ::testing::Test {
protected:
  explicit SimulatorTest(RecordSpelling spelling = RecordSpelling::usual,
                         std::string public_origin = {})
      : catalog_(make_catalog(*parse_day("2025-07-10"))), simulator_(catalog_, kKey, spelling),
        public_origin_(std::move(public_origin)) {
    simulator_.start(0, public_origin_);
  }

  std::string handed_out_origin() const {
    return public_origin_.empty() ? simulator_.origin() : public_origin_;
  }

  httplib::Client client() const {
    httplib::Client client(simulator_.origin());
    client.set_decompress(false);
    return client;
  }

  httplib::Headers api_headers() const {
    httplib::Headers headers = {{"Accept", "application/json"},
                                {"Content-Type", "application/json"},
                                {"X-Api-Key", kKey},
                                {"User-Agent", "MOVRADownloader/2.0.0 (Linux x86_64)"}};
    if (!token_.empty())
      headers.emplace("Authorization", "Token token=" + token_);
    return headers;
  }

  httplib::Result sign_in(const std::string& password) {
    const json body = {{"auth_token", {{"email", "demo@movra.de"}, {"password", password}}}};
    return client().Post("/app_api/v1/auth_token.json", api_headers(), body.dump(),
                         "application/json");
  }

  json get_json(const std::string& path, int expected_status = 200) {
    const auto result = client().Get(path, api_headers());
    EXPECT_TRUE(result);
    if (!result)
      return nullptr;
    EXPECT_EQ(result->status, expected_status) << path << ": " << result->body;
    return json::parse(result->body);
  }

  json first_recording() {
    return get_json("/app_api/v1/archived_broadcasts.json")["archived_broadcasts"][0];
  }

  json usual_json(const Broadcast& broadcast) const {
    return json::parse(broadcast_json(broadcast, catalog_, handed_out_origin()).dump());
  }

  json usual_json(const Channel& channel) const {
    return json::parse(channel_json(channel, handed_out_origin()).dump());
  }

  // The records of `answer` in order, each as usually written but with its odd forms in place.
  template <typename Record>
  void expect_records(const json& answer, const std::vector<Record>& records,
                      const OddForms& forms = {}) {
    ASSERT_EQ(answer.size(), records.size());
    for (std::size_t index = 0; index < records.size(); ++index) {
      json expected = usual_json(records[index]);
      for (const auto& [key, value] :
           index < forms.size() ? forms[index] : OddForms::value_type{}) {
        const json::json_pointer pointer(key);
        if (value.is_null())
          expected[pointer.parent_pointer()].erase(pointer.back());
        else
          expected[pointer] = value;
      }
      EXPECT_EQ(answer[index], expected) << "record " << index;
    }
  }

  void set_faults(const json& faults) {
    const auto result = client().Post("/_sim/faults", faults.dump(), "application/json");
    ASSERT_TRUE(result);
    ASSERT_EQ(result->status, 200) << result->body;
  }

  const Catalog catalog_;
  Simulator simulator_;
  const std::string public_origin_;
  std::string token_;
};

class OddRecordsTest : public SimulatorTest {
protected:
  OddRecordsTest() : SimulatorTest(RecordSpelling::odd) {}
};

// Behind a front that passes requests on, as a TLS server on loopback does.
class FrontedSimulatorTest : public SimulatorTest {
protected:
  FrontedSimulatorTest() : SimulatorTest(RecordSpelling::usual, "https://localhost:8443") {}
};

TEST_F(SimulatorTest, APortInUseIsRefusedRatherThanShared) {
  const int port = std::stoi(simulator_.origin().substr(simulator_.origin().rfind(':') + 1));
  Simulator second(make_catalog(*parse_day("2025-07-10")), kKey);
  EXPECT_THROW(second.start(port), std::runtime_error);
}

TEST_F(SimulatorTest, SignInOpensASessionThatTheArchiveNeedsUntilItExpires) {
  const auto refused = sign_in("falsch");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 401);
  EXPECT_EQ(json::parse(refused->body),
            json({{"errors", {"E-Mail-Adresse oder Passwort ist ungültig."}}}));

  EXPECT_EQ(get_json("/app_api/v1/archived_broadcasts.json", 401)["errors"].size(), 1u);

  const auto accepted = sign_in("movra-demo");
  ASSERT_TRUE(accepted);
  ASSERT_EQ(accepted->status, 200);
  const json answer = json::parse(accepted->body);
  EXPECT_EQ(answer["user"],
            json({{"first_name", "Lena"}, {"last_name", "Brückner"}, {"email", "demo@movra.de"}}));
  token_ = answer["token"];
  EXPECT_GE(get_json("/app_api/v1/archived_broadcasts.json")["archived_broadcasts"].size(), 25u);

  ASSERT_EQ(client().Post("/_sim/expire-sessions")->status, 204);
  get_json("/app_api/v1/archived_broadcasts.json", 401);
  get_json("/app_api/v1/channels.json", 401);
}

TEST_F(SimulatorTest, DeletedEntriesLeaveTheArchiveButNotTheService) {
  token_ = json::parse(sign_in("movra-demo")->body)["token"];
  const json entry = first_recording();
  const std::string id = std::to_string(entry["id"].get<std::uint64_t>());
  const std::string path = "/app_api/v1/archived_broadcasts/" + id + ".json";

  const auto deleted = client().Delete(path, api_headers());
  ASSERT_TRUE(deleted);
  EXPECT_EQ(deleted->status, 204);
  EXPECT_TRUE(deleted->body.empty());
  EXPECT_NE(first_recording()["id"], entry["id"]);
  EXPECT_EQ(client().Delete(path, api_headers())->status, 404);
  EXPECT_EQ(get_json("/app_api/v1/broadcasts/" + id + ".json")["broadcast"], entry);

  ASSERT_EQ(client().Post("/_sim/reset")->status, 204);
  token_ = json::parse(sign_in("movra-demo")->body)["token"];
  EXPECT_EQ(first_recording()["id"], entry["id"]);
}

TEST_F(SimulatorTest, RecordingFilesResumeAndMisbehaveOnRequest) {
  token_ = json::parse(sign_in("movra-demo")->body)["token"];
  const json entry = first_recording();
  const json file = entry["files"][0];
  const std::string url = file["file"];
  const std::string path = url.substr(simulator_.origin().size()) + "?fdl=true";
  const std::uint64_t seed = recording_seed(entry["id"], file["quality"].get<std::string>());
  const auto expected = [&](std::uint64_t offset, std::size_t length) {
    std::string bytes(length, '\0');
    fill_recording(seed, offset, bytes);
    return bytes;
  };

  const auto whole = client().Get(path);
  ASSERT_TRUE(whole);
  ASSERT_EQ(whole->status, 200);
  const std::size_t size = whole->body.size();
  EXPECT_EQ(whole->get_header_value("Content-Length"), std::to_string(size));
  EXPECT_EQ(whole->body, expected(0, size));

  const auto resumed = client().Get(path, {{"Range", "bytes=1000-"}});
  ASSERT_TRUE(resumed);
  EXPECT_EQ(resumed->status, 206);
  EXPECT_EQ(resumed->get_header_value("Content-Range"),
            "bytes 1000-" + std::to_string(size - 1) + "/" + std::to_string(size));
  EXPECT_EQ(resumed->body, expected(1000, size - 1000));

  set_faults({{"ignore_range", true}, {"chunked", true}});
  const auto restarted = client().Get(path, {{"Range", "bytes=1000-"}});
  ASSERT_TRUE(restarted);
  EXPECT_EQ(restarted->status, 200);
  EXPECT_FALSE(restarted->has_header("Content-Length"));
  EXPECT_EQ(restarted->body, whole->body);

  set_faults({{"drop_after", 4096}});
  std::string received;
  const auto dropped = client().Get(path, [&](const char* data, std::size_t length) {
    received.append(data, length);
    return true;
  });
  EXPECT_FALSE(dropped);
  EXPECT_EQ(received, expected(0, 4096));
}

TEST_F(SimulatorTest, UpdateEndpointOffersOnlyAConfiguredNewerVersion) {
  const std::string endpoint = "/downloader/updates/v2/linux/x86_64/2.0.0";
  EXPECT_EQ(client().Get(endpoint)->status, 204);
  const json manifest = {
      {"version", "2.0.1"}, {"notes", "Fehlerbehebungen"}, {"platforms", json::object()}};
  ASSERT_EQ(client().Post("/_sim/update", manifest.dump(), "application/json")->status, 204);
  const auto offered = client().Get(endpoint);
  ASSERT_EQ(offered->status, 200);
  EXPECT_EQ(json::parse(offered->body), manifest);
  EXPECT_EQ(client().Get("/downloader/updates/v2/linux/x86_64/2.0.1")->status, 204);
}

TEST_F(SimulatorTest, RequestLogShowsWhatTheClientSent) {
  sign_in("movra-demo");
  const json log = get_json("/_sim/requests");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0]["method"], "POST");
  EXPECT_EQ(log[0]["path"], "/app_api/v1/auth_token.json");
  EXPECT_EQ(log[0]["status"], 200);
  EXPECT_EQ(log[0]["headers"]["x-api-key"], kKey);
  EXPECT_EQ(log[0]["headers"]["user-agent"], "MOVRADownloader/2.0.0 (Linux x86_64)");
  EXPECT_FALSE(log[0]["headers"].contains("remote_addr"));
}

TEST_F(SimulatorTest, WritesEveryRecordAsTheServiceUsuallyDoes) {
  token_ = json::parse(sign_in("movra-demo")->body)["token"];
  expect_records(get_json("/app_api/v1/archived_broadcasts.json")["archived_broadcasts"],
                 catalog_.broadcasts);
  expect_records(get_json("/app_api/v1/channels.json")["channels"], catalog_.channels);
}

TEST_F(FrontedSimulatorTest, AddressesNameTheFrontWhileItAnswersOnItsOwnOrigin) {
  EXPECT_TRUE(simulator_.origin().starts_with("http://127.0.0.1:")) << simulator_.origin();
  token_ = json::parse(sign_in("movra-demo")->body)["token"];
  const json archive = get_json("/app_api/v1/archived_broadcasts.json")["archived_broadcasts"];
  expect_records(archive, catalog_.broadcasts);
  expect_records(get_json("/app_api/v1/channels.json")["channels"], catalog_.channels);
  const std::string file = archive[0]["files"][0]["file"];
  EXPECT_TRUE(file.starts_with("https://localhost:8443/")) << file;
  // The front passes the path on unchanged: the simulator serves it.
  const auto bytes =
      client().Get(file.substr(std::string("https://localhost:8443").size()) + "?fdl=true");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->status, 200);
  EXPECT_FALSE(bytes->body.empty());
}

// The catalog lists its recordings first, so its first entries take the odd forms.
TEST_F(OddRecordsTest, EachOddFormGoesToOneRecordAndTheOthersStayAsUsual) {
  token_ = json::parse(sign_in("movra-demo")->body)["token"];
  const json archive = get_json("/app_api/v1/archived_broadcasts.json")["archived_broadcasts"];
  expect_records(
      archive, catalog_.broadcasts,
      {
          {{"/id", "5240117"}},
          {{"/recorded", 1}},
          {{"/recorded", "false"}},
          {{"/duration", "30"}},
          {{"/series_season", "1"}, {"/series_number", "2"}, {"/production_year", "2023"}},
          {{"/channel_id", "14"}},
          {{"/image/id", "abc"}},
          {{"/files/0/quality", nullptr}},
          {{"/files/0/quality", nullptr},
           {"/files/1/quality", nullptr},
           {"/files/2/quality", nullptr},
           {"/files/3/quality", nullptr}},
      });
  EXPECT_EQ(get_json("/app_api/v1/broadcasts/5240117.json")["broadcast"], archive[0]);

  expect_records(get_json("/app_api/v1/channels.json")["channels"], catalog_.channels,
                 {{{"/recordable", 1}}, {{"/id", "14"}}, {{"/logo/id", "abc"}}});
}

} // namespace
} // namespace movra::sim
