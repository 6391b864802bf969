// Transfers against nginx, a real range-serving peer, where the loopback server only plays one.
#include "download/download_commands.h"
#include "nginx_peer.h"
#include "transfer_fixture.h"

#include <algorithm>
#include <thread>

namespace movra::download::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kRecordingSize = 1024 * 1024;

class NginxTransfers : public TransferFixture {
protected:
  const std::string recording_ = make_source(kRecordingSize, 7);
  NginxPeer nginx_{{{"show.bin", recording_}}};
};

struct PeerCase {
  const char* name;
  std::size_t part_before; // bytes of the recording already in the part file
  std::string logged;      // what nginx logged for the one request
};

TEST_F(NginxTransfers, CompletesFromAnyPartFile) {
  const PeerCase cases[] = {
      {"no part file", 0, "200 -"},
      {"resume", 300000, "206 bytes=300000-"},
      {"part file already complete", kRecordingSize, "416 bytes=1048576-"},
  };
  std::uint64_t id = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir_ / std::to_string(id) / "show.bin").string();
    if (c.part_before > 0)
      write_file(path + ".part", recording_.substr(0, c.part_before));
    const std::size_t logged_before = nginx_.requests().size();
    events_.clear();

    start(id, nginx_.url("/show.bin"), path);
    const auto lines = events_.wait_finals();

    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(),
              R"(download:complete {"id":)" + std::to_string(id) + R"(,"path":")" + path + "\"}");
    EXPECT_TRUE(read_file(path) == recording_) << "the file is byte-identical";
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    const auto logged = nginx_.requests();
    ASSERT_EQ(logged.size(), logged_before + 1);
    EXPECT_EQ(logged.back(), c.logged);
    ++id;
  }
}

TEST_F(NginxTransfers, PausedMidwayResumesWhereThePartFileEnds) {
  const std::string path = (dir_ / "show.bin").string();
  start(1, nginx_.url("/slow/show.bin"), path);
  for (int i = 0; i < 400 && partial_size(path) < 100000; ++i)
    std::this_thread::sleep_for(10ms);
  ASSERT_GE(partial_size(path), 100000u);

  pause_download(state_, 1);
  const auto paused = events_.wait_finals();
  ASSERT_TRUE(paused.back().starts_with(R"(download:paused {"id":1,"loaded":)")) << paused.back();
  const std::uint64_t loaded = partial_size(path);
  ASSERT_GT(loaded, 0u);
  ASSERT_LT(loaded, kRecordingSize);
  EXPECT_EQ(paused.back(), R"(download:paused {"id":1,"loaded":)" + std::to_string(loaded) + "}");

  events_.clear();
  start(1, nginx_.url("/slow/show.bin"), path);
  const auto resumed = events_.wait_finals();

  EXPECT_EQ(resumed.back(), R"(download:complete {"id":1,"path":")" + path + "\"}");
  EXPECT_TRUE(read_file(path) == recording_) << "the file is byte-identical";
  // nginx logs the paused request once it notices the closed connection, which may come last.
  auto logged = nginx_.requests();
  for (int i = 0; i < 100 && logged.size() < 2; ++i) {
    std::this_thread::sleep_for(50ms);
    logged = nginx_.requests();
  }
  std::sort(logged.begin(), logged.end());
  EXPECT_EQ(logged,
            (std::vector<std::string>{"200 -", "206 bytes=" + std::to_string(loaded) + "-"}));
}

} // namespace
} // namespace movra::download::testing
