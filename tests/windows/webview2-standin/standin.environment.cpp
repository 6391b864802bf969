#include "standin.environment.h"

#include "standin.controller.h"
#include "standin.event_args.h"
#include "standin.runtime.h"
#include "standin.web_resource.h"

namespace standin {

namespace {

// How long a slow creation takes.
constexpr UINT kSlowCreationMs = 3000;

Json bounds_of(HWND parent) {
  RECT client{};
  GetClientRect(parent, &client);
  return {{"l", client.left}, {"t", client.top}, {"r", client.right}, {"b", client.bottom}};
}

} // namespace

HRESULT Environment::CreateCoreWebView2Controller(
    HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
  if (!runtime().ui().on_ui_thread())
    return RPC_E_WRONG_THREAD;
  if (!handler)
    return E_POINTER;
  if (!IsWindow(parent))
    return E_INVALIDARG;
  // The documentation is silent on a dead environment; the stand-in refuses at once.
  if (browser_exited_)
    return kInvalidState;
  const auto self = ComPtr<Environment>::share(this);
  auto creation = std::make_shared<Creation>();
  creation->done = Created::share(handler);
  creation->host =
      std::make_unique<HostWindow>(parent, [self, weak = std::weak_ptr<Creation>(creation)] {
        if (const auto creation = weak.lock())
          self->abort(creation);
      });
  runtime().link().call(
      {{"op", "createController"}, {"bounds", bounds_of(parent)}},
      [self, parent, creation](const Json& answer) { self->created(parent, answer, creation); });
  return S_OK;
}

// The documentation says the completion comes with E_ABORT before DestroyWindow of the parent
// returns, when the window goes during the creation. The page that the driver opened for it, now
// or once it answers, is given up.
void Environment::abort(const std::shared_ptr<Creation>& creation) {
  if (creation->ended)
    return;
  creation->ended = true;
  if (creation->answered)
    runtime().link().send({{"op", "close"}});
  creation->done->Invoke(E_ABORT, nullptr);
  no_controller_made();
}

// A browser that got no web view to show ends as one whose last web view closed.
void Environment::no_controller_made() {
  if (controllers_ == 0)
    browser_ends(COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND_NORMAL);
}

void Environment::created(HWND parent, const Json& answer,
                          const std::shared_ptr<Creation>& creation) {
  creation->answered = true;
  if (creation->ended) {
    if (answer.value("ok", false))
      runtime().link().send({{"op", "close"}});
    return;
  }
  if (answer.value("ok", false) && runtime().fault(kSlowControllerCreation)) {
    runtime().ui().after(kSlowCreationMs, [self = ComPtr<Environment>::share(this), parent, answer,
                                           creation] { self->finish(parent, answer, creation); });
    return;
  }
  finish(parent, answer, creation);
}

void Environment::finish(HWND parent, const Json& answer,
                         const std::shared_ptr<Creation>& creation) {
  if (creation->ended)
    return;
  creation->ended = true;
  creation->host.reset();
  if (!answer.value("ok", false)) {
    // Either form of a 32-bit HRESULT: 2147500037 or -2147467259.
    const auto code = static_cast<std::uint32_t>(answer.value("hresult", std::int64_t{E_FAIL}));
    creation->done->Invoke(static_cast<HRESULT>(code), nullptr);
    no_controller_made();
    return;
  }
  const auto controller = make<Controller>(ComPtr<Environment>::share(this), parent,
                                           wide(answer.value("userAgent", "")));
  creation->done->Invoke(S_OK, controller.get());
}

void Environment::browser_exited() {
  browser_exited_ = true;
  browser_ends(COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND_FAILED);
}

void Environment::controller_closed() {
  if (--controllers_ == 0)
    browser_ends(COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND_NORMAL);
}

// The documentation raises BrowserProcessExited once all the browser's processes have ended and
// released their resources, the user data folder among them: after ProcessFailed, or after the
// last web view has closed, and never at once. A controller made meanwhile keeps the browser.
void Environment::browser_ends(COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND kind) {
  runtime().ui().after(kBrowserEndsMs, [self = ComPtr<Environment>::share(this), kind] {
    if (self->browser_ended_ ||
        (kind == COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND_NORMAL && self->controllers_ > 0))
      return;
    self->browser_ended_ = true;
    const auto args = make<BrowserProcessExitedArgs>(kind);
    self->browser_process_exited_.raise(static_cast<ICoreWebView2Environment*>(self.get()),
                                        args.get());
  });
}

HRESULT
Environment::add_BrowserProcessExited(ICoreWebView2BrowserProcessExitedEventHandler* handler,
                                      EventRegistrationToken* token) {
  if (!runtime().ui().on_ui_thread())
    return RPC_E_WRONG_THREAD;
  return browser_process_exited_.add(handler, token);
}

HRESULT Environment::remove_BrowserProcessExited(EventRegistrationToken token) {
  browser_process_exited_.remove(token);
  return S_OK;
}

HRESULT Environment::CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason,
                                               LPCWSTR headers,
                                               ICoreWebView2WebResourceResponse** response) {
  if (!runtime().ui().on_ui_thread())
    return RPC_E_WRONG_THREAD;
  // The documentation names no failure; assumed: a body the runtime cannot take on fails the
  // call as running out of memory would.
  if (content && runtime().fault(kFailResponseCreation))
    return E_OUTOFMEMORY;
  return hand_out(make<WebResourceResponse>(content, status, reason ? reason : L"",
                                            HeaderList::parse(headers ? headers : L"")),
                  response);
}

HRESULT Environment::get_BrowserVersionString(LPWSTR* version) {
  return hand_out(kBrowserVersion, version);
}

// The stand-in's browser never updates itself: the handler is accepted and never called.
HRESULT Environment::add_NewBrowserVersionAvailable(
    ICoreWebView2NewBrowserVersionAvailableEventHandler* handler, EventRegistrationToken* token) {
  if (!handler || !token)
    return E_POINTER;
  token->value = ++last_token_;
  return S_OK;
}

HRESULT Environment::remove_NewBrowserVersionAvailable(EventRegistrationToken) {
  return S_OK;
}

} // namespace standin
