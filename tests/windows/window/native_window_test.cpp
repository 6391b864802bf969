#include "shell/platform/win32/win32.window.h"
#include "shell/platform/win32/win32.window_state.h"
#include "windows_test_support.h"

#include <gtest/gtest.h>

namespace {

using movra::windows_testing::pump_until;
using shell::win32::NativeWindow;
using shell::win32::outer_size_for;

shell::WindowConfig main_window_config() {
  shell::WindowConfig config;
  config.label = "main";
  config.title = "Movra Downloader";
  config.width = 1000;
  config.height = 700;
  config.min_width = 450;
  config.min_height = 500;
  return config;
}

TEST(NativeWindow, OpensAsConfigured) {
  NativeWindow window(main_window_config(), {});
  ASSERT_NE(window.hwnd(), nullptr);
  const shell::WindowState state = shell::win32::read_window_state(window.hwnd());
  EXPECT_EQ(state.title, "Movra Downloader");
  EXPECT_EQ(state.inner_size.width, 1000);
  EXPECT_EQ(state.inner_size.height, 700);
  const SIZE outer = outer_size_for({1000, 700}, WS_OVERLAPPEDWINDOW, WS_EX_APPWINDOW, 96);
  EXPECT_EQ(state.outer_size.width, outer.cx);
  EXPECT_EQ(state.outer_size.height, outer.cy);
  EXPECT_TRUE(state.visible);
  EXPECT_TRUE(state.resizable);
  EXPECT_TRUE(state.decorated);
  EXPECT_TRUE(state.closable);
  EXPECT_TRUE(state.enabled);
  EXPECT_FALSE(state.maximized);
  EXPECT_FALSE(state.minimized);
  EXPECT_FALSE(state.fullscreen);
  EXPECT_FALSE(state.always_on_top);
}

TEST(NativeWindow, CannotBeMadeSmallerThanItsMinimumClientSize) {
  NativeWindow window(main_window_config(), {});
  MINMAXINFO limits{};
  SendMessageW(window.hwnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  const SIZE least = outer_size_for({450, 500}, WS_OVERLAPPEDWINDOW, WS_EX_APPWINDOW, 96);
  EXPECT_EQ(limits.ptMinTrackSize.x, least.cx);
  EXPECT_EQ(limits.ptMinTrackSize.y, least.cy);

  SetWindowPos(window.hwnd(), nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER);
  RECT client{};
  GetClientRect(window.hwnd(), &client);
  EXPECT_EQ(client.right, 450);
  EXPECT_EQ(client.bottom, 500);
}

// The owner hears of the end while the children still exist, which is when the web view must
// let go: a creation that the close aborts is then known to be a close.
TEST(NativeWindow, TellsItsOwnerOfSizeMinimisingAndTheEnd) {
  RECT last_size{};
  bool minimized = false;
  bool destroyed = false;
  HWND child = nullptr;
  bool child_there_while_destroying = false;
  shell::win32::WindowEvents events;
  events.resized = [&](const RECT& client) { last_size = client; };
  events.minimized_changed = [&](bool now) { minimized = now; };
  events.destroying = [&] { child_there_while_destroying = !destroyed && IsWindow(child); };
  events.destroyed = [&] { destroyed = true; };
  NativeWindow window(main_window_config(), std::move(events));
  child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, window.hwnd(), nullptr,
                          nullptr, nullptr);
  ASSERT_NE(child, nullptr);

  SetWindowPos(window.hwnd(), nullptr, 0, 0, 900, 800, SWP_NOMOVE | SWP_NOZORDER);
  RECT client{};
  GetClientRect(window.hwnd(), &client);
  EXPECT_EQ(last_size.right, client.right);
  EXPECT_EQ(last_size.bottom, client.bottom);

  ShowWindow(window.hwnd(), SW_MINIMIZE);
  EXPECT_TRUE(minimized);
  ShowWindow(window.hwnd(), SW_RESTORE);
  EXPECT_FALSE(minimized);

  window.close();
  EXPECT_TRUE(pump_until([&] { return destroyed; }));
  EXPECT_TRUE(child_there_while_destroying);
  EXPECT_FALSE(IsWindow(child));
  EXPECT_EQ(window.hwnd(), nullptr);
}

TEST(ScaledTo, TurnsConfiguredSizesIntoTheMonitorsPixels) {
  using shell::win32::scaled_to;
  const struct {
    UINT dpi;
    SIZE pixels;
  } cases[] = {{96, {1000, 700}}, {120, {1250, 875}}, {144, {1500, 1050}}, {192, {2000, 1400}}};
  for (const auto& c : cases) {
    const SIZE pixels = scaled_to({1000, 700}, c.dpi);
    EXPECT_EQ(pixels.cx, c.pixels.cx) << c.dpi;
    EXPECT_EQ(pixels.cy, c.pixels.cy) << c.dpi;
  }
}

} // namespace
