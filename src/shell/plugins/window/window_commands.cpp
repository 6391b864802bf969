#include "shell/plugins/window/window_commands.h"

#include "shell/core/app_core.h"
#include "shell/plugins/args.h"

#include <map>

namespace shell {

namespace {

using Query = Json (*)(const WindowState&);

Json size(Size value) {
  return {{"width", value.width}, {"height", value.height}};
}

Json position(Position value) {
  return {{"x", value.x}, {"y", value.y}};
}

const std::map<std::string, Query, std::less<>>& queries() {
  static const std::map<std::string, Query, std::less<>> table = {
      {"title", [](const WindowState& s) { return Json(s.title); }},
      {"inner_size", [](const WindowState& s) { return size(s.inner_size); }},
      {"outer_size", [](const WindowState& s) { return size(s.outer_size); }},
      {"inner_position", [](const WindowState& s) { return position(s.inner_position); }},
      {"outer_position", [](const WindowState& s) { return position(s.outer_position); }},
      {"scale_factor", [](const WindowState& s) { return Json(s.scale_factor); }},
      {"is_maximized", [](const WindowState& s) { return Json(s.maximized); }},
      {"is_minimized", [](const WindowState& s) { return Json(s.minimized); }},
      {"is_fullscreen", [](const WindowState& s) { return Json(s.fullscreen); }},
      {"is_focused", [](const WindowState& s) { return Json(s.focused); }},
      {"is_visible", [](const WindowState& s) { return Json(s.visible); }},
      {"is_resizable", [](const WindowState& s) { return Json(s.resizable); }},
      {"is_maximizable", [](const WindowState& s) { return Json(s.resizable); }},
      {"is_minimizable", [](const WindowState&) { return Json(true); }},
      {"is_decorated", [](const WindowState& s) { return Json(s.decorated); }},
      {"is_closable", [](const WindowState& s) { return Json(s.closable); }},
      {"is_enabled", [](const WindowState& s) { return Json(s.enabled); }},
      {"is_always_on_top", [](const WindowState& s) { return Json(s.always_on_top); }},
      {"theme",
       [](const WindowState& s) { return Json(s.theme == Theme::dark ? "dark" : "light"); }},
  };
  return table;
}

} // namespace

bool WindowCommands::handle(Invoke& invoke) {
  Desktop& desktop = invoke.app.core().backend().desktop();
  if (invoke.command == "get_all_windows") {
    invoke.responder.resolve(desktop.window_labels());
    return true;
  }
  const auto query = queries().find(invoke.command);
  if (query == queries().end())
    return false;
  // The page names the window it asks about; without a name it means its own.
  const std::string* named = string_arg(invoke.args, "label");
  const std::string& label = named ? *named : invoke.caller.window_label;
  if (const auto state = desktop.window_state(label))
    invoke.responder.resolve(query->second(*state));
  else
    invoke.responder.reject("window not found: " + label);
  return true;
}

} // namespace shell
