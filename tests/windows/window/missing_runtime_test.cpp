#include "platform/windows/unique_handle.h"
#include "shell/platform/win32/win32.unavailable.h"
#include "windows_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using movra::platform::UniqueHandle;
using movra::windows_testing::read_file;
using movra::windows_testing::TempFolder;
using shell::win32::WebViewTrouble;

struct Collected {
  DWORD process_id;
  HWND dialog = nullptr;
};

BOOL CALLBACK find_dialog(HWND hwnd, LPARAM data) {
  auto* collected = reinterpret_cast<Collected*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  wchar_t class_name[16]{};
  GetClassNameW(hwnd, class_name, 16);
  // A dialog is shown once its controls hold their texts.
  if (owner != collected->process_id || std::wstring(class_name) != L"#32770" ||
      !IsWindowVisible(hwnd))
    return TRUE;
  collected->dialog = hwnd;
  return FALSE;
}

BOOL CALLBACK collect_text(HWND hwnd, LPARAM data) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  *reinterpret_cast<std::wstring*>(data) += text + L"\n";
  return TRUE;
}

struct ProgramRun {
  DWORD exit_code = 0;
  std::string standard_error;
  std::wstring dialog_title;
  std::wstring dialog_text; // every control's text, one a line
};

// Starts `program`, waits for its message box, reads and closes it, and waits for the end.
ProgramRun run_until_it_gives_up(const fs::path& program) {
  const TempFolder dir;
  const fs::path error_file = dir.path() / "stderr.txt";
  SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
  UniqueHandle error(CreateFileW(error_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  EXPECT_TRUE(error);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdError = error.get();
  PROCESS_INFORMATION started{};
  std::wstring command_line = L"\"" + program.wstring() + L"\"";
  ProgramRun run;
  if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      dir.path().c_str(), &startup, &started)) {
    ADD_FAILURE() << "cannot start " << program.string();
    return run;
  }
  const UniqueHandle process(started.hProcess);
  const UniqueHandle thread(started.hThread);
  error.reset();

  Collected collected{started.dwProcessId};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (!collected.dialog && std::chrono::steady_clock::now() < deadline &&
         WaitForSingleObject(process.get(), 100) == WAIT_TIMEOUT)
    EnumWindows(find_dialog, reinterpret_cast<LPARAM>(&collected));
  if (collected.dialog) {
    run.dialog_title.resize(64);
    run.dialog_title.resize(
        static_cast<std::size_t>(GetWindowTextW(collected.dialog, run.dialog_title.data(), 64)));
    EnumChildWindows(collected.dialog, collect_text, reinterpret_cast<LPARAM>(&run.dialog_text));
    PostMessageW(collected.dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  }
  if (WaitForSingleObject(process.get(), 30000) != WAIT_OBJECT_0) {
    TerminateProcess(process.get(), 1);
    ADD_FAILURE() << "the program did not end";
  }
  GetExitCodeProcess(process.get(), &run.exit_code);
  run.standard_error = read_file(error_file).value_or("");
  return run;
}

fs::path program() {
  return movra::windows_testing::program_folder() / "movra-downloader.exe";
}

void expect_the_runtime_message(const ProgramRun& run, const std::string& detail) {
  // The shell's failed set-up, as every fatal start-up error.
  EXPECT_EQ(run.exit_code, DWORD(101));
  const std::string text = shell::win32::webview_unavailable_text(WebViewTrouble::missing, "");
  EXPECT_TRUE(run.standard_error.starts_with(text)) << run.standard_error;
  EXPECT_NE(run.standard_error.find(detail), std::string::npos) << run.standard_error;
  EXPECT_TRUE(run.standard_error.ends_with("\n"));
  EXPECT_EQ(run.dialog_title, L"Movra Downloader");
  // The box shows what standard error says, line breaks as the system lays them out.
  EXPECT_NE(run.dialog_text.find(L"Microsoft Edge WebView2 Runtime"), std::wstring::npos);
  EXPECT_NE(run.dialog_text.find(L"https://go.microsoft.com/fwlink/p/?LinkId=2124703"),
            std::wstring::npos);
  EXPECT_NE(run.dialog_text.find(L"fehlt auf diesem Computer"), std::wstring::npos);
}

// A runtime that is absent is installed; one that is there but would not start is first started
// again. Both texts say where the runtime comes from.
TEST(MissingRuntime, TheTextSaysWhetherTheRuntimeIsAbsentOrWouldNotStart) {
  const struct {
    WebViewTrouble trouble;
    const char* says;
    const char* not_said;
  } cases[] = {
      {WebViewTrouble::missing, "Sie fehlt auf diesem Computer.", "konnte aber nicht gestartet"},
      {WebViewTrouble::not_starting, "Sie ist installiert, konnte aber nicht gestartet werden.",
       "fehlt auf diesem Computer"},
  };
  for (const auto& [trouble, says, not_said] : cases) {
    const std::string text = shell::win32::webview_unavailable_text(trouble, "detail");
    EXPECT_TRUE(text.starts_with("Movra Downloader benötigt die Microsoft Edge WebView2 Runtime. "))
        << text;
    EXPECT_NE(text.find(says), std::string::npos) << text;
    EXPECT_EQ(text.find(not_said), std::string::npos) << text;
    EXPECT_NE(text.find("herunter"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("Technische Angabe: detail")) << text;
  }
}

// wine has no WebView2 runtime: the loader beside the program finds none.
TEST(MissingRuntime, TheProgramSaysSoInABoxAndOnStandardErrorAndEndsWith101) {
  ASSERT_TRUE(fs::exists(program().parent_path() / "WebView2Loader.dll"));
  const ProgramRun run = run_until_it_gives_up(program());
  expect_the_runtime_message(run, "WebView2 runtime");
}

TEST(MissingRuntime, WithoutTheLoaderBesideItTheProgramSaysTheSame) {
  const TempFolder alone;
  const fs::path copy = alone.path() / "movra-downloader.exe";
  fs::copy_file(program(), copy);
  const ProgramRun run = run_until_it_gives_up(copy);
  expect_the_runtime_message(run, "WebView2Loader.dll could not be loaded");
}

} // namespace
