// The balloons' icons against wine's notification area: whether an icon is there is asked of
// the area itself, which takes a change only for an icon that it holds.
#include "shell/platform/win32/win32.balloon.h"
#include "shell/platform/win32/win32.balloon_icons.h"
#include "shell/platform/win32/win32.loop_window.h"
#include "windows_test_support.h"

#include <gtest/gtest.h>

namespace {

using movra::windows_testing::pump_until;
using shell::win32::balloon_data;
using shell::win32::BalloonIcons;
using shell::win32::LoopWindow;

bool area_holds(HWND owner, UINT id) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = owner;
  data.uID = id;
  data.uFlags = NIF_TIP;
  return Shell_NotifyIconW(NIM_MODIFY, &data);
}

NOTIFYICONDATAW balloon(const char* title) {
  return balloon_data({"Movra Downloader", title, "Tatort wurde erfolgreich heruntergeladen", ""},
                      LoadIconW(nullptr, IDI_APPLICATION));
}

// The program's loop window with the balloons' icons, as the program has them; `heard` counts
// the notification area's messages that reached the icons.
class BalloonIconsTest : public testing::Test {
protected:
  // What the notification area sends when the balloon of icon `id` ends so, in the form that
  // NOTIFYICON_VERSION_4 gives it (the pointer's place in wparam).
  void balloon_ended(UINT id, UINT event) { tell(MAKEWPARAM(640, 780), MAKELPARAM(event, id)); }
  void tell(WPARAM wparam, LPARAM lparam) {
    const int before = heard_;
    PostMessageW(window_.hwnd(), LoopWindow::kNotificationIconMessage, wparam, lparam);
    ASSERT_TRUE(pump_until([&] { return heard_ > before; }));
  }

  int heard_ = 0;
  BalloonIcons* icons_ = nullptr;
  LoopWindow window_{{{}, {}, [this](WPARAM wparam, LPARAM lparam) {
                        ++heard_;
                        icons_->notified(wparam, lparam);
                      }}};
  BalloonIcons icons{window_.hwnd(), LoopWindow::kNotificationIconMessage};
  void SetUp() override { icons_ = &icons; }
};

// Timed out, clicked, or closed (by the user or by the area itself).
TEST_F(BalloonIconsTest, TheIconGoesWhenItsBalloonEnds) {
  UINT id = 0;
  for (const UINT event : {NIN_BALLOONTIMEOUT, NIN_BALLOONUSERCLICK, NIN_BALLOONHIDE}) {
    SCOPED_TRACE(event);
    ASSERT_FALSE(icons.show(balloon("Download abgeschlossen")));
    ++id;
    ASSERT_TRUE(area_holds(window_.hwnd(), id));
    balloon_ended(id, event);
    EXPECT_FALSE(area_holds(window_.hwnd(), id));
  }
}

TEST_F(BalloonIconsTest, OtherMessagesLeaveTheIconWithItsBalloon) {
  ASSERT_FALSE(icons.show(balloon("Download abgeschlossen")));
  balloon_ended(1, NIN_BALLOONSHOW);
  balloon_ended(1, WM_MOUSEMOVE);
  balloon_ended(1, WM_CONTEXTMENU);
  EXPECT_TRUE(area_holds(window_.hwnd(), 1));
}

// Each balloon has an icon of its own: the end of the first takes nothing of the second, which
// may still show.
TEST_F(BalloonIconsTest, TheEndOfOneBalloonLeavesTheNext) {
  ASSERT_FALSE(icons.show(balloon("Erster")));
  ASSERT_FALSE(icons.show(balloon("Zweiter")));
  balloon_ended(1, NIN_BALLOONTIMEOUT);
  EXPECT_FALSE(area_holds(window_.hwnd(), 1));
  EXPECT_TRUE(area_holds(window_.hwnd(), 2));
}

// An area that did not take NOTIFYICON_VERSION_4 sends the event alone, with the icon's id in
// wparam.
TEST_F(BalloonIconsTest, UnderstandsTheOlderFormOfTheMessage) {
  ASSERT_FALSE(icons.show(balloon("Download abgeschlossen")));
  tell(1, NIN_BALLOONTIMEOUT);
  EXPECT_FALSE(area_holds(window_.hwnd(), 1));
}

TEST_F(BalloonIconsTest, AtTheEndEveryIconGoesAndNoBalloonFollows) {
  ASSERT_FALSE(icons.show(balloon("Erster")));
  ASSERT_FALSE(icons.show(balloon("Zweiter")));
  icons.remove_all();
  EXPECT_FALSE(area_holds(window_.hwnd(), 1));
  EXPECT_FALSE(area_holds(window_.hwnd(), 2));
  EXPECT_TRUE(icons.show(balloon("Dritter")));
  EXPECT_FALSE(area_holds(window_.hwnd(), 3));
}

} // namespace
