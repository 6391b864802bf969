#include "shell/platform/win32/win32.balloon.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using shell::DesktopNotification;
using shell::win32::balloon_data;

TEST(Balloon, ShowsTheProgramsNameAndIconWithTitleAndText) {
  const HICON icon = LoadIconW(nullptr, IDI_APPLICATION);
  const auto data = balloon_data({"Movra Downloader", "Download abgeschlossen",
                                  "Tatort wurde erfolgreich heruntergeladen", ""},
                                 icon);
  EXPECT_EQ(data.cbSize, sizeof(NOTIFYICONDATAW));
  EXPECT_EQ(data.hIcon, icon);
  EXPECT_EQ(data.hBalloonIcon, icon);
  EXPECT_EQ(data.uFlags & (NIF_ICON | NIF_TIP | NIF_INFO), UINT(NIF_ICON | NIF_TIP | NIF_INFO));
  EXPECT_EQ(data.dwInfoFlags, DWORD(NIIF_USER | NIIF_LARGE_ICON));
  EXPECT_STREQ(data.szTip, L"Movra Downloader");
  EXPECT_STREQ(data.szInfoTitle, L"Download abgeschlossen");
  EXPECT_STREQ(data.szInfo, L"Tatort wurde erfolgreich heruntergeladen");
}

// An empty balloon text removes the balloon instead of showing it.
TEST(Balloon, WithoutABodyTheTitleBecomesTheText) {
  const auto data = balloon_data({"Movra Downloader", "Fertig", "", ""}, nullptr);
  EXPECT_STREQ(data.szInfoTitle, L"Movra Downloader");
  EXPECT_STREQ(data.szInfo, L"Fertig");
}

TEST(Balloon, LongTextsAreCutWithoutSplittingACharacter) {
  // 255 units fit beside the terminator; the emoji would take units 255 and 256.
  const std::string body = std::string(254, 'x') + "\xF0\x9F\x8E\xAC" + "tail";
  const auto data = balloon_data({"Movra Downloader", std::string(200, 't'), body, ""}, nullptr);
  EXPECT_EQ(std::wstring(data.szInfo), std::wstring(254, L'x'));
  EXPECT_EQ(std::wstring(data.szInfoTitle).size(), std::size(data.szInfoTitle) - 1);
}

} // namespace
