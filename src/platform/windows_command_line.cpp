#include "platform/windows_command_line.h"

namespace movra::platform {
namespace {

// Blanks and tabs separate arguments; line breaks and quotes are quoted so that nothing relies on
// a parser's leniency.
bool needs_quotes(std::string_view argument) {
  return argument.empty() || argument.find_first_of(" \t\n\v\"") != std::string_view::npos;
}

} // namespace

// Backslashes are literal unless a run of them ends at a quote: then each one is doubled, and one
// more escapes the quote. The closing quote counts as such a quote, so a trailing run doubles too.
std::string quote_windows_argument(std::string_view argument) {
  if (!needs_quotes(argument)) {
    return std::string{argument};
  }
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      quoted.append(backslashes * 2 + 1, '\\');
    } else {
      quoted.append(backslashes, '\\');
    }
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  quoted += '"';
  return quoted;
}

// The program name is read by other rules: everything up to the next quote, no escapes. A Windows
// path cannot hold a quote, so plain quotes always fit.
std::string windows_command_line(std::string_view program, std::string_view argument) {
  return "\"" + std::string{program} + "\" " + quote_windows_argument(argument);
}

} // namespace movra::platform
