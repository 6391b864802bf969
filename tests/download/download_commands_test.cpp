/*
 * Drives start, pause_download, cancel_download and download_task against the loopback server
 * through TransferFixture. Each test shapes the server with a Behaviour, such as stalling
 * mid-body, holding the headers or misplacing ranges, then acts on the shared state_ registry. It
 * checks the final events the log recorded, what the part file holds afterwards and whether the id
 * is still registered. Pauses and cancels are issued while a transfer is blocked, so their effect
 * on a live transfer is what gets observed.
 */
#include "download/download_commands.h"
#include "download/download_task.h"
#include "transfer_fixture.h"

#include <filesystem>
#include <thread>

namespace movra::download::testing {
namespace {

using namespace std::chrono_literals;

// Waits (bounded) until the part file holds `size` bytes.
bool wait_for_size(const std::string& part, std::uint64_t size) {
  // partial_size takes the target path, so the five characters of ".part" are cut off first; the
  // loop polls every 5 ms for at most 1000 rounds, about five seconds, and the last check tells
  // whether the size was reached.
  for (int i = 0; i < 1000 && partial_size(part.substr(0, part.size() - 5)) != size; ++i)
    std::this_thread::sleep_for(5ms);
  return partial_size(part.substr(0, part.size() - 5)) == size;
}

class DownloadCommands : public TransferFixture {
protected:
  std::string path_ = (dir_ / "show.mp4").string();
  // The part file is the target with ".part" appended, the same name partial_size reads.
  std::string part_ = path_ + ".part";
};

TEST_F(DownloadCommands, PauseOfAStalledTransferKeepsWhatArrived) {
  Behaviour stall;
  // The server sends 10000 bytes and then waits for a release, so the transfer is blocked mid-body
  // when the pause arrives.
  stall.stall_after = 10000;
  server_->set_behaviour(stall);
  start(1, server_->url("/file"), path_);
  ASSERT_TRUE(wait_for_size(part_, 10000));

  pause_download(state_, 1);

  EXPECT_EQ(events_.wait_finals(),
            std::vector<std::string>{R"(download:paused {"id":1,"loaded":10000})"});
  // The pause keeps exactly the bytes received and removes the id from the registry.
  EXPECT_EQ(read_file(part_), source_.substr(0, 10000));
  EXPECT_FALSE(state_.find(1));
}

TEST_F(DownloadCommands, CancelWhileTheRequestIsPendingLeavesNoPartFile) {
  // The 20000 bytes stand for an earlier run; the paused event reports them even though no answer
  // has arrived yet.
  write_file(part_, source_.substr(0, 20000));
  Behaviour hold;
  hold.hold_headers = true;
  server_->set_behaviour(hold);
  start(1, server_->url("/file"), path_);
  ASSERT_TRUE(server_->wait_for_requests(1));

  cancel_download(state_, 1, path_);

  EXPECT_EQ(events_.wait_finals(),
            std::vector<std::string>{R"(download:paused {"id":1,"loaded":20000})"});
  EXPECT_FALSE(std::filesystem::exists(part_));
  server_->release();
  server_.reset(); // the held answer goes out now, with no transfer left to take it
  EXPECT_FALSE(std::filesystem::exists(part_));
}

// Until the new answer's first byte, the part file still holds what earlier runs wrote.
TEST_F(DownloadCommands, PauseBeforeAFreshStartReportsWhatThePartFileHolds) {
  Behaviour ignore, wrong;
  ignore.ranges = Behaviour::Ranges::ignore;
  wrong.ranges = Behaviour::Ranges::wrong_start;
  struct Case {
    const char* name;
    Behaviour behaviour;
    std::size_t pause_at_request;
  };
  const Case cases[] = {
      {"a 200 answering the resume", ignore, 1},
      {"the new request after a wrong Content-Range", wrong, 2},
  };
  std::uint64_t id = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++id;
    events_.clear();
    write_file(part_, source_.substr(0, 20000));
    Behaviour behaviour = c.behaviour;
    // The server copies behaviour_ for every request, so the counter lives behind a shared pointer
    // that all copies share; the pause then fires on exactly the chosen request.
    behaviour.on_request = [this, id, at = c.pause_at_request,
                            seen = std::make_shared<std::size_t>(0)] {
      if (++*seen == at)
        pause_download(state_, id);
    };
    server_->set_behaviour(behaviour);

    start(id, server_->url("/file"), path_);

    EXPECT_EQ(events_.wait_finals(),
              std::vector<std::string>{R"(download:paused {"id":)" + std::to_string(id) +
                                       R"(,"loaded":20000})"});
    EXPECT_EQ(read_file(part_), source_.substr(0, 20000));
  }
}

// The registration stands in for a transfer that has been paused but has not ended yet, which a
// real one does only for microseconds.
TEST_F(DownloadCommands, StartRightAfterPauseIsIgnoredUntilTheTransferHasEnded) {
  const shell::CancelToken stopping;
  ASSERT_TRUE(state_.insert(1, stopping));

  pause_download(state_, 1);
  start(1, server_->url("/file"), path_);

  // The pause cancelled the token but left the registration, so the start right after it found id
  // 1 taken and ran nothing.
  EXPECT_TRUE(stopping.cancelled());
  ASSERT_TRUE(state_.find(1));
  EXPECT_TRUE(state_.find(1)->same_as(stopping));
  state_.remove(1, stopping);
  start(1, server_->url("/file"), path_);
  const auto lines = events_.wait_finals();
  EXPECT_EQ(lines.back(), R"(download:complete {"id":1,"path":")" + in_json(path_) + "\"}");
  EXPECT_EQ(server_->requests().size(), 1u) << "only the start after the end ran a transfer";
  EXPECT_EQ(read_file(path_), source_);
}

TEST_F(DownloadCommands, DoubleStartRunsOneTransfer) {
  Behaviour hold;
  hold.hold_headers = true;
  server_->set_behaviour(hold);
  start(1, server_->url("/file"), path_);
  // The second start comes while the first transfer is held before its headers, so the
  // registration for id 1 must refuse it.
  start(1, server_->url("/file"), path_);
  ASSERT_TRUE(server_->wait_for_requests(1));
  server_->release();

  const auto lines = events_.wait_finals();
  EXPECT_EQ(lines.size(), 2u);
  EXPECT_EQ(server_->requests().size(), 1u);
  EXPECT_EQ(read_file(path_), source_);
}

TEST_F(DownloadCommands, CancelOfAnUnknownIdDeletesOnlyThePartFile) {
  write_file(part_, "partial");
  write_file(path_, "finished");

  // An unknown id has no transfer to stop, so only the part file goes and no event is emitted.
  cancel_download(state_, 42, path_);

  EXPECT_FALSE(std::filesystem::exists(part_));
  EXPECT_EQ(read_file(path_), "finished");
  EXPECT_TRUE(events_.lines().empty());
}

TEST_F(DownloadCommands, SecondIdOnTheSameTargetFailsAndCannotDeleteTheFirstOnesPart) {
  Behaviour stall;
  stall.stall_after = 10000;
  server_->set_behaviour(stall);
  start(1, server_->url("/file"), path_);
  ASSERT_TRUE(wait_for_size(part_, 10000));

  // Another spelling of the same file.
  start(2, server_->url("/file"), (dir_ / "." / "show.mp4").string());
  // The second id is refused because its part path names the file id 1 is writing; the message
  // quotes the path as it was spelt.
  const auto lines = events_.wait_finals();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], R"(download:error {"id":2,"message":"Another download is already writing )" +
                          in_json((dir_ / "." / "show.mp4.part").string()) + "\"}");
  // Cancelling id 2 with the shared target must not remove the part file that id 1 is still
  // writing.
  cancel_download(state_, 2, path_);
  EXPECT_TRUE(std::filesystem::exists(part_));

  server_->release();
  EXPECT_EQ(events_.wait_finals(2).back(),
            R"(download:complete {"id":1,"path":")" + in_json(path_) + "\"}");
  EXPECT_EQ(read_file(path_), source_);
}

TEST_F(DownloadCommands, CancelWaitsForTheTransferToEndBeforeDeleting) {
  Behaviour stall;
  stall.stall_after = 10000;
  server_->set_behaviour(stall);
  start(1, server_->url("/file"), path_);
  ASSERT_TRUE(wait_for_size(part_, 10000));

  cancel_download(state_, 1, path_);

  // The transfer had ended before the deletion, so nothing wrote the file afterwards.
  EXPECT_EQ(events_.wait_finals(),
            std::vector<std::string>{R"(download:paused {"id":1,"loaded":10000})"});
  EXPECT_FALSE(std::filesystem::exists(part_));
  EXPECT_FALSE(state_.find(1));
}

// A missing part file counts as 0, a directory named like one counts as 0, and a symlink is
// followed to the regular file it points at.
TEST_F(DownloadCommands, PartialSizeCountsOnlyRegularFiles) {
  EXPECT_EQ(partial_size(path_), 0u);
  write_file(part_, std::string(1234, 'x'));
  EXPECT_EQ(partial_size(path_), 1234u);
  const auto other = (dir_ / "dir").string();
  std::filesystem::create_directories(other + ".part");
  EXPECT_EQ(partial_size(other), 0u);
  const auto link = (dir_ / "link").string();
  std::filesystem::create_symlink(part_, link + ".part");
  EXPECT_EQ(partial_size(link), 1234u);
  EXPECT_EQ(partial_size((dir_ / "show").string()), 0u) << "the part file is path + \".part\"";
}

TEST_F(DownloadCommands, TaskTurnsAThrowingEmitterIntoNoCrash) {
  const shell::CancelToken token;
  // download_task is called directly, so id 9 is registered by hand with the same token the task
  // receives.
  ASSERT_TRUE(state_.insert(9, token));
  int calls = 0;
  const EmitFn throwing = [&calls](std::string, shell::Json) {
    ++calls;
    throw std::runtime_error("page gone");
  };
  // Every emission throws; the task must catch each throw, still unregister id 9 and move the
  // finished file into place.
  EXPECT_NO_THROW(download_task(throwing, state_, 9, server_->url("/file"), path_, token));
  EXPECT_EQ(calls, 2); // the last progress and the completion, both dropped
  EXPECT_FALSE(state_.find(9));
  EXPECT_EQ(read_file(path_), source_);
}

} // namespace
} // namespace movra::download::testing
