#include "shell/plugins/dialog/dialog_plugin.h"

#include "shell/core/app_core.h"
#include "shell/plugins/args.h"
#include "shell/plugins/dialog/button_set.h"
#include "shell/plugins/dialog/file_dialog_options.h"

namespace shell {

namespace {

std::optional<MessageKind> parse_kind(const Json& value) {
  if (value.is_null() || value == "info")
    return MessageKind::info;
  if (value == "warning")
    return MessageKind::warning;
  if (value == "error")
    return MessageKind::error;
  return std::nullopt;
}

Desktop& desktop_of(const Invoke& invoke) {
  return invoke.app.core().backend().desktop();
}

} // namespace

bool DialogPlugin::handle(Invoke& invoke) {
  if (invoke.command == "message")
    message(invoke);
  else if (invoke.command == "open")
    choose(invoke, false);
  else if (invoke.command == "save")
    choose(invoke, true);
  else
    return false;
  return true;
}

void DialogPlugin::message(Invoke& invoke) {
  const std::string* text = string_arg(invoke.args, "message");
  const auto buttons = dialog::parse_button_set(invoke.args.value("buttons", Json()));
  const auto kind = parse_kind(invoke.args.value("kind", Json()));
  if (!text || !buttons || !kind) {
    invoke.responder.reject(invalid_args(
        invoke.command, "a text as `message`, a known button set as `buttons` and kind"));
    return;
  }
  MessageDialog dialog;
  dialog.window_label = invoke.caller.window_label;
  if (const std::string* title = string_arg(invoke.args, "title"))
    dialog.title = *title;
  dialog.message = *text;
  dialog.kind = *kind;
  for (const auto& button : buttons->buttons)
    dialog.buttons.push_back(button.shown);
  dialog.default_button = buttons->default_button;
  desktop_of(invoke).show_message(std::move(dialog),
                                  [set = *buttons, responder = invoke.responder](auto pressed) {
                                    responder.resolve(dialog::answer_for(set, pressed));
                                  });
}

void DialogPlugin::choose(Invoke& invoke, bool save) {
  auto dialog = dialog::parse_file_dialog(invoke.args.value("options", Json()), save);
  if (!dialog) {
    invoke.responder.reject(invalid_args(invoke.command, "dialog options of the right types"));
    return;
  }
  dialog->window_label = invoke.caller.window_label;
  const bool multiple = dialog->multiple;
  desktop_of(invoke).choose_files(std::move(*dialog),
                                  [multiple, responder = invoke.responder](auto paths) {
                                    responder.resolve(dialog::file_dialog_answer(paths, multiple));
                                  });
}

} // namespace shell
