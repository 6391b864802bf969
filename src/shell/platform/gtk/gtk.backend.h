#pragma once

#include "shell/core/app_handle.h"
#include "shell/core/backend.h"
#include "shell/platform/gtk/gtk.desktop.h"
#include "shell/platform/gtk/gtk.window.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>

namespace shell::gtk {

class GtkBackend : public Backend {
public:
  explicit GtkBackend(bool automation) : automation_(automation) {}

  void wake() override;
  void run(AppHandle app) override;
  void quit() override;
  void evaluate(std::string_view window_label, const std::string& script) override;
  Desktop& desktop() override { return desktop_; }

private:
  bool automation_;
  std::atomic<AppCore*> core_{nullptr};
  WindowMap windows_;
  GtkDesktop desktop_{windows_};
};

} // namespace shell::gtk
