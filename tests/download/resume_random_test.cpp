/*
 * Runs fifty transfers. Each is broken one to three times by a server that cuts the body at a
 * random offset, and sometimes ignores Range so the client must start over. After every break the
 * part file must hold exactly the source up to the cut. A final run with the default behaviour
 * must then produce the whole source.
 */
#include "transfer_fixture.h"

#include <algorithm>
#include <random>

namespace movra::download::testing {
namespace {

// Many transfers, each broken at random points and resumed against a server that sometimes
// ignores the range: whatever the path, the finished file is the source.
TEST(ResumeRandom, BrokenAndResumedTransfersEndIdentical) {
  // A fixed seed makes every run pick the same cuts, so a failure reproduces.
  std::mt19937 random(20261217);
  const std::string source = make_source(96 * 1024, 7);
  DownloadState state;
  EventLog events;
  LoopbackServer server(source);
  shell::Runtime runtime(2, 8);
  std::string folder = (std::filesystem::temp_directory_path() / "movra-resume-XXXXXX").string();
  const std::filesystem::path dir = ::mkdtemp(folder.data());

  for (std::uint64_t id = 1; id <= 50; ++id) {
    SCOPED_TRACE("transfer " + std::to_string(id));
    const std::string path = (dir / ("file" + std::to_string(id))).string();
    // One to three cut points in [1, size − 1], so each break leaves at least one byte and never
    // the whole source. Sorting and deduplicating makes them strictly increasing, so each break
    // extends the part file.
    std::vector<std::size_t> cuts(std::uniform_int_distribution<int>(1, 3)(random));
    for (auto& cut : cuts)
      cut = std::uniform_int_distribution<std::size_t>(1, source.size() - 1)(random);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

    std::size_t have = 0;
    for (const std::size_t cut : cuts) {
      Behaviour broken;
      // The first break has nothing to resume. After that, one break in three ignores the Range.
      const bool honour = have == 0 || random() % 3 != 0;
      broken.ranges = honour ? Behaviour::Ranges::honour : Behaviour::Ranges::ignore;
      // cut_after counts body bytes. An honoured range starts at `have`; an ignored one starts at
      // 0. With have 30000 and cut 50000, an honouring server sends 20000 bytes and an ignoring
      // one sends 50000. Both leave the part file at exactly 50000.
      broken.cut_after = cut - (honour ? have : 0);
      broken.chunked = random() % 2 == 0;
      server.set_behaviour(broken);
      events.clear();
      start_download(runtime, events.emitter(), state, id, server.url("/file"), path);
      const auto lines = events.wait_finals();
      ASSERT_TRUE(lines.back().starts_with("download:error")) << lines.back();
      ASSERT_EQ(read_file(path + ".part"), source.substr(0, cut));
      have = cut;
    }

    server.set_behaviour({});
    events.clear();
    start_download(runtime, events.emitter(), state, id, server.url("/file"), path);
    const auto lines = events.wait_finals();
    ASSERT_TRUE(lines.back().starts_with("download:complete")) << lines.back();
    ASSERT_EQ(read_file(path), source);
  }
  std::filesystem::remove_all(dir);
}

} // namespace
} // namespace movra::download::testing
