// The real program on the stand-in: its window hosts the stand-in's web view, its page is
// served from the embedded assets through WebResourceRequested, and a call of the page gets its
// answer.
#include "platform/windows/unique_handle.h"
#include "shell/platform/win32/win32.loop_window.h"
#include "stub_driver.h"
#include "windows_test_support.h"

#include <gtest/gtest.h>
#include <shellapi.h>
#include <wincrypt.h>

#include <chrono>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using movra::platform::UniqueHandle;
using movra::windows_testing::program_folder;
using movra::windows_testing::ScopedEnvironment;
using movra::windows_testing::TempFolder;
using standin::testing::Json;
using standin::testing::StubDriver;
using namespace std::chrono_literals;

std::string decoded(const std::string& base64) {
  DWORD size = 0;
  CryptStringToBinaryA(base64.data(), static_cast<DWORD>(base64.size()), CRYPT_STRING_BASE64,
                       nullptr, &size, nullptr, nullptr);
  std::string bytes(size, '\0');
  CryptStringToBinaryA(base64.data(), static_cast<DWORD>(base64.size()), CRYPT_STRING_BASE64,
                       reinterpret_cast<BYTE*>(bytes.data()), &size, nullptr, nullptr);
  return bytes;
}

struct Found {
  DWORD process_id;
  HWND window = nullptr;
};

BOOL CALLBACK find_main_window(HWND hwnd, LPARAM data) {
  auto* found = reinterpret_cast<Found*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  wchar_t class_name[32]{};
  GetClassNameW(hwnd, class_name, 32);
  if (owner != found->process_id || std::wstring(class_name) != L"MovraDownloaderWindow")
    return TRUE;
  found->window = hwnd;
  return FALSE;
}

// The program under test, ended by force if a failed check leaves it running.
class Program {
public:
  explicit Program(const fs::path& executable) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    std::wstring command_line = L"\"" + executable.wstring() + L"\"";
    PROCESS_INFORMATION started{};
    if (CreateProcessW(executable.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       folder_.path().c_str(), &startup, &started)) {
      process_.reset(started.hProcess);
      CloseHandle(started.hThread);
      id_ = started.dwProcessId;
    }
  }
  ~Program() {
    if (process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT)
      TerminateProcess(process_.get(), 1);
  }

  bool started() const { return static_cast<bool>(process_); }
  DWORD id() const { return id_; }
  // Closes the main window as the user would; the exit code once the program has ended.
  std::optional<DWORD> close() {
    Found found{id_};
    EnumWindows(find_main_window, reinterpret_cast<LPARAM>(&found));
    if (!found.window)
      return std::nullopt;
    PostMessageW(found.window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process_.get(), 30000) != WAIT_OBJECT_0)
      return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process_.get(), &code);
    return code;
  }

private:
  TempFolder folder_;
  UniqueHandle process_;
  DWORD id_ = 0;
};

bool is_op(const Json& message, const char* op) {
  return message.value("op", "") == op;
}

// The key that the program's bridge script gives the page, empty when none came.
std::string invoke_key(const StubDriver& driver) {
  const std::regex key_line("const key = \"([^\"]+)\"");
  for (const Json& message : driver.messages()) {
    std::smatch match;
    const std::string script = message.value("script", "");
    if (is_op(message, "addScript") && std::regex_search(script, match, key_line))
      return match[1];
  }
  return {};
}

// Calls `cmd` as the page's script does; the program's answer, once it has come.
std::optional<Json> call_from_page(StubDriver& driver, const std::string& key, int call,
                                   const std::string& cmd, const Json& args) {
  const std::string message =
      Json{{"key", key}, {"document", "first"}, {"call", call}, {"cmd", cmd}, {"args", args}}
          .dump();
  driver.send({{"ev", "webMessage"},
               {"source", "http://movra.localhost/index.html"},
               {"json", Json(message).dump()},
               {"string", message}});
  const auto answer = driver.take(
      [call](const Json& message) {
        return is_op(message, "postJson") &&
               Json::parse(message.value("json", "null"), nullptr, false).value("call", 0) == call;
      },
      30s);
  if (!answer)
    return std::nullopt;
  return Json::parse((*answer)["json"].get<std::string>());
}

TEST(StandInProgram, ShowsItsPageAndAnswersItsCalls) {
  StubDriver driver;
  const ScopedEnvironment port(L"MOVRA_STANDIN_PORT", std::to_wstring(driver.port()));
  Program program(program_folder().parent_path() / "standin" / "movra-downloader.exe");
  ASSERT_TRUE(program.started());

  // Everything the program sets up comes before its navigation.
  const auto navigate = driver.take_op("navigate", 120s);
  ASSERT_TRUE(navigate) << "the program never navigated";
  const std::string url = (*navigate)["url"];
  EXPECT_EQ(url, "http://movra.localhost/index.html");
  const auto filter = driver.take_op("addFilter", 1s);
  ASSERT_TRUE(filter);
  EXPECT_EQ((*filter)["uri"], "http://movra.localhost/*");
  EXPECT_LT(driver.position_of("addScript"), driver.position_of("navigate"));
  EXPECT_EQ(driver.record("settings.AreDevToolsEnabled"), Json(false));
  EXPECT_EQ(driver.record("handler.WebResourceRequested"), Json(1));
  EXPECT_EQ(driver.record("handler.WebMessageReceived"), Json(1));
  EXPECT_EQ(driver.record("visible"), Json(true));
  const auto bounds = driver.record("bounds");
  ASSERT_TRUE(bounds);
  EXPECT_GT((*bounds)["r"].get<int>(), 0);
  EXPECT_GT((*bounds)["b"].get<int>(), 0);

  driver.send({{"ev", "request"},
               {"id", 1},
               {"method", "GET"},
               {"uri", url},
               {"headers", Json::object()},
               {"resourceType", "Document"}});
  const auto page = driver.take(
      [](const Json& message) { return is_op(message, "respond") && message["re"] == 1; }, 30s);
  ASSERT_TRUE(page);
  EXPECT_EQ((*page)["status"], 200);
  EXPECT_NE((*page)["headers"].get<std::string>().find("text/html"), std::string::npos);
  EXPECT_NE(decoded((*page)["bodyBase64"]).find("<html"), std::string::npos);

  // The page's bridge script holds the invoke key; a call with it gets its answer.
  const std::string key = invoke_key(driver);
  ASSERT_FALSE(key.empty());
  const auto answer = call_from_page(driver, key, 1, "os_arch", Json::object());
  ASSERT_TRUE(answer);
  EXPECT_EQ((*answer)["ok"], true);

  EXPECT_EQ(program.close(), 0u);
  EXPECT_TRUE(driver.take_op("close", 5s));
}

// A right-click offers what a native program's fields and texts offer: cut, copy, paste and
// select all where the engine has them. Where none of them applies, no menu opens at all.
TEST(StandInProgram, ContextMenusKeepOnlyTheEditingItems) {
  StubDriver driver;
  const ScopedEnvironment port(L"MOVRA_STANDIN_PORT", std::to_wstring(driver.port()));
  Program program(program_folder().parent_path() / "standin" / "movra-downloader.exe");
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(driver.take_op("navigate", 120s)) << "the program never navigated";
  EXPECT_EQ(driver.record("handler.ContextMenuRequested"), Json(1));
  EXPECT_NE(driver.record("settings.AreDefaultContextMenusEnabled"), Json(false));

  struct Case {
    const char* target;
    std::vector<std::string> items;
    bool handled;
  };
  const Case cases[] = {
      {"editable", {"cut", "copy", "paste", "selectAll"}, false},
      {"selection", {"copy"}, false},
      {"page", {}, true},
      {"link", {}, true},
      {"image", {}, true},
  };
  int id = 100;
  for (const Case& expected : cases) {
    SCOPED_TRACE(expected.target);
    driver.send({{"ev", "contextMenu"}, {"id", ++id}, {"target", expected.target}});
    const auto shown = driver.take(
        [id](const Json& message) {
          return is_op(message, "contextMenuShown") && message["re"] == id;
        },
        30s);
    ASSERT_TRUE(shown);
    EXPECT_EQ((*shown)["items"].get<std::vector<std::string>>(), expected.items);
    EXPECT_EQ((*shown)["handled"], expected.handled);
    EXPECT_EQ((*shown)["selectedCommandId"], -1);
  }
  EXPECT_EQ(program.close(), 0u);
}

BOOL CALLBACK find_loop_window(HWND hwnd, LPARAM data) {
  auto* found = reinterpret_cast<Found*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  wchar_t class_name[32]{};
  GetClassNameW(hwnd, class_name, 32);
  if (owner != found->process_id || std::wstring(class_name) != L"MovraDownloaderMainLoop")
    return TRUE;
  found->window = hwnd;
  return FALSE;
}

// Whether the notification area holds the icon: it takes a change only for an icon it holds.
bool area_holds(HWND owner, UINT id) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = owner;
  data.uID = id;
  data.uFlags = NIF_TIP;
  return Shell_NotifyIconW(NIM_MODIFY, &data);
}

// The program keeps no icon in the notification area: a completion's balloon brings one, which
// goes when the area says that the balloon has timed out. wine's area says nothing of the kind,
// so the test says it as Windows does, to the window that the program gave the area.
TEST(StandInProgram, TheBalloonsIconGoesWhenTheBalloonTimesOut) {
  StubDriver driver;
  const ScopedEnvironment port(L"MOVRA_STANDIN_PORT", std::to_wstring(driver.port()));
  Program program(program_folder().parent_path() / "standin" / "movra-downloader.exe");
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(driver.take_op("navigate", 120s)) << "the program never navigated";
  Found loop{program.id()};
  EnumWindows(find_loop_window, reinterpret_cast<LPARAM>(&loop));
  ASSERT_NE(loop.window, nullptr);
  EXPECT_FALSE(area_holds(loop.window, 1)) << "an icon before any notification";

  const auto shown =
      call_from_page(driver, invoke_key(driver), 1, "plugin:notification|notify",
                     {{"options", {{"title", "Download abgeschlossen"}, {"body", "Tatort"}}}});
  ASSERT_TRUE(shown);
  ASSERT_EQ((*shown)["ok"], true) << shown->dump();
  ASSERT_TRUE(area_holds(loop.window, 1));

  PostMessageW(loop.window, shell::win32::LoopWindow::kNotificationIconMessage,
               MAKEWPARAM(640, 780), MAKELPARAM(NIN_BALLOONTIMEOUT, 1));
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (area_holds(loop.window, 1) && std::chrono::steady_clock::now() < deadline)
    Sleep(20);
  EXPECT_FALSE(area_holds(loop.window, 1));
  EXPECT_EQ(program.close(), 0u);
}

// Closing the window while the runtime still creates the web view aborts the creation
// (E_ABORT): the user closed the program, which ends as closed, not with the message that the
// runtime is missing.
TEST(StandInProgram, ClosingTheWindowDuringTheWebViewsCreationEndsTheProgram) {
  StubDriver driver;
  const ScopedEnvironment port(L"MOVRA_STANDIN_PORT", std::to_wstring(driver.port()));
  const ScopedEnvironment faults(L"MOVRA_STANDIN_FAULTS", L"slowControllerCreation");
  Program program(program_folder().parent_path() / "standin" / "movra-downloader.exe");
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(driver.take_op("createController", 120s));
  EXPECT_EQ(program.close(), 0u);
  EXPECT_FALSE(driver.take_op("navigate", 0ms));
}

} // namespace
