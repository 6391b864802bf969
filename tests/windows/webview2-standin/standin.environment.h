#pragma once

#include "standin.com.h"
#include "standin.events.h"
#include "standin.host_window.h"
#include "standin.link.h"

#include <memory>
#include <string>

namespace standin {

// How long the browser's processes take to end once it has failed or its last web view has
// closed; BrowserProcessExited comes only then.
inline constexpr UINT kBrowserEndsMs = 1500;

class Environment final : public ComObject<ICoreWebView2Environment5> {
public:
  // After the browser process has gone the environment creates nothing more; the program makes
  // a new one. Its remaining processes end kBrowserEndsMs later.
  void browser_exited();
  bool dead() const { return browser_exited_; }
  // The browser ends normally kBrowserEndsMs after its last controller has closed.
  void controller_opened() { ++controllers_; }
  void controller_closed();

  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE
  CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                            ICoreWebView2WebResourceResponse** response) override;
  HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* version) override;
  HRESULT STDMETHODCALLTYPE
  add_NewBrowserVersionAvailable(ICoreWebView2NewBrowserVersionAvailableEventHandler* handler,
                                 EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE
  remove_NewBrowserVersionAvailable(EventRegistrationToken token) override;
  // The program uses none of these; they exist for the interface chain up to Environment5.
  HRESULT STDMETHODCALLTYPE CreateWebResourceRequest(LPCWSTR, LPCWSTR, IStream*, LPCWSTR,
                                                     ICoreWebView2WebResourceRequest**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2CompositionController(
      HWND, ICoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2PointerInfo(ICoreWebView2PointerInfo**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetAutomationProviderForWindow(HWND, IUnknown**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE
  add_BrowserProcessExited(ICoreWebView2BrowserProcessExitedEventHandler* handler,
                           EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_BrowserProcessExited(EventRegistrationToken token) override;

private:
  using Created = ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>;
  // One controller's creation: it ends once, with the driver's answer or with E_ABORT when the
  // window goes first.
  struct Creation {
    Created done;
    std::unique_ptr<HostWindow> host;
    bool ended = false;
    bool answered = false;
  };

  bool answers(REFIID iid) const override {
    return is_one_of(iid, {&IID_ICoreWebView2Environment, &IID_ICoreWebView2Environment2,
                           &IID_ICoreWebView2Environment3, &IID_ICoreWebView2Environment4,
                           &IID_ICoreWebView2Environment5});
  }
  void created(HWND parent, const Json& answer, const std::shared_ptr<Creation>& creation);
  void finish(HWND parent, const Json& answer, const std::shared_ptr<Creation>& creation);
  void abort(const std::shared_ptr<Creation>& creation);
  void no_controller_made();
  void browser_ends(COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND kind);

  bool browser_exited_ = false;
  bool browser_ended_ = false;
  int controllers_ = 0;
  std::int64_t last_token_ = 0;
  EventList<ICoreWebView2BrowserProcessExitedEventHandler> browser_process_exited_;
};

} // namespace standin
