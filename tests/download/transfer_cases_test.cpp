/*
 * Runs table-driven transfers against the loopback server. Each case sets a server behaviour and
 * the part and target files beforehand, then starts one download. It compares the exact event
 * lines, the files afterwards, and the Range headers /file received. Further tests cover a part
 * file that shrinks mid-request, a planted symlink, local filesystem failures, and progress on a
 * paced body.
 */
#include "download/transfer.h"
#include "transfer_fixture.h"

#include <filesystem>
#include <vector>

namespace movra::download::testing {
namespace {

// Matches the fixture's 64 KiB source, so done(kSize) and offsets such as 65536 refer to the whole
// source.
constexpr std::size_t kSize = 64 * 1024;

struct TransferCase {
  const char* name;
  std::string url_path; // appended to the server's origin unless it has a scheme of its own
  Behaviour behaviour;
  // nullopt means the file is not created beforehand.
  std::optional<std::string> part_before;
  std::optional<std::string> target_before;
  std::vector<std::string> events; // {id} and {path} are filled in
  // nullopt means the file must be absent afterwards; read_file gives nullopt for anything but a
  // regular file. "" means an empty file.
  std::optional<std::string> target_after;
  std::optional<std::string> part_after;
  // "" stands for a request without a Range header. An empty list means /file was never asked, as
  // for the status, 11-redirect and refused URLs.
  std::vector<std::string> ranges; // Range headers that /file saw, in order
};

// Each occurrence is replaced, searching from the start each time. The path goes through in_json
// so that its escaping matches the JSON inside the event text.
std::string fill(std::string pattern, std::uint64_t id, const std::string& path) {
  for (const auto& [key, value] : {std::pair<std::string, std::string>{"{id}", std::to_string(id)},
                                   {"{path}", in_json(path)}}) {
    for (auto at = pattern.find(key); at != std::string::npos; at = pattern.find(key))
      pattern.replace(at, key.size(), value);
  }
  return pattern;
}

// The last progress line of a finished transfer: loaded equals total, speed 0.0 and eta 0. done(0)
// serves the 204 case.
std::string done(std::size_t size) {
  const std::string n = std::to_string(size);
  return R"(download:progress {"id":{id},"loaded":)" + n + R"(,"total":)" + n +
         R"(,"speed":0.0,"eta":0})";
}
const std::string kComplete = R"(download:complete {"id":{id},"path":"{path}"})";
std::string error(const std::string& message) {
  return R"(download:error {"id":{id},"message":")" + message + R"("})";
}

class TransferCases : public TransferFixture {
protected:
  std::vector<TransferCase> cases() const {
    const std::string& s = source_;
    // The first 20000 bytes, used as the part file in every resume case.
    const std::string head = s.substr(0, 20000);
    // Each field left unset keeps Behaviour's default.
    Behaviour ignore, wrong, chunked, cut, cut_chunked, cut_resume, cut_at_once, cut_error,
        cut_error_body;
    ignore.ranges = Behaviour::Ranges::ignore;
    wrong.ranges = Behaviour::Ranges::wrong_start;
    chunked.chunked = true;
    cut.cut_after = 30000;
    // The resume starts at 20000, so cutting after 10000 more bytes ends at 30000. That gives the
    // same message as the fresh cut at 30000.
    cut_resume.cut_after = 10000;
    cut_chunked.chunked = true;
    cut_chunked.cut_after = 30000;
    // A cut of 0 sends headers but no body byte. The part file then keeps whatever it had: empty
    // on a fresh start, 20000 bytes on resume.
    cut_at_once.cut_after = 0;
    // With an error status, no part file is left, whether the body is cut at once or after 1000
    // bytes.
    cut_error.status = 503;
    cut_error.cut_after = 0;
    cut_error_body.status = 503;
    cut_error_body.cut_after = 1000;
    // Some cases need a second request. A range start equal to the size (65536) counts as
    // complete. One past it (65536 + 4 bytes of "tail") leads to a second request without Range. A
    // wrong Content-Range also restarts without Range. A chunked body with no length that is cut
    // yields a different message from a cut body of known length. Ten redirects still reach /file,
    // and an eleventh is refused.
    return {
        {"fresh with a length", "/file", {}, {}, {}, {done(kSize), kComplete}, s, {}, {""}},
        {"206 resume", "/file", {}, head, {}, {done(kSize), kComplete}, s, {}, {"bytes=20000-"}},
        {"200 on resume starts over",
         "/file",
         ignore,
         head,
         {},
         {done(kSize), kComplete},
         s,
         {},
         {"bytes=20000-"}},
        {"wrong Content-Range restarts without Range",
         "/file",
         wrong,
         head,
         {},
         {done(kSize), kComplete},
         s,
         {},
         {"bytes=20000-", ""}},
        {"416 on a complete part file",
         "/file",
         {},
         s,
         {},
         {done(kSize), kComplete},
         s,
         {},
         {"bytes=65536-"}},
        {"416 on a longer part file starts over",
         "/file",
         {},
         s + "tail",
         {},
         {done(kSize), kComplete},
         s,
         {},
         {"bytes=65540-", ""}},
        {"no length", "/file", chunked, {}, {}, {done(kSize), kComplete}, s, {}, {""}},
        {"short body",
         "/file",
         cut,
         {},
         {},
         {error("Unvollständiger Download: 30000 von 65536 Bytes empfangen")},
         {},
         s.substr(0, 30000),
         {""}},
        {"short body on resume",
         "/file",
         cut_resume,
         head,
         {},
         {error("Unvollständiger Download: 30000 von 65536 Bytes empfangen")},
         {},
         s.substr(0, 30000),
         {"bytes=20000-"}},
        {"body cut before its first byte",
         "/file",
         cut_at_once,
         {},
         {},
         {error("Unvollständiger Download: 0 von 65536 Bytes empfangen")},
         {},
         "",
         {""}},
        {"body cut before its first byte on resume",
         "/file",
         cut_at_once,
         head,
         {},
         {error("Unvollständiger Download: 20000 von 65536 Bytes empfangen")},
         {},
         head,
         {"bytes=20000-"}},
        {"error status with its body cut before the first byte",
         "/file",
         cut_error,
         {},
         {},
         {error("HTTP 503 Service Unavailable")},
         {},
         {},
         {""}},
        {"error status with its body cut midway",
         "/file",
         cut_error_body,
         {},
         {},
         {error("HTTP 503 Service Unavailable")},
         {},
         {},
         {""}},
        {"connection dropped mid-body",
         "/file",
         cut_chunked,
         {},
         {},
         {error("transfer closed with outstanding read data remaining")},
         {},
         s.substr(0, 30000),
         {""}},
        {"404 keeps the old target",
         "/status/404",
         {},
         {},
         "old",
         {error("HTTP 404 Not Found")},
         "old",
         {},
         {}},
        {"unknown status",
         "/status/599",
         {},
         {},
         {},
         {error("HTTP 599 <unknown status code>")},
         {},
         {},
         {}},
        {"204 empties the part file",
         "/status/204",
         {},
         head,
         {},
         {done(0), kComplete},
         "",
         {},
         {}},
        {"completion replaces the old target",
         "/file",
         {},
         {},
         "old",
         {done(kSize), kComplete},
         s,
         {},
         {""}},
        {"10 redirects", "/redirect/10", {}, {}, {}, {done(kSize), kComplete}, s, {}, {""}},
        {"11 redirects",
         "/redirect/11",
         {},
         {},
         {},
         {error("Maximum (10) redirects followed")},
         {},
         {},
         {}},
        {"file URL refused",
         "file:///etc/hostname",
         {},
         {},
         {},
         {error("Only absolute http and https URLs can be downloaded")},
         {},
         {},
         {}},
        {"ftp URL refused",
         "ftp://127.0.0.1/file",
         {},
         {},
         {},
         {error("Only absolute http and https URLs can be downloaded")},
         {},
         {},
         {}},
        {"relative URL refused",
         "file",
         {},
         {},
         {},
         {error("Only absolute http and https URLs can be downloaded")},
         {},
         {},
         {}},
    };
  }
};

TEST_F(TransferCases, FinalFilesEventsAndRequests) {
  // Each case gets ids from 1001 and its own folder. The nested subfolder does not exist yet, so
  // the client must create it.
  std::uint64_t id = 1000;
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.name);
    ++id;
    const auto folder = dir_ / std::to_string(id);
    const std::string path = (folder / "nested" / "show.mp4").string();
    if (c.part_before)
      write_file(path + ".part", *c.part_before);
    if (c.target_before)
      write_file(path, *c.target_before);
    server_->set_behaviour(c.behaviour);
    // The server's request list grows across cases, so only the entries after this count belong to
    // this case.
    const std::size_t seen_before = server_->requests().size();
    events_.clear();

    // A colon marks a URL with its own scheme (file:, ftp:). A path not starting with '/' is
    // passed as it stands, so that the relative URL reaches the client unchanged.
    const bool own_scheme = c.url_path.find(':') != std::string::npos || c.url_path[0] != '/';
    start(id, own_scheme ? c.url_path : server_->url(c.url_path), path);
    const auto lines = events_.wait_finals();

    ASSERT_EQ(lines.size(), c.events.size()) << ::testing::PrintToString(lines);
    for (std::size_t i = 0; i < lines.size(); ++i)
      EXPECT_EQ(lines[i], fill(c.events[i], id, path));
    // The id must already be gone from the registry when the final event is seen.
    EXPECT_FALSE(state_.find(id)) << "the id must leave the registry before the final event";
    EXPECT_EQ(read_file(path), c.target_after);
    EXPECT_EQ(read_file(path + ".part"), c.part_after);

    std::vector<std::string> ranges;
    const auto seen = server_->requests();
    for (std::size_t i = seen_before; i < seen.size(); ++i) {
      ranges.push_back(seen[i].range);
      // Every request this case caused must carry the client's user agent.
      EXPECT_EQ(seen[i].user_agent, kUserAgent);
    }
    EXPECT_EQ(ranges, c.ranges);
  }
}

// The client computes its offset, 20000, from the part file before asking. on_request then shrinks
// that file to 5000 while the request is being served, so the offset points past its end. The
// client must discard the part file and ask again without Range, which makes two requests, the
// second with no Range.
TEST_F(TransferCases, PartFileShorterThanTheOffsetRestartsFromZero) {
  const std::string path = (dir_ / "show.mp4").string();
  write_file(path + ".part", source_.substr(0, 20000));
  Behaviour shrink;
  shrink.on_request = [part = path + ".part"] { std::filesystem::resize_file(part, 5000); };
  server_->set_behaviour(shrink);

  start(1, server_->url("/file"), path);
  const auto lines = events_.wait_finals();

  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], fill(kComplete, 1, path));
  EXPECT_EQ(read_file(path), source_);
  ASSERT_EQ(server_->requests().size(), 2u);
  EXPECT_EQ(server_->requests()[1].range, "");
}

// The .part path is a symlink to another file. The transfer must fail without writing through the
// link: the victim keeps its content and no target appears.
TEST_F(TransferCases, PlantedSymlinkIsNotFollowed) {
  const auto victim = dir_ / "victim";
  write_file(victim, "precious");
  const std::string path = (dir_ / "show.mp4").string();
  std::filesystem::create_symlink(victim, path + ".part");

  start(1, server_->url("/file"), path);
  const auto lines = events_.wait_finals();

  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("download:error")) << lines[0];
  EXPECT_EQ(read_file(victim), "precious");
  EXPECT_FALSE(read_file(path));
}

// The page tells an unreachable folder from a cut connection, and the folder's trouble from one
// file's, by these leading words.
TEST_F(TransferCases, LocalFailuresNameTheStepThatFailed) {
  // Three local failures. A regular file stands where a folder must be created. A directory stands
  // at the .part path, so opening it fails. A directory stands at the target itself.
  const std::filesystem::path blocker = dir_ / "blocker";
  write_file(blocker, "a file where the folder should be");
  const std::filesystem::path taken = dir_ / "taken.mp4";
  std::filesystem::create_directories(taken.string() + ".part");
  const std::filesystem::path occupied = dir_ / "occupied.mp4";
  std::filesystem::create_directories(occupied);
  const struct {
    std::string path;
    std::string prefix;
    std::optional<std::string> part_after;
  } cases[] = {
      {(blocker / "sub" / "show.mp4").string(), "Cannot create the download folder: ", {}},
      {taken.string(), "Cannot open the part file: ", {}},
      // Only the rename can find it, so the whole file waits in the part file.
      {occupied.string(), "Cannot move the finished file into place: ", source_},
  };
  std::uint64_t id = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefix);
    events_.clear();
    start(++id, server_->url("/file"), c.path);
    const auto lines = events_.wait_finals();

    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    // The JSON payload follows the first space of the event line.
    const auto json = shell::Json::parse(lines[0].substr(lines[0].find(' ') + 1));
    const std::string message = json["message"];
    EXPECT_TRUE(message.starts_with(c.prefix)) << message;
    // The step's prefix alone is not enough: the system's own error text must follow it.
    EXPECT_GT(message.size(), c.prefix.size()) << "the system's own text follows";
    EXPECT_FALSE(read_file(c.path));
    EXPECT_EQ(read_file(c.path + ".part"), c.part_after);
  }
}

TEST_F(TransferCases, SlowTransferReportsConsistentProgress) {
  Behaviour slow;
  slow.pace_bytes = 4096;
  // 65536 / 4096 = 16 paced chunks, about 1.6 s in all, which leaves room for reports before the
  // end.
  slow.pace_delay = std::chrono::milliseconds(100); // 16 chunks, about 1.6 s
  server_->set_behaviour(slow);
  const std::string path = (dir_ / "show.mp4").string();

  start(3, server_->url("/file"), path);
  const auto lines = events_.wait_finals();

  ASSERT_GE(lines.size(), 3u) << "at least one progress event while the body arrives";
  std::uint64_t previous = 0;
  // The last two lines are the done() progress line and the completion, which are checked
  // separately below, so only the earlier in-flight reports are checked here.
  for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
    const auto json = shell::Json::parse(lines[i].substr(lines[i].find(' ') + 1));
    EXPECT_TRUE(lines[i].starts_with("download:progress"));
    EXPECT_EQ(json["total"], kSize);
    // Reported bytes must rise strictly from one report to the next.
    EXPECT_GT(json["loaded"].get<std::uint64_t>(), previous);
    EXPECT_GT(json["speed"].get<double>(), 0.0);
    // A report may fall on the last chunk, when nothing is left.
    if (json["loaded"].get<std::uint64_t>() < kSize) {
      EXPECT_GE(json["eta"].get<std::uint64_t>(), 1u);
    }
    previous = json["loaded"];
  }
  EXPECT_EQ(lines[lines.size() - 2], fill(done(kSize), 3, path));
  EXPECT_EQ(lines.back(), fill(kComplete, 3, path));
}

} // namespace
} // namespace movra::download::testing
