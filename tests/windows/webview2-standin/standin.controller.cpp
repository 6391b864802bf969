#include "standin.controller.h"

#include "standin.runtime.h"

namespace standin {

namespace {

Json rect_json(const RECT& rect) {
  return {{"l", rect.left}, {"t", rect.top}, {"r", rect.right}, {"b", rect.bottom}};
}

const char* focus_reason(COREWEBVIEW2_MOVE_FOCUS_REASON reason) {
  switch (reason) {
  case COREWEBVIEW2_MOVE_FOCUS_REASON_NEXT:
    return "next";
  case COREWEBVIEW2_MOVE_FOCUS_REASON_PREVIOUS:
    return "previous";
  default:
    return "programmatic";
  }
}

} // namespace

// The documentation does not give a new controller's bounds; the stand-in starts with the
// parent's client area, which it also gave the driver's page.
Controller::Controller(ComPtr<Environment> environment, HWND parent, std::wstring user_agent)
    : environment_(environment), parent_(parent) {
  GetClientRect(parent, &bounds_);
  environment_->controller_opened();
  view_ = make<WebView>(std::move(environment), std::move(user_agent));
  view_->attach(this);
  runtime().set_current(view_.get());
}

// Releasing the last reference closes the controller, as Close would.
Controller::~Controller() {
  if (!closed_)
    runtime().link().send({{"op", "close"}});
  shut();
}

void Controller::browser_exited() {
  shut();
}

void Controller::shut() {
  if (closed_)
    return;
  closed_ = true;
  view_->close();
  environment_->controller_closed();
  zoom_changed_.clear();
  move_focus_requested_.clear();
  got_focus_.clear();
  lost_focus_.clear();
  accelerator_key_pressed_.clear();
}

HRESULT Controller::usable() const {
  if (!runtime().ui().on_ui_thread())
    return RPC_E_WRONG_THREAD;
  return closed_ ? kInvalidState : S_OK;
}

HRESULT Controller::get_IsVisible(BOOL* visible) {
  return hand_out(visible_, visible);
}

HRESULT Controller::put_IsVisible(BOOL visible) {
  if (const HRESULT refused = usable(); FAILED(refused))
    return refused;
  visible_ = visible ? TRUE : FALSE;
  runtime().record("visible", visible_ == TRUE);
  return S_OK;
}

HRESULT Controller::get_Bounds(RECT* bounds) {
  return hand_out(bounds_, bounds);
}

HRESULT Controller::put_Bounds(RECT bounds) {
  if (const HRESULT refused = usable(); FAILED(refused))
    return refused;
  bounds_ = bounds;
  runtime().record("bounds", rect_json(bounds));
  return S_OK;
}

HRESULT Controller::get_ZoomFactor(double* zoom) {
  return hand_out(zoom_, zoom);
}

HRESULT Controller::put_ZoomFactor(double zoom) {
  if (const HRESULT refused = usable(); FAILED(refused))
    return refused;
  zoom_ = zoom;
  runtime().record("zoomFactor", zoom);
  return S_OK;
}

HRESULT Controller::add_ZoomFactorChanged(ICoreWebView2ZoomFactorChangedEventHandler* handler,
                                          EventRegistrationToken* token) {
  const HRESULT refused = usable();
  return FAILED(refused) ? refused : zoom_changed_.add(handler, token);
}

HRESULT Controller::remove_ZoomFactorChanged(EventRegistrationToken token) {
  zoom_changed_.remove(token);
  return S_OK;
}

HRESULT Controller::SetBoundsAndZoomFactor(RECT bounds, double zoom) {
  const HRESULT placed = put_Bounds(bounds);
  return FAILED(placed) ? placed : put_ZoomFactor(zoom);
}

HRESULT Controller::MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) {
  if (const HRESULT refused = usable(); FAILED(refused))
    return refused;
  runtime().record("focus", focus_reason(reason));
  return S_OK;
}

HRESULT Controller::add_MoveFocusRequested(ICoreWebView2MoveFocusRequestedEventHandler* handler,
                                           EventRegistrationToken* token) {
  const HRESULT refused = usable();
  return FAILED(refused) ? refused : move_focus_requested_.add(handler, token);
}

HRESULT Controller::remove_MoveFocusRequested(EventRegistrationToken token) {
  move_focus_requested_.remove(token);
  return S_OK;
}

HRESULT Controller::add_GotFocus(ICoreWebView2FocusChangedEventHandler* handler,
                                 EventRegistrationToken* token) {
  const HRESULT refused = usable();
  return FAILED(refused) ? refused : got_focus_.add(handler, token);
}

HRESULT Controller::remove_GotFocus(EventRegistrationToken token) {
  got_focus_.remove(token);
  return S_OK;
}

HRESULT Controller::add_LostFocus(ICoreWebView2FocusChangedEventHandler* handler,
                                  EventRegistrationToken* token) {
  const HRESULT refused = usable();
  return FAILED(refused) ? refused : lost_focus_.add(handler, token);
}

HRESULT Controller::remove_LostFocus(EventRegistrationToken token) {
  lost_focus_.remove(token);
  return S_OK;
}

HRESULT
Controller::add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* handler,
                                      EventRegistrationToken* token) {
  const HRESULT refused = usable();
  return FAILED(refused) ? refused : accelerator_key_pressed_.add(handler, token);
}

HRESULT Controller::remove_AcceleratorKeyPressed(EventRegistrationToken token) {
  accelerator_key_pressed_.remove(token);
  return S_OK;
}

HRESULT Controller::get_ParentWindow(HWND* parent) {
  return hand_out(parent_, parent);
}

HRESULT Controller::put_ParentWindow(HWND parent) {
  if (const HRESULT refused = usable(); FAILED(refused))
    return refused;
  parent_ = parent;
  runtime().record("parentWindow", reinterpret_cast<std::uintptr_t>(parent));
  return S_OK;
}

// Counted, so that a test sees that the program tells of every move.
HRESULT Controller::NotifyParentWindowPositionChanged() {
  if (const HRESULT refused = usable(); FAILED(refused))
    return refused;
  runtime().record("parentWindowMoved", ++parent_moves_);
  return S_OK;
}

// The documentation does not say what a second Close answers; the stand-in takes it as done.
HRESULT Controller::Close() {
  if (!runtime().ui().on_ui_thread())
    return RPC_E_WRONG_THREAD;
  if (closed_)
    return S_OK;
  runtime().link().send({{"op", "close"}});
  shut();
  return S_OK;
}

HRESULT Controller::get_CoreWebView2(ICoreWebView2** view) {
  if (const HRESULT refused = usable(); FAILED(refused))
    return refused;
  return hand_out(view_, view);
}

HRESULT Controller::get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* colour) {
  return hand_out(background_, colour);
}

HRESULT Controller::put_DefaultBackgroundColor(COREWEBVIEW2_COLOR colour) {
  if (const HRESULT refused = usable(); FAILED(refused))
    return refused;
  background_ = colour;
  runtime().record("backgroundColor",
                   {{"a", colour.A}, {"r", colour.R}, {"g", colour.G}, {"b", colour.B}});
  return S_OK;
}

} // namespace standin
