// The stand-in's interfaces in the test's own process, against the stub driver: what the program
// relies on of the runtime, and the stand-in's fault switches.
#include "platform/windows/unique_handle.h"
#include "shell/platform/win32/win32.com.h"
#include "shell/platform/win32/win32.webview2.h"
#include "stub_driver.h"
#include "windows_test_support.h"

#include <gtest/gtest.h>
#include <shlwapi.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using shell::win32::ComPtr;
using shell::win32::make_handler;
using standin::testing::Json;
using standin::testing::pump_messages;
using standin::testing::StubDriver;
using namespace std::chrono_literals;

using CreateEnvironment =
    HRESULT(STDAPICALLTYPE*)(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
                             ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);

// Runs the UI thread's messages until `done` holds; false when `timeout` passed first.
template <class Condition>
bool pump_until(Condition done, std::chrono::milliseconds timeout = 20s) {
  // The deadline is fixed before the first check, so slow pumping counts against the timeout.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The condition is tested before any pumping, so one that already holds returns true at once.
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline)
      return false;
    pump_messages();
    // A short sleep between pumps keeps the wait from spinning while the driver's own thread
    // works.
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

// One fixture for every case: a fresh environment and host window per case, and a controller and
// view only in cases that ask for one with create_controller.
class StandIn : public testing::Test {
protected:
  // One stand-in per process, as one runtime per process: one driver for every case.
  static void SetUpTestSuite() {
    // The driver is made once and kept for the whole process, as the loaded DLL is.
    driver_ = new StubDriver();
    // The port goes into the process environment before LoadLibraryW, so it is already there when
    // the DLL loads.
    SetEnvironmentVariableW(L"MOVRA_STANDIN_PORT", std::to_wstring(driver_->port()).c_str());
    const auto path =
        movra::windows_testing::program_folder().parent_path() / "standin" / "WebView2Loader.dll";
    const HMODULE loader = LoadLibraryW(path.c_str());
    ASSERT_NE(loader, nullptr);
    // GetProcAddress gives a FARPROC; going through void* lets it be cast to the export's own
    // signature.
    create_ = reinterpret_cast<CreateEnvironment>(reinterpret_cast<void*>(
        GetProcAddress(loader, "CreateCoreWebView2EnvironmentWithOptions")));
    ASSERT_NE(create_, nullptr);
  }

  void SetUp() override {
    // An ASSERT in SetUpTestSuite only leaves that function, so a failed load leaves create_ null
    // and each case stops here instead.
    ASSERT_NE(create_, nullptr);
    // Drops whatever earlier cases left with the driver, so take_op only finds this case's
    // messages.
    driver_->take_all();
    environment_ = create_environment(S_OK);
    ASSERT_TRUE(environment_);
    // A STATIC window is enough as a host: only its HWND is handed to
    // CreateCoreWebView2Controller.
    window_ = CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
  }

  // The driver reads on a thread of its own: the close is awaited here, so that it cannot reach
  // the next case after that case's start has cleared the driver's messages.
  void TearDown() override {
    // controller_ is set only by create_controller; cases that reset it have closed or lost their
    // view already, so no close is awaited for them.
    if (controller_) {
      controller_->Close();
      driver_->take_op("close", 5s, pump_messages);
    }
    // The abort case destroys window_ itself, so it may already be gone.
    if (IsWindow(window_))
      DestroyWindow(window_);
    pump_messages();
  }

  // Creates an environment for the user data folder C:\data through the loader's export and pumps
  // until its completion, checks the HRESULT against expected, and returns what the completion
  // gave, empty when creation failed.
  ComPtr<ICoreWebView2Environment> create_environment(HRESULT expected) {
    bool called = false;
    // Stays true while create_ runs, so a completion called from inside that call fails the check.
    bool inside_the_call = true;
    HRESULT result = E_UNEXPECTED;
    ComPtr<ICoreWebView2Environment> environment;
    const auto done = make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
        IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
        [&](HRESULT outcome, ICoreWebView2Environment* created) {
          EXPECT_FALSE(inside_the_call) << "completions come through the message loop";
          called = true;
          result = outcome;
          // share keeps a reference of its own to the environment, which the completion only
          // lends.
          environment = ComPtr<ICoreWebView2Environment>::share(created);
          return S_OK;
        });
    // No browser folder and no options are given, only the user data folder.
    EXPECT_EQ(create_(nullptr, L"C:\\data", nullptr, done.get()), S_OK);
    inside_the_call = false;
    // EXPECT rather than ASSERT, since the function returns a value; a timeout shows as this
    // failed check and an empty result.
    EXPECT_TRUE(pump_until([&] { return called; }));
    EXPECT_EQ(result, expected);
    return environment;
  }

  // Starts a controller for window_; the result once it has come.
  struct Creation {
    bool called = false;
    HRESULT result = E_UNEXPECTED;
    ComPtr<ICoreWebView2Controller> controller;
  };
  std::shared_ptr<Creation> start_controller() {
    // A shared_ptr held by the handler, because the completion may come after start_controller
    // returns, even inside DestroyWindow in the abort case.
    auto creation = std::make_shared<Creation>();
    const auto done = make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
        IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
        [creation](HRESULT result, ICoreWebView2Controller* controller) {
          creation->called = true;
          creation->result = result;
          // A failed creation gives null here, so controller stays empty, as the abort case
          // checks.
          creation->controller = ComPtr<ICoreWebView2Controller>::share(controller);
          return S_OK;
        });
    EXPECT_EQ(environment_->CreateCoreWebView2Controller(window_, done.get()), S_OK);
    return creation;
  }

  void create_controller() {
    const auto creation = start_controller();
    ASSERT_TRUE(pump_until([&] { return creation->called; }));
    ASSERT_EQ(creation->result, S_OK);
    controller_ = creation->controller;
    ASSERT_EQ(controller_->get_CoreWebView2(view_.put()), S_OK);
    // Waits up to 1 s for the driver to have createController, after the completion has come.
    ASSERT_TRUE(driver_->take_op("createController", 1s));
  }

  // Passes pump_messages so the UI thread keeps running while the driver waits for op.
  std::optional<Json> take_op(const std::string& op, std::chrono::milliseconds timeout = 20s) {
    return driver_->take_op(op, timeout, pump_messages);
  }

  void fault(const std::string& name, bool on) {
    driver_->send({{"ev", "fault"}, {"name", name}, {"on", on}});
    // The switch is in place once a later answer has come through the same loop.
    bool answered = false;
    const auto done = make_handler<ICoreWebView2ExecuteScriptCompletedHandler>(
        IID_ICoreWebView2ExecuteScriptCompletedHandler, [&](HRESULT, LPCWSTR) {
          answered = true;
          return S_OK;
        });
    // Without view_ there is no round trip to wait on, and the call returns straight after
    // sending.
    if (view_) {
      view_->ExecuteScript(L"0", done.get());
      // The result is not checked: a missing answer only costs the 20 s default.
      pump_until([&] { return answered; });
    }
  }

  // static inline members need no definition outside the class and are shared by every case.
  static inline StubDriver* driver_ = nullptr;
  static inline CreateEnvironment create_ = nullptr;
  ComPtr<ICoreWebView2Environment> environment_;
  HWND window_ = nullptr;
  ComPtr<ICoreWebView2Controller> controller_;
  ComPtr<ICoreWebView2> view_;
};

TEST_F(StandIn, AddScriptCompletesOnTheUiThreadAfterTheDriverHasTheScript) {
  create_controller();
  bool completed = false;
  DWORD completion_thread = 0;
  std::wstring id;
  const auto done = make_handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
      IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
      [&](HRESULT result, LPCWSTR script_id) {
        EXPECT_EQ(result, S_OK);
        completed = true;
        completion_thread = GetCurrentThreadId();
        // A null id is kept as empty, so the prefix check below fails rather than crashing.
        id = script_id ? script_id : L"";
        return S_OK;
      });
  ASSERT_EQ(view_->AddScriptToExecuteOnDocumentCreated(L"window.added = 1", done.get()), S_OK);
  // The completion must not run inside the call itself.
  EXPECT_FALSE(completed);
  // Pumps until the driver has the script; only then may the completion come.
  const auto sent = take_op("addScript");
  ASSERT_TRUE(sent);
  EXPECT_EQ((*sent)["script"], "window.added = 1");
  ASSERT_TRUE(pump_until([&] { return completed; }));
  // The completion runs on the thread that pumps, which is this test's.
  EXPECT_EQ(completion_thread, GetCurrentThreadId());
  // rfind at position 0 is a prefix test: the id must start with "script-".
  EXPECT_EQ(id.rfind(L"script-", 0), 0u);
}

// A navigation started before the completion does not see the script: the driver gets it only
// after that navigation's document exists.
TEST_F(StandIn, LateAddScriptIsNotInForceForANavigationStartedBeforeItsCompletion) {
  create_controller();
  fault("lateAddScript", true);
  bool completed = false;
  const auto done = make_handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
      IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, [&](HRESULT, LPCWSTR) {
        completed = true;
        return S_OK;
      });
  ASSERT_EQ(view_->AddScriptToExecuteOnDocumentCreated(L"window.late = 1", done.get()), S_OK);
  ASSERT_EQ(view_->Navigate(L"http://movra.localhost/index.html"), S_OK);
  ASSERT_TRUE(take_op("navigate"));
  // 200 ms without addScript shows the script is still held while the navigation has not
  // completed.
  EXPECT_FALSE(take_op("addScript", 200ms));
  EXPECT_FALSE(completed);
  // The completion is sent straight from the driver; only after it may addScript arrive and the
  // completion run.
  driver_->send({{"ev", "navigationCompleted"}, {"success", true}, {"httpStatus", 200}});
  ASSERT_TRUE(take_op("addScript"));
  EXPECT_TRUE(pump_until([&] { return completed; }));
  // Turned off at the end so later cases start without it.
  fault("lateAddScript", false);
}

// The runtime ends a creation whose window goes away with E_ABORT before DestroyWindow returns,
// whether or not the browser has answered yet, and gives up the page it opened for it.
TEST_F(StandIn, AWindowDestroyedDuringACreationAbortsItInsideDestroyWindow) {
  for (const bool slow : {true, false}) {
    SCOPED_TRACE(slow ? "after the driver's answer" : "before the driver's answer");
    fault("slowControllerCreation", slow);
    // The first pass destroys window_, so the second makes a new one.
    if (!IsWindow(window_))
      window_ = CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr,
                                nullptr, nullptr, nullptr);
    const auto creation = start_controller();
    if (slow) {
      ASSERT_TRUE(take_op("createController"));
      // Pumps for 100 ms with a condition that never holds, so the driver's answer is handled
      // before the window goes, without the creation completing.
      pump_until([] { return false; }, 100ms);
    }
    // Neither pass completes before DestroyWindow, not even after the driver's answer.
    EXPECT_FALSE(creation->called);
    DestroyWindow(window_);
    // DestroyWindow runs the abort synchronously: the completion has come by the time it returns,
    // with no pumping in between.
    EXPECT_TRUE(creation->called) << "completed inside DestroyWindow";
    EXPECT_EQ(creation->result, E_ABORT);
    EXPECT_FALSE(creation->controller);
    // The page opened for the creation is given up, so the driver gets close.
    EXPECT_TRUE(take_op("close"));
  }
  fault("slowControllerCreation", false);
}

// BrowserProcessExited says that every process of the browser has ended and the user data folder
// is free: some time after ProcessFailed, or after the last web view was closed, never at once.
TEST_F(StandIn, TheBrowserProcessEndsAWhileAfterItFailedOrItsLastWebViewClosed) {
  const struct {
    const char* name;
    bool failure;
    COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND kind;
  } cases[] = {
      {"browser failed", true, COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND_FAILED},
      {"last web view closed", false, COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND_NORMAL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new environment per pass, replacing SetUp's, because the failure pass leaves its
    // environment of no further use.
    environment_ = create_environment(S_OK);
    create_controller();
    // The BrowserProcessExited event is on ICoreWebView2Environment5, reached by QueryInterface.
    const auto watched = environment_.as<ICoreWebView2Environment5>(IID_ICoreWebView2Environment5);
    ASSERT_TRUE(watched);
    std::vector<std::string> order;
    COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND kind{};
    const auto exited = make_handler<ICoreWebView2BrowserProcessExitedEventHandler>(
        IID_ICoreWebView2BrowserProcessExitedEventHandler,
        [&](ICoreWebView2Environment*, ICoreWebView2BrowserProcessExitedEventArgs* args) {
          order.push_back("exited");
          // Read inside the handler, while the args are lent for the call.
          args->get_BrowserProcessExitKind(&kind);
          return S_OK;
        });
    const auto failed = make_handler<ICoreWebView2ProcessFailedEventHandler>(
        IID_ICoreWebView2ProcessFailedEventHandler,
        [&](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs*) {
          order.push_back("failed");
          return S_OK;
        });
    // One token for both registrations: neither is removed, so the overwritten value is not
    // needed.
    EventRegistrationToken token{};
    ASSERT_EQ(watched->add_BrowserProcessExited(exited.get(), &token), S_OK);
    ASSERT_EQ(view_->add_ProcessFailed(failed.get(), &token), S_OK);
    // Taken just before the failure or close, so the check below measures the delay from it.
    const auto ended = std::chrono::steady_clock::now();
    if (c.failure) {
      driver_->send({{"ev", "processFailed"}, {"kind", "browserExited"}});
    } else {
      controller_->Close();
      EXPECT_TRUE(take_op("close"));
    }
    // Only exited as the last entry ends the wait; failed alone, in the failure pass, does not.
    ASSERT_TRUE(pump_until([&] { return !order.empty() && order.back() == "exited"; }));
    // At least a second must pass between the end and the exit event.
    EXPECT_GE(std::chrono::steady_clock::now() - ended, 1s);
    const std::vector<std::string> expected = c.failure
                                                  ? std::vector<std::string>{"failed", "exited"}
                                                  : std::vector<std::string>{"exited"};
    // In the close pass no process failed, so exited is the only entry.
    EXPECT_EQ(order, expected);
    EXPECT_EQ(kind, c.kind);
    // Reset at the end of each pass, so neither the next pass nor TearDown closes a view already
    // gone.
    controller_.reset();
    view_.reset();
  }
}

// A stream that tells on which threads and in which parts it was read.
class WatchedStream final : public IStream {
public:
  explicit WatchedStream(std::string bytes) : bytes_(std::move(bytes)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    // Only IUnknown, ISequentialStream and IStream are given out; anything else gets null and
    // E_NOINTERFACE.
    if (iid != IID_IUnknown && iid != IID_ISequentialStream && iid != IID_IStream) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    *object = static_cast<IStream*>(this);
    return S_OK;
  }
  // The count is atomic because references may be taken and dropped off the UI thread, where the
  // reads are shown to happen.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0)
      delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG size, ULONG* read) override {
    // Each read gives at most what is left: 1808 bytes for a 4096-byte request at offset 8192 of
    // 10000, then 0 with S_OK at the end.
    const auto count = static_cast<ULONG>(std::min<std::size_t>(size, bytes_.size() - at_));
    std::memcpy(buffer, bytes_.data() + at_, count);
    at_ += count;
    *read = count;
    // The lock guards reads, which parts() copies on the test's thread while reading may still go
    // on.
    const std::lock_guard lock(mutex_);
    reads.push_back({GetCurrentThreadId(), count});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*,
                                   ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

  struct Part {
    DWORD thread;
    ULONG size;
  };
  std::vector<Part> parts() const {
    const std::lock_guard lock(mutex_);
    return reads;
  }

private:
  std::string bytes_;
  std::size_t at_ = 0;
  // Starts at 1, the reference that ComPtr::adopt takes over in the test.
  std::atomic<ULONG> references_{1};
  mutable std::mutex mutex_;
  std::vector<Part> reads;
};

// The runtime reads a response's stream off the UI thread and in parts: a stream that only the UI
// thread may read, or that gives its body in one read only, fails with it.
TEST_F(StandIn, AResponseBodyIsReadOnAnotherThreadInParts) {
  create_controller();
  // The filter covers the request sent below, so the handler is raised.
  ASSERT_EQ(view_->AddWebResourceRequestedFilter(L"http://movra.localhost/*",
                                                 COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL),
            S_OK);
  const std::string body(10000, 'x');
  auto* stream = new WatchedStream(body);
  // held owns the one reference; stream is kept only to call parts() after the response.
  const auto held = ComPtr<IStream>::adopt(stream);
  const auto requested = make_handler<ICoreWebView2WebResourceRequestedEventHandler>(
      IID_ICoreWebView2WebResourceRequestedEventHandler,
      [&](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
        ComPtr<ICoreWebView2WebResourceResponse> response;
        // The response takes the stream from held; nothing in the test reads it, so every recorded
        // read is the runtime's.
        environment_->CreateWebResourceResponse(held.get(), 200, L"OK", L"", response.put());
        args->put_Response(response.get());
        return S_OK;
      });
  EventRegistrationToken token{};
  ASSERT_EQ(view_->add_WebResourceRequested(requested.get(), &token), S_OK);
  driver_->send({{"ev", "request"},
                 {"id", 7},
                 {"method", "GET"},
                 {"uri", "http://movra.localhost/big.js"},
                 {"headers", Json::object()}});
  const auto respond = take_op("respond");
  ASSERT_TRUE(respond);
  // Base64 of 10000 bytes is (10000 + 2) / 3 * 4 = 13336 characters, so the whole body was read.
  EXPECT_EQ((*respond)["bodyBase64"].get<std::string>().size(), (body.size() + 2) / 3 * 4);
  const auto parts = stream->parts();
  // Read records empty reads too, so a body read in one call plus a final empty read would make
  // only two; more than two means parts.
  ASSERT_GT(parts.size(), 2u) << "read in parts";
  for (const auto& part : parts)
    EXPECT_NE(part.thread, GetCurrentThreadId()) << "read off the UI thread";
}

// How the handler answers a filtered request, and what the driver gets for it.
enum class Answer { at_once, deferred, deferred_without_response };

TEST_F(StandIn, ResourceRequestsAreAnsweredAsTheHandlerDecides) {
  create_controller();
  ASSERT_EQ(view_->AddWebResourceRequestedFilter(L"http://movra.localhost/*",
                                                 COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL),
            S_OK);
  const auto filter = take_op("addFilter");
  ASSERT_TRUE(filter);
  EXPECT_EQ((*filter)["uri"], "http://movra.localhost/*");
  // The context ALL reaches the driver as "All".
  EXPECT_EQ((*filter)["context"], "All");

  const auto put_page = [&](ICoreWebView2WebResourceRequestedEventArgs* args) {
    // 12 is the length of the literal, without its terminating zero.
    const auto body = ComPtr<IStream>::adopt(
        SHCreateMemStream(reinterpret_cast<const BYTE*>("<p>hello</p>"), 12));
    ComPtr<ICoreWebView2WebResourceResponse> response;
    environment_->CreateWebResourceResponse(
        body.get(), 200, L"OK", L"Content-Type: text/html\r\nX-Test: 1", response.put());
    args->put_Response(response.get());
  };
  Answer answer = Answer::at_once;
  std::wstring seen_uri;
  std::wstring seen_header;
  // Set when the handler defers: the deferral and the args are kept so the response can be put
  // after the handler has returned.
  ComPtr<ICoreWebView2Deferral> deferral;
  ComPtr<ICoreWebView2WebResourceRequestedEventArgs> held;
  const auto requested = make_handler<ICoreWebView2WebResourceRequestedEventHandler>(
      IID_ICoreWebView2WebResourceRequestedEventHandler,
      [&](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
        ComPtr<ICoreWebView2WebResourceRequest> request;
        args->get_Request(request.put());
        shell::win32::CoTaskMemory<wchar_t> uri;
        request->get_Uri(uri.put());
        seen_uri = uri.get();
        ComPtr<ICoreWebView2HttpRequestHeaders> headers;
        request->get_Headers(headers.put());
        shell::win32::CoTaskMemory<wchar_t> accept;
        // The driver sends Accept; the lookup by "accept" is expected to find it, as the check on
        // seen_header shows.
        if (SUCCEEDED(headers->GetHeader(L"accept", accept.put())))
          seen_header = accept.get();
        if (answer != Answer::at_once) {
          args->GetDeferral(deferral.put());
          held = ComPtr<ICoreWebView2WebResourceRequestedEventArgs>::share(args);
          return S_OK;
        }
        put_page(args);
        return S_OK;
      });
  EventRegistrationToken token{};
  ASSERT_EQ(view_->add_WebResourceRequested(requested.get(), &token), S_OK);

  const struct {
    Answer answer;
    const char* uri;
    bool raised;
    int status; // 0: no response, the request goes on to the network
  } cases[] = {
      {Answer::at_once, "http://movra.localhost/index.html", true, 200},
      {Answer::deferred, "http://movra.localhost/app.js", true, 200},
      {Answer::deferred_without_response, "http://movra.localhost/app.css", true, 0},
      {Answer::at_once, "https://elsewhere.example/", false, 0},
  };
  // Ids run 101 to 104, one per case, and each answer must carry its own.
  int id = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    answer = c.answer;
    // Cleared each pass so an unraised case sees an empty uri; seen_header is not cleared and is
    // only checked when raised.
    seen_uri.clear();
    driver_->send({{"ev", "request"},
                   {"id", ++id},
                   {"method", "GET"},
                   {"uri", c.uri},
                   {"headers", {{"Accept", "text/html"}}}});
    if (c.answer != Answer::at_once && c.raised) {
      // Pumps until the handler has run and taken its deferral.
      ASSERT_TRUE(pump_until([&] { return deferral; }));
      EXPECT_FALSE(driver_->take_op("respond", 100ms, pump_messages)) << "waits for the deferral";
      // Only the deferred case puts a page; deferred_without_response completes with no response,
      // which goes back as none.
      if (c.answer == Answer::deferred)
        put_page(held.get());
      deferral->Complete();
      // A second Complete on the same deferral is refused with ERROR_INVALID_STATE.
      EXPECT_EQ(deferral->Complete(), HRESULT_FROM_WIN32(ERROR_INVALID_STATE));
      deferral.reset();
      held.reset();
    }
    const auto respond = take_op("respond");
    ASSERT_TRUE(respond);
    EXPECT_EQ((*respond)["re"], id);
    // The char uri is widened byte by byte, which holds for these ASCII uris.
    EXPECT_EQ(seen_uri, c.raised ? std::wstring(c.uri, c.uri + std::strlen(c.uri)) : L"");
    if (c.raised) {
      EXPECT_EQ(seen_header, L"text/html");
    }
    if (c.status == 0) {
      EXPECT_EQ(respond->value("none", false), true);
      continue;
    }
    EXPECT_EQ((*respond)["status"], c.status);
    EXPECT_EQ((*respond)["reason"], "OK");
    EXPECT_EQ((*respond)["headers"], "Content-Type: text/html\r\nX-Test: 1\r\n");
    // The 12 bytes of the page come back as 16 base64 characters.
    EXPECT_EQ((*respond)["bodyBase64"], "PHA+aGVsbG88L3A+");
  }
}

// A program that cannot make its response or take a deferral still answers with what it set
// before its handler returned.
TEST_F(StandIn, ResponsesWithABodyAndDeferralsFailUnderTheirFaults) {
  create_controller();
  // Under failResponseCreation, a response with a body fails with E_OUTOFMEMORY but one without a
  // body succeeds; that 500 response is what the handler puts below.
  fault("failResponseCreation", true);
  const auto body =
      ComPtr<IStream>::adopt(SHCreateMemStream(reinterpret_cast<const BYTE*>("x"), 1));
  ComPtr<ICoreWebView2WebResourceResponse> response;
  EXPECT_EQ(environment_->CreateWebResourceResponse(body.get(), 200, L"OK", L"", response.put()),
            E_OUTOFMEMORY);
  ASSERT_EQ(environment_->CreateWebResourceResponse(nullptr, 500, L"Internal Server Error", L"",
                                                    response.put()),
            S_OK);
  fault("failResponseCreation", false);

  fault("failDeferral", true);
  ASSERT_EQ(view_->AddWebResourceRequestedFilter(L"http://movra.localhost/*",
                                                 COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL),
            S_OK);
  HRESULT deferred = S_OK;
  const auto requested = make_handler<ICoreWebView2WebResourceRequestedEventHandler>(
      IID_ICoreWebView2WebResourceRequestedEventHandler,
      [&](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
        ComPtr<ICoreWebView2Deferral> deferral;
        // GetDeferral fails with E_FAIL, so nothing holds the answer; the response put after it
        // goes back at once.
        deferred = args->GetDeferral(deferral.put());
        args->put_Response(response.get());
        return S_OK;
      });
  EventRegistrationToken token{};
  ASSERT_EQ(view_->add_WebResourceRequested(requested.get(), &token), S_OK);
  driver_->send({{"ev", "request"},
                 {"id", 7},
                 {"method", "GET"},
                 {"uri", "http://movra.localhost/index.html"},
                 {"headers", Json::object()}});
  const auto respond = take_op("respond");
  ASSERT_TRUE(respond);
  EXPECT_EQ(deferred, E_FAIL);
  EXPECT_EQ((*respond)["status"], 500);
  fault("failDeferral", false);
}

// The request of a filter that failed to register is not the program's to answer: it goes to
// the network as the runtime would send it.
TEST_F(StandIn, AFilterRegistrationFailsUnderItsFault) {
  create_controller();
  fault("failFilterRegistration", true);
  EXPECT_EQ(view_->AddWebResourceRequestedFilter(L"http://movra.localhost/*",
                                                 COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL),
            E_OUTOFMEMORY);
  // The refused filter never reaches the driver: 500 ms pass without addFilter.
  EXPECT_FALSE(take_op("addFilter", 500ms));
  driver_->send({{"ev", "request"},
                 {"id", 8},
                 {"method", "GET"},
                 {"uri", "http://movra.localhost/index.html"},
                 {"headers", Json::object()}});
  const auto respond = take_op("respond");
  ASSERT_TRUE(respond);
  // No filter covers the request, so no handler runs and the answer is none.
  EXPECT_EQ(respond->value("none", false), true);
  fault("failFilterRegistration", false);
  // With the switch off, the same registration succeeds.
  EXPECT_EQ(view_->AddWebResourceRequestedFilter(L"http://movra.localhost/*",
                                                 COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL),
            S_OK);
}

TEST_F(StandIn, TheBrowserExitingClosesTheWebViewAndItsEnvironment) {
  create_controller();
  std::vector<COREWEBVIEW2_PROCESS_FAILED_KIND> failures;
  const auto failed = make_handler<ICoreWebView2ProcessFailedEventHandler>(
      IID_ICoreWebView2ProcessFailedEventHandler,
      [&](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
        COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
        args->get_ProcessFailedKind(&kind);
        failures.push_back(kind);
        return S_OK;
      });
  EventRegistrationToken token{};
  ASSERT_EQ(view_->add_ProcessFailed(failed.get(), &token), S_OK);
  // The add's recorded count is taken from the driver's messages by its key.
  const auto counted = driver_->take(
      [](const Json& message) { return message.value("key", "") == "handler.ProcessFailed"; });
  ASSERT_TRUE(counted);
  // 1 is the list's size after this one add.
  EXPECT_EQ((*counted)["value"], 1);

  driver_->send({{"ev", "processFailed"}, {"kind", "renderExited"}});
  ASSERT_TRUE(pump_until([&] { return failures.size() == 1; }));
  EXPECT_EQ(failures[0], COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED);
  // A render exit leaves the view usable: Reload succeeds and reaches the driver.
  EXPECT_EQ(view_->Reload(), S_OK);
  EXPECT_TRUE(take_op("reload"));

  driver_->send({{"ev", "processFailed"}, {"kind", "browserExited"}});
  ASSERT_TRUE(pump_until([&] { return failures.size() == 2; }));
  EXPECT_EQ(failures[1], COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED);
  // After the browser exit the controller, the view and the environment all refuse with
  // ERROR_INVALID_STATE.
  const HRESULT closed = HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  EXPECT_EQ(controller_->put_Bounds(RECT{0, 0, 10, 10}), closed);
  EXPECT_EQ(view_->Navigate(L"http://movra.localhost/"), closed);
  const auto done = make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
      IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
      [](HRESULT, ICoreWebView2Controller*) { return S_OK; });
  EXPECT_EQ(environment_->CreateCoreWebView2Controller(window_, done.get()), closed);
  EXPECT_FALSE(driver_->take_op("close", 100ms, pump_messages))
      << "the browser's pages went with it";
  // Reset so TearDown does not call Close on this controller and then wait 5 s for a close that
  // never comes.
  controller_.reset();
}

// The interfaces that the program asks for by QueryInterface, the settings it turns off, and the
// download it cancels.
TEST_F(StandIn, NewerInterfacesSettingsAndDownloads) {
  create_controller();
  // ICoreWebView2_4 must be given by QueryInterface; the download handler is added through it.
  const auto newer = view_.as<ICoreWebView2_4>(IID_ICoreWebView2_4);
  ASSERT_TRUE(newer);
  EXPECT_TRUE(controller_.as<ICoreWebView2Controller2>(IID_ICoreWebView2Controller2));
  ComPtr<ICoreWebView2Settings> settings;
  ASSERT_EQ(view_->get_Settings(settings.put()), S_OK);
  // The settings object answers for ICoreWebView2Settings6 too.
  const auto sixth = settings.as<ICoreWebView2Settings6>(IID_ICoreWebView2Settings6);
  ASSERT_TRUE(sixth);
  BOOL value = FALSE;
  sixth->get_IsGeneralAutofillEnabled(&value);
  // Read before any put, so it shows the default.
  EXPECT_TRUE(value) << "the runtime's default";
  sixth->put_IsSwipeNavigationEnabled(FALSE);
  sixth->put_IsPinchZoomEnabled(FALSE);
  sixth->put_AreDefaultContextMenusEnabled(FALSE);
  sixth->get_IsPinchZoomEnabled(&value);
  EXPECT_FALSE(value);
  // The bounds go to the driver and are checked below with the settings.
  controller_->put_Bounds(RECT{1, 2, 300, 200});

  bool cancelled_download = false;
  const auto downloading = make_handler<ICoreWebView2DownloadStartingEventHandler>(
      IID_ICoreWebView2DownloadStartingEventHandler,
      [&](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) {
        args->put_Cancel(TRUE);
        cancelled_download = true;
        return S_OK;
      });
  EventRegistrationToken token{};
  ASSERT_EQ(newer->add_DownloadStarting(downloading.get(), &token), S_OK);
  // Only id and uri are sent; the handler cancels, so the decision carries cancel true.
  driver_->send({{"ev", "downloadStarting"}, {"id", 7}, {"uri", "http://movra.localhost/x.bin"}});
  const auto decision = take_op("downloadDecision");
  ASSERT_TRUE(decision);
  EXPECT_TRUE(cancelled_download);
  // re echoes the event's id 7.
  EXPECT_EQ((*decision)["re"], 7);
  EXPECT_EQ((*decision)["cancel"], true);

  // Each put and the handler count reach the driver as a record under its own key.
  EXPECT_EQ(driver_->record("settings.IsSwipeNavigationEnabled"), Json(false));
  EXPECT_EQ(driver_->record("settings.IsPinchZoomEnabled"), Json(false));
  EXPECT_EQ(driver_->record("settings.AreDefaultContextMenusEnabled"), Json(false));
  EXPECT_EQ(driver_->record("bounds"), Json({{"l", 1}, {"t", 2}, {"r", 300}, {"b", 200}}));
  EXPECT_EQ(driver_->record("handler.DownloadStarting"), Json(1));
}

// The page's messages and navigations reach the program's handlers, and its decisions go back.
TEST_F(StandIn, PageEventsReachTheProgramAndItsDecisionsGoBack) {
  create_controller();
  std::vector<std::wstring> strings;
  std::vector<std::wstring> jsons;
  const auto received = make_handler<ICoreWebView2WebMessageReceivedEventHandler>(
      IID_ICoreWebView2WebMessageReceivedEventHandler,
      [&](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
        shell::win32::CoTaskMemory<wchar_t> text;
        shell::win32::CoTaskMemory<wchar_t> json;
        // TryGetWebMessageAsString fails for a message that is not a string; "(none)" marks that.
        strings.push_back(SUCCEEDED(args->TryGetWebMessageAsString(text.put())) ? text.get()
                                                                                : L"(none)");
        args->get_WebMessageAsJson(json.put());
        jsons.push_back(json.get());
        return S_OK;
      });
  std::vector<std::wstring> top_navigations;
  std::vector<std::wstring> frame_navigations;
  // Shared by the top and frame handlers: it cancels any uri that does not start with the test's
  // own origin and returns the uri seen.
  const auto refuse_elsewhere = [](ICoreWebView2NavigationStartingEventArgs* args) {
    shell::win32::CoTaskMemory<wchar_t> uri;
    args->get_Uri(uri.put());
    const std::wstring_view seen = uri.get();
    if (!seen.starts_with(L"http://movra.localhost/"))
      args->put_Cancel(TRUE);
    return std::wstring(seen);
  };
  const auto navigating = make_handler<ICoreWebView2NavigationStartingEventHandler>(
      IID_ICoreWebView2NavigationStartingEventHandler,
      [&](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
        top_navigations.push_back(refuse_elsewhere(args));
        return S_OK;
      });
  const auto frame_navigating = make_handler<ICoreWebView2NavigationStartingEventHandler>(
      IID_ICoreWebView2NavigationStartingEventHandler,
      [&](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
        frame_navigations.push_back(refuse_elsewhere(args));
        return S_OK;
      });
  const auto new_window = make_handler<ICoreWebView2NewWindowRequestedEventHandler>(
      IID_ICoreWebView2NewWindowRequestedEventHandler,
      [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
        args->put_Handled(TRUE);
        return S_OK;
      });
  // One token for all four registrations; none is removed.
  EventRegistrationToken token{};
  ASSERT_EQ(view_->add_WebMessageReceived(received.get(), &token), S_OK);
  ASSERT_EQ(view_->add_NavigationStarting(navigating.get(), &token), S_OK);
  ASSERT_EQ(view_->add_FrameNavigationStarting(frame_navigating.get(), &token), S_OK);
  ASSERT_EQ(view_->add_NewWindowRequested(new_window.get(), &token), S_OK);

  const std::string source = "http://movra.localhost/index.html";
  // A string message comes with its text, an object one with a null string.
  driver_->send({{"ev", "webMessage"}, {"source", source}, {"json", "\"hi\""}, {"string", "hi"}});
  driver_->send(
      {{"ev", "webMessage"}, {"source", source}, {"json", "{\"a\":1}"}, {"string", nullptr}});
  // strings grows once per message, so two entries mean both were handled.
  ASSERT_TRUE(pump_until([&] { return strings.size() == 2; }));
  EXPECT_EQ(strings, (std::vector<std::wstring>{L"hi", L"(none)"}));
  EXPECT_EQ(jsons, (std::vector<std::wstring>{L"\"hi\"", L"{\"a\":1}"}));

  // The third navigation is a frame's, so only the frame handler sees it, and it is refused.
  const struct {
    bool top_frame;
    const char* uri;
    bool cancel;
  } navigations[] = {
      {true, "http://movra.localhost/index.html", false},
      {true, "https://elsewhere.example/", true},
      {false, "https://frame.example/", true},
  };
  int id = 200;
  for (const auto& n : navigations) {
    SCOPED_TRACE(n.uri);
    driver_->send({{"ev", "navigationStarting"},
                   {"id", ++id},
                   {"uri", n.uri},
                   {"userInitiated", false},
                   {"redirected", false},
                   {"topFrame", n.top_frame}});
    const auto decision = take_op("navigationDecision");
    ASSERT_TRUE(decision);
    EXPECT_EQ((*decision)["re"], id);
    EXPECT_EQ((*decision)["cancel"], n.cancel);
  }
  EXPECT_EQ(top_navigations.size(), 2u);
  EXPECT_EQ(frame_navigations.size(), 1u);
  shell::win32::CoTaskMemory<wchar_t> shown;
  view_->get_Source(shown.put());
  EXPECT_STREQ(shown.get(), L"http://movra.localhost/index.html") << "a refused navigation";

  driver_->send({{"ev", "newWindow"}, {"id", 300}, {"uri", "https://elsewhere.example/"}});
  const auto window = take_op("newWindowDecision");
  ASSERT_TRUE(window);
  EXPECT_EQ((*window)["handled"], true);
}

// The menu is the program's to change until its handlers return and their deferrals complete;
// the driver then learns what is left and whether the runtime shows it.
TEST_F(StandIn, TheContextMenuGoesBackAsTheHandlerLeftIt) {
  create_controller();
  const auto menus = view_.as<ICoreWebView2_11>(IID_ICoreWebView2_11);
  ASSERT_TRUE(menus);
  ComPtr<ICoreWebView2Deferral> deferral;
  const auto requested = make_handler<ICoreWebView2ContextMenuRequestedEventHandler>(
      IID_ICoreWebView2ContextMenuRequestedEventHandler,
      [&](ICoreWebView2*, ICoreWebView2ContextMenuRequestedEventArgs* args) {
        ComPtr<ICoreWebView2ContextMenuItemCollection> items;
        args->get_MenuItems(items.put());
        UINT32 count = 0;
        items->get_Count(&count);
        ComPtr<ICoreWebView2ContextMenuItem> beyond;
        // An index equal to the count is one past the end, so both calls refuse it.
        EXPECT_EQ(items->GetValueAtIndex(count, beyond.put()), E_INVALIDARG);
        EXPECT_EQ(items->RemoveValueAtIndex(count), E_INVALIDARG);
        // The first item moves to the end, the rest but the last go.
        ComPtr<ICoreWebView2ContextMenuItem> first;
        EXPECT_EQ(items->GetValueAtIndex(0, first.put()), S_OK);
        // Inserting at count appends. For a link the menu is openLinkInNewWindow, saveLinkAs,
        // copyLinkLocation, separator, inspectElement; appending the first gives six items, and
        // removing index 0 until two remain drops the first four, leaving inspectElement,
        // openLinkInNewWindow.
        EXPECT_EQ(items->InsertValueAtIndex(count, first.get()), S_OK);
        while (SUCCEEDED(items->get_Count(&count)) && count > 2)
          items->RemoveValueAtIndex(0);
        args->put_Handled(TRUE);
        args->GetDeferral(deferral.put());
        return S_OK;
      });
  EventRegistrationToken token{};
  ASSERT_EQ(menus->add_ContextMenuRequested(requested.get(), &token), S_OK);

  driver_->send({{"ev", "contextMenu"}, {"id", 400}, {"target", "link"}});
  // Pumps until the handler has taken its deferral.
  ASSERT_TRUE(pump_until([&] { return static_cast<bool>(deferral); }));
  EXPECT_FALSE(take_op("contextMenuShown", 200ms)) << "the deferral is still open";
  deferral->Complete();
  const auto shown = take_op("contextMenuShown");
  ASSERT_TRUE(shown);
  EXPECT_EQ((*shown)["re"], 400);
  // The menu as the handler left it, in order.
  EXPECT_EQ((*shown)["items"], Json({"inspectElement", "openLinkInNewWindow"}));
  EXPECT_EQ((*shown)["handled"], true);
  EXPECT_EQ(driver_->record("handler.ContextMenuRequested"), Json(1));

  // Without a handler the runtime shows its whole menu.
  EXPECT_EQ(menus->remove_ContextMenuRequested(token), S_OK);
  driver_->send({{"ev", "contextMenu"}, {"id", 401}, {"target", "link"}});
  const auto whole = take_op("contextMenuShown");
  ASSERT_TRUE(whole);
  // The engine's whole menu for a link target, in the driver's order.
  EXPECT_EQ((*whole)["items"], Json({"openLinkInNewWindow", "saveLinkAs", "copyLinkLocation",
                                     "separator", "inspectElement"}));
  EXPECT_EQ((*whole)["handled"], false);
  // The removal recorded the count again, now 0.
  EXPECT_EQ(driver_->record("handler.ContextMenuRequested"), Json(0));
}

TEST_F(StandIn, CallsFromAnotherThreadAreRefused) {
  create_controller();
  HRESULT navigated = S_OK;
  // The call runs on a thread of its own, joined before the result is read.
  std::thread([&] { navigated = view_->Navigate(L"http://movra.localhost/"); }).join();
  EXPECT_EQ(navigated, RPC_E_WRONG_THREAD);
}

// The browser of a program that has just ended holds the user data folder for the switch's
// seconds; environments fail until then and succeed after.
TEST_F(StandIn, AUserDataFolderStaysBusyForItsTimeAfterTheLastProgramEnded) {
  // A file in the user data folder C:\data, written with the current time as a 64-bit FILETIME.
  const wchar_t* marker = L"C:\\data\\standin-program-ended";
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  // The two halves of the FILETIME make one 64-bit count, high part first.
  const std::uint64_t ended = (std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime;
  {
    // The handle closes at the end of this block, before the switch is turned on.
    const movra::platform::UniqueHandle file(CreateFileW(
        marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file.get(), &ended, sizeof(ended), &written, nullptr));
  }
  // since is taken before the switch, so the 2100 ms wait below counts from no later than the
  // switch's start.
  const auto since = std::chrono::steady_clock::now();
  fault("busyUserDataFolder=2", true);
  // fault() cannot wait without a view, so this 200 ms of pumping gives the switch time to arrive.
  pump_until([] { return false; }, 200ms);
  EXPECT_FALSE(create_environment(HRESULT_FROM_WIN32(ERROR_INVALID_STATE)));
  // A second attempt still fails: a failed creation does not end the busy time.
  EXPECT_FALSE(create_environment(HRESULT_FROM_WIN32(ERROR_INVALID_STATE)));
  std::this_thread::sleep_until(since + 2100ms);
  EXPECT_TRUE(create_environment(S_OK));
  fault("busyUserDataFolder=2", false);
  // Removed so a later run does not find the marker.
  DeleteFileW(marker);
}

} // namespace
