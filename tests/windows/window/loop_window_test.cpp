#include "shell/platform/win32/win32.loop_window.h"
#include "shell/runtime/main_queue.h"
#include "windows_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using movra::windows_testing::pump_until;
using shell::win32::LoopWindow;

// Explorer broadcasts TaskbarCreated to top-level windows when it starts again; a message-only
// window never hears it, and the balloons that went with the old Explorer would count as shown.
TEST(LoopWindow, HearsThatTheTaskBarWasCreatedAgain) {
  int created = 0;
  LoopWindow window({{}, [&] { ++created; }, {}});
  PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  EXPECT_TRUE(pump_until([&] { return created == 1; }));
}

TEST(LoopWindow, WakesFromAnyThreadOnItsOwnThread) {
  const DWORD loop_thread = GetCurrentThreadId();
  std::vector<DWORD> woken_on;
  LoopWindow window({[&] { woken_on.push_back(GetCurrentThreadId()); }, {}, {}});
  std::thread([&] { window.wake(); }).join();
  EXPECT_TRUE(pump_until([&] { return !woken_on.empty(); }));
  EXPECT_EQ(woken_on, std::vector<DWORD>{loop_thread});
}

// Closes the message box titled `title` once it is up, or after ten seconds at the latest.
void close_box(const wchar_t* title, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  HWND box = nullptr;
  while (std::chrono::steady_clock::now() < deadline && !(box = FindWindowW(nullptr, title)))
    Sleep(10);
  if (box)
    PostMessageW(box, WM_COMMAND, IDOK, 0);
}

// The main loop as the program has it: the queue wakes the loop window, which drains it. A modal
// dialog's own loop dispatches those wakes too; what was posted before the dialog must still run
// before what was posted while it is open, or an older progress event follows "finished".
TEST(LoopWindow, AModalDialogKeepsTheMainQueueInPostingOrder) {
  constexpr const wchar_t* kTitle = L"movra-main-queue-order";
  std::vector<std::string> seen;
  LoopWindow* loop = nullptr;
  shell::MainQueue queue([&] { loop->wake(); });
  LoopWindow window({[&] { queue.drain(); }, {}, {}});
  loop = &window;
  std::thread watchdog;

  queue.post([&] {
    seen.push_back("dialog opens");
    queue.post([&] {
      seen.push_back("B");
      close_box(kTitle, std::chrono::seconds(10));
    });
    watchdog = std::thread([&] { close_box(kTitle, std::chrono::seconds(20)); });
    MessageBoxW(nullptr, L"", kTitle, MB_OK);
    seen.push_back("dialog closed");
  });
  queue.post([&] { seen.push_back("A"); });
  EXPECT_TRUE(pump_until([&] { return seen.size() == 4; }));
  watchdog.join();
  EXPECT_EQ(seen, (std::vector<std::string>{"dialog opens", "A", "B", "dialog closed"}));
}

} // namespace
