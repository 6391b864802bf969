#pragma once

#include "shell/core/desktop.h"
#include "shell/core/event_hub.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

class AppHandle;

// The platform seam: windows, web views and the main loop. Only platform code implements it.
class Backend {
public:
  virtual ~Backend() = default;

  // Asks the main loop to drain the main queue soon; callable from any thread.
  virtual void wake() = 0;

  // Creates the configured windows and runs the main loop; returns when the loop ends.
  virtual void run(AppHandle app) = 0;

  // Closes every window as the user closes the last one: the main loop ends, and with it the
  // process. On the main thread.
  virtual void quit() = 0;

  // Runs `script` in the page of the window labelled `window_label`, on the main thread.
  virtual void evaluate(std::string_view window_label, const std::string& script) = 0;

  // Calls a callback of a window's page, on the main thread: by default as a script. A platform
  // whose answers to page calls travel another way sends callbacks the same way, so that the
  // page gets both in the order in which they were sent.
  virtual void call_back(const PageCallback& callback) {
    evaluate(callback.window_label, callback_script(callback.handler, callback.message));
  }

  // Dialogs, the opener, notifications and window facts of this platform.
  virtual Desktop& desktop() = 0;
};

// The back end of this platform. `arguments` are the process's command-line arguments; the one
// it understands is "--automation", which lets a WebDriver drive the window.
std::unique_ptr<Backend> make_platform_backend(const std::vector<std::string>& arguments);

} // namespace shell
