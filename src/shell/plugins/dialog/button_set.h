#pragma once

#include "shell/core/json.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace shell::dialog {

struct Button {
  std::string shown;
  std::string answer; // what the page gets when this button is pressed
};

// The buttons of a message dialog, in the order shown: the affirmative one last, as desktop
// dialogs place it.
struct ButtonSet {
  std::vector<Button> buttons;
  std::size_t default_button = 0; // the affirmative one, pressed by Return
  std::string cancel_answer;      // the answer when the dialog is closed without a button
};

// "Ok", "OkCancel", "YesNo", "YesNoCancel", {"OkCustom": label}, {"OkCancelCustom": [ok, cancel]}
// or {"YesNoCancelCustom": [yes, no, cancel]}; null means "Ok". Nothing for anything else.
std::optional<ButtonSet> parse_button_set(const Json& value);

// `pressed` is the index of the pressed button, nothing when the dialog was closed.
std::string answer_for(const ButtonSet& set, std::optional<std::size_t> pressed);

} // namespace shell::dialog
