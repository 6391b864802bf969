#pragma once

#include <string>

namespace shell::opener {

// Opens links that would leave the app (a "_blank" target, or any link while Ctrl or Shift is
// held) through the opener instead of the web view, for http, https, mailto and tel addresses.
// A click with another button, with Alt or Meta held, or one that the page itself cancelled, is
// left alone.
const std::string& link_click_script();

} // namespace shell::opener
