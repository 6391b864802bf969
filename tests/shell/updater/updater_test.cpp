#include "shell/core/app_core.h"
#include "shell/net/base64.h"
#include "shell/plugins/updater/minisign.h"
#include "shell/plugins/updater/semver.h"
#include "shell/plugins/updater/updater_plugin.h"
#include "temp_dir.h"
#include "test_app.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using shell::Json;
using testing_support::Answer;
using testing_support::TestApp;
namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void run(const std::string& command) {
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Key pairs and signatures made by the minisign tool itself.
class Signer {
public:
  Signer(const fs::path& folder, const std::string& name)
      : public_key_(folder / (name + ".pub")), secret_key_(folder / (name + ".key")) {
    run("minisign -G -W -f -p '" + public_key_.string() + "' -s '" + secret_key_.string() +
        "' >/dev/null");
  }

  std::string public_key_setting() const {
    return shell::net::base64_encode(read_file(public_key_));
  }

  // The base64 of the .minisig text, as manifests carry it.
  std::string sign(const fs::path& file, bool legacy = false) const {
    const fs::path signature = file.string() + ".minisig";
    run(std::string("minisign -S ") + (legacy ? "-l " : "") + "-s '" + secret_key_.string() +
        "' -m '" + file.string() + "' -x '" + signature.string() + "' -t 'movra 2.1.0' >/dev/null");
    return shell::net::base64_encode(read_file(signature));
  }

private:
  fs::path public_key_;
  fs::path secret_key_;
};

TEST(SemVer, OrdersByPrecedence) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  const Case cases[] = {
      {"2.0.0", "2.0.0", 0},
      {"2.0.1", "2.0.0", 1},
      {"v2.1.0", "2.0.9", 1},
      {"10.0.0", "9.9.9", 1},
      {"2.0.0-beta", "2.0.0", -1},
      {"2.0.0-alpha.2", "2.0.0-alpha.10", -1},
      {"2.0.0-alpha", "2.0.0-alpha.1", -1},
      {"2.0.0-1", "2.0.0-alpha", -1},
      {"2.0.0+build.7", "2.0.0", 0},
  };
  for (const auto& c : cases) {
    const auto a = shell::updater::parse_semver(c.a);
    const auto b = shell::updater::parse_semver(c.b);
    ASSERT_TRUE(a && b) << c.a << " " << c.b;
    EXPECT_EQ(shell::updater::compare(*a, *b), c.order) << c.a << " vs " << c.b;
  }
  for (const char* bad : {"2.0", "2.0.0.0", "02.0.0", "2.0.x", "", "2.0.0-", "2.0.0-01"})
    EXPECT_FALSE(shell::updater::parse_semver(bad)) << bad;
}

class Updater : public testing::Test {
protected:
  Updater() : signer_(folder_, "release"), stranger_(folder_, "stranger") {
    server_.Get(R"(/downloader/updates/v2/(.+))",
                [this](const httplib::Request& request, httplib::Response& response) {
                  requested_path_ = request.path;
                  response.status = manifest_status_;
                  if (!manifest_.empty())
                    response.set_content(manifest_, "application/json");
                });
    server_.Get("/bundle", [this](const httplib::Request&, httplib::Response& response) {
      response.set_content(bundle_, "application/octet-stream");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    target_ = folder_ / "movra-downloader";
    write_file(target_, "old program");
    fs::permissions(target_, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    write_file(folder_ / "bundle", bundle_);
  }
  ~Updater() override {
    server_.stop();
    thread_.join();
  }

  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

  Json settings(const std::string& pubkey) const {
    return {{"endpoints",
             {origin() + "/downloader/updates/v2/{{target}}/{{arch}}/{{current_version}}"}},
            {"pubkey", pubkey}};
  }

  std::string manifest(const std::string& version, const std::string& signature) const {
    return Json{{"version", version},
                {"notes", "Neu"},
                {"pub_date", "2026-12-01T10:00:00Z"},
                {"platforms",
                 {{"linux-x86_64", {{"url", origin() + "/bundle"}, {"signature", signature}}}}}}
        .dump();
  }

  Answer call(shell::updater::UpdaterPlugin& plugin, const std::string& command, Json args) {
    auto answer = std::make_shared<std::optional<Answer>>();
    shell::Invoke invoke{command, std::move(args), {}, app_.handle(), {"main", true}, {}, {}};
    invoke.responder = shell::Responder([this, answer](bool ok, const Json& value) {
      app_.core().main_queue().post([answer, ok, value] { *answer = Answer{ok, value}; });
    });
    plugin.handle(invoke);
    app_.backend().pump_until(app_.core(), [&] { return answer->has_value(); });
    return answer->value_or(Answer{false, "no answer"});
  }

  // check, then download_and_install when an update is offered; the last answer.
  Answer update(const std::string& pubkey) {
    shell::updater::UpdaterPlugin plugin(target_);
    plugin.initialize(app_.handle(), settings(pubkey));
    const Answer check = call(plugin, "check", Json::object());
    if (!check.ok || check.value.is_null())
      return check;
    return call(plugin, "download_and_install", {{"rid", check.value["rid"]}, {"onEvent", 5}});
  }

  testing_support::TempDir dir_{"movra-updater"};
  const fs::path& folder_ = dir_.path();
  Signer signer_;
  Signer stranger_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  int manifest_status_ = 200;
  std::string manifest_;
  std::string requested_path_;
  std::string bundle_ = std::string("new program \x01\x02\x00\xff", 17) + std::string(70000, 'x');
  fs::path target_;
  TestApp app_{shell::Builder()};
};

TEST_F(Updater, AsksTheTemplatedEndpointAndFindsNothingNewer) {
  const std::string key = signer_.public_key_setting();
  manifest_status_ = 204;
  EXPECT_EQ(update(key).value, Json());
  EXPECT_EQ(requested_path_, "/downloader/updates/v2/linux/x86_64/2.0.0");

  manifest_status_ = 200;
  for (const char* version : {"2.0.0", "1.9.9", "2.0.0-rc.1"}) {
    manifest_ = manifest(version, signer_.sign(folder_ / "bundle"));
    const Answer answer = update(key);
    EXPECT_TRUE(answer.ok) << version;
    EXPECT_EQ(answer.value, Json()) << version;
  }
  EXPECT_TRUE(read_file(target_) == "old program");
}

TEST_F(Updater, InstallsANewerVersionOnlyWithAGoodSignature) {
  const std::string key = signer_.public_key_setting();
  const fs::path bundle = folder_ / "bundle";
  std::string flipped = bundle_;
  flipped[20] ^= 0x01;
  const fs::path flipped_file = folder_ / "flipped";
  write_file(flipped_file, flipped);
  // A signature whose trusted comment was edited after signing.
  auto edited_comment = *shell::net::base64_decode(signer_.sign(bundle));
  edited_comment.replace(edited_comment.find("movra 2.1.0"), 11, "movra 9.9.9");

  struct Case {
    const char* name;
    std::string signature;
    std::string served;
    bool installed;
  };
  const Case cases[] = {
      {"wrong key id", stranger_.sign(bundle), bundle_, false},
      {"flipped byte", signer_.sign(flipped_file), bundle_, false},
      {"edited trusted comment", shell::net::base64_encode(edited_comment), bundle_, false},
      {"not a signature", shell::net::base64_encode("garbage"), bundle_, false},
      {"prehashed", signer_.sign(bundle), bundle_, true},
      {"legacy", signer_.sign(bundle, true), bundle_, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(target_, "old program");
    manifest_ = manifest("2.1.0", c.signature);
    const Answer answer = update(key);
    EXPECT_EQ(answer.ok, c.installed) << answer.value.dump();
    EXPECT_TRUE(read_file(target_) == (c.installed ? bundle_ : "old program"));
  }
  EXPECT_EQ(fs::status(target_).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);

  // The last download reported to the page's channel: the length first, then chunks, then the end.
  const auto& scripts = app_.backend().scripts;
  ASSERT_GE(scripts.size(), 3u);
  const std::string length = std::to_string(bundle_.size());
  EXPECT_NE(scripts[scripts.size() - 1].second.find(R"(callback(5,{"event":"Finished"}))"),
            std::string::npos);
  EXPECT_NE(scripts[scripts.size() - 2].second.find(R"("event":"Progress")"), std::string::npos);
  const auto started = std::find_if(scripts.rbegin(), scripts.rend(), [](const auto& script) {
    return script.second.find("Started") != std::string::npos;
  });
  ASSERT_NE(started, scripts.rend());
  EXPECT_NE(started->second.find(R"({"contentLength":)" + length + "}"), std::string::npos);
}

TEST_F(Updater, RejectsBadManifestsKeysAndAnswers) {
  const std::string key = signer_.public_key_setting();
  struct Case {
    const char* name;
    int status;
    std::string manifest;
    std::string pubkey;
  };
  const Case cases[] = {
      {"not json", 200, "{", key},
      {"no signature", 200, R"({"version":"2.1.0","url":"http://x/"})", key},
      {"other platform only", 200,
       R"({"version":"2.1.0","platforms":{"windows-x86_64":{"url":"u","signature":"s"}}})", key},
      {"bad version", 200, manifest("next", "sig"), key},
      {"server error", 500, "", key},
      {"malformed key", 200, manifest("2.1.0", signer_.sign(folder_ / "bundle")), "bm90IGEga2V5"},
  };
  for (const auto& c : cases) {
    manifest_status_ = c.status;
    manifest_ = c.manifest;
    const Answer answer = update(c.pubkey);
    EXPECT_FALSE(answer.ok) << c.name;
    EXPECT_TRUE(answer.value.is_string()) << c.name;
  }
  EXPECT_TRUE(read_file(target_) == "old program");
}

TEST_F(Updater, AnUnwritableLocationFailsWithAClearText) {
  manifest_ = manifest("2.1.0", signer_.sign(folder_ / "bundle"));
  target_ = "/proc/version";
  const Answer answer = update(signer_.public_key_setting());
  EXPECT_FALSE(answer.ok);
  EXPECT_NE(answer.value.dump().find("cannot install the update"), std::string::npos)
      << answer.value;
}

} // namespace
