// The loader's entry points that the program looks up by name (see exports.def).
#include "standin.environment.h"
#include "standin.runtime.h"

namespace {

using standin::Runtime;

// What the loader answers when no runtime is installed: here, when no driver is named.
const HRESULT kNoRuntime = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);

} // namespace

STDAPI GetAvailableCoreWebView2BrowserVersionString(PCWSTR, LPWSTR* version) {
  if (!version)
    return E_POINTER;
  *version = nullptr;
  if (!Runtime::installed())
    return kNoRuntime;
  return standin::hand_out(standin::kBrowserVersion, version);
}

// The environment comes through the program's message loop, like every completion. The stand-in
// serves the UI thread of the first environment only; the documentation lets each environment
// have its own.
STDAPI CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR, PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions*,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  if (!handler)
    return E_POINTER;
  if (!Runtime::installed())
    return kNoRuntime;
  Runtime* runtime = Runtime::start();
  if (!runtime)
    return HRESULT_FROM_WIN32(ERROR_CONNECTION_REFUSED);
  if (!runtime->ui().on_ui_thread())
    return RPC_E_WRONG_THREAD;
  runtime->record("environment.userDataFolder", standin::utf8(user_data_folder));
  // The browser of a program that has just ended may still hold the user data folder: the
  // runtime then fails with ERROR_INVALID_STATE, as widely reported for hosts started again at
  // once.
  const HRESULT result = runtime->user_data_folder_busy(user_data_folder ? user_data_folder : L"")
                             ? standin::kInvalidState
                             : S_OK;
  using Done = standin::ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>;
  runtime->ui().post([done = Done::share(handler), result] {
    if (FAILED(result)) {
      done->Invoke(result, nullptr);
      return;
    }
    done->Invoke(S_OK, standin::make<standin::Environment>().get());
  });
  return S_OK;
}

// The process ends (not an unload): the program's end, as the runtime's browser sees it.
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID process_ends) {
  if (reason == DLL_PROCESS_DETACH && process_ends)
    if (const Runtime* runtime = Runtime::running())
      runtime->program_ending();
  return TRUE;
}
