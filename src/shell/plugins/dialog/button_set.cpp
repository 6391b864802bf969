#include "shell/plugins/dialog/button_set.h"

namespace shell::dialog {

namespace {

// Labels in the page's order: affirmative first, then the negative, then cancel.
ButtonSet from_labels(const std::vector<Button>& in_page_order) {
  ButtonSet set;
  set.buttons.assign(in_page_order.rbegin(), in_page_order.rend());
  set.default_button = set.buttons.size() - 1;
  set.cancel_answer = in_page_order.back().answer;
  return set;
}

Button standard(const char* answer, const char* shown) {
  return {shown, answer};
}

Button custom(const std::string& label) {
  return {label, label};
}

std::optional<ButtonSet> named_set(const std::string& name) {
  if (name == "Ok")
    return from_labels({standard("Ok", "OK")});
  if (name == "OkCancel")
    return from_labels({standard("Ok", "OK"), standard("Cancel", "Cancel")});
  if (name == "YesNo")
    return from_labels({standard("Yes", "Yes"), standard("No", "No")});
  if (name == "YesNoCancel")
    return from_labels(
        {standard("Yes", "Yes"), standard("No", "No"), standard("Cancel", "Cancel")});
  return std::nullopt;
}

std::optional<std::vector<Button>> custom_labels(const Json& value, std::size_t count) {
  if (value.is_string() && count == 1)
    return std::vector<Button>{custom(value.get<std::string>())};
  if (!value.is_array() || value.size() != count)
    return std::nullopt;
  std::vector<Button> buttons;
  for (const auto& label : value) {
    if (!label.is_string())
      return std::nullopt;
    buttons.push_back(custom(label.get<std::string>()));
  }
  return buttons;
}

std::optional<ButtonSet> custom_set(const Json& value) {
  if (value.size() != 1)
    return std::nullopt;
  const std::string& name = value.begin().key();
  const Json& labels = value.begin().value();
  const std::size_t count = name == "OkCustom"            ? 1
                            : name == "OkCancelCustom"    ? 2
                            : name == "YesNoCancelCustom" ? 3
                                                          : 0;
  if (count == 0)
    return std::nullopt;
  const auto buttons = custom_labels(labels, count);
  return buttons ? std::optional(from_labels(*buttons)) : std::nullopt;
}

} // namespace

std::optional<ButtonSet> parse_button_set(const Json& value) {
  if (value.is_null())
    return named_set("Ok");
  if (value.is_string())
    return named_set(value.get<std::string>());
  if (value.is_object())
    return custom_set(value);
  return std::nullopt;
}

std::string answer_for(const ButtonSet& set, std::optional<std::size_t> pressed) {
  if (pressed && *pressed < set.buttons.size())
    return set.buttons[*pressed].answer;
  return set.cancel_answer;
}

} // namespace shell::dialog
