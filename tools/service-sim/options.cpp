/*
 * Turns the command-line words into Options and provides the usage text. Flags without a value are
 * taken as they come. Every other word must be followed by its value, and a helper checks that
 * value and throws std::invalid_argument quoting the text. When an option appears twice, the later
 * one wins.
 */
#include "options.h"

#include "berlin_time.h"

#include <charconv>
#include <stdexcept>

namespace movra::sim {

namespace {

int port_number(std::string_view text) {
  int port = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  // from_chars takes a sign for int, so "-1" is parsed and then refused by the range check.
  // "8080x" fails the end check, and "70000" fails the range.
  if (error != std::errc{} || end != text.data() + text.size() || port < 0 || port > 65535)
    throw std::invalid_argument("--port needs a number from 0 to 65535, not \"" +
                                std::string(text) + "\"");
  return port;
}

std::chrono::sys_days day(std::string_view text) {
  const auto parsed = parse_day(text);
  if (!parsed)
    throw std::invalid_argument("--today needs a date as YYYY-MM-DD, not \"" + std::string(text) +
                                "\"");
  return *parsed;
}

// Only the shape that the addresses are built from: a scheme, a host and no path.
std::string origin(std::string_view text) {
  const std::size_t host = text.starts_with("http://")    ? 7
                           : text.starts_with("https://") ? 8
                                                          : text.size();
  if (host >= text.size() || text.find('/', host) != std::string_view::npos)
    throw std::invalid_argument("--public-origin needs an origin such as https://localhost:8443, "
                                "not \"" +
                                std::string(text) + "\"");
  return std::string(text);
}

} // namespace

Options parse_options(std::span<const std::string_view> arguments) {
  Options options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view name = arguments[i];
    if (name == "--help" || name == "-h") {
      options.help = true;
      continue;
    }
    if (name == "--odd-records") {
      options.spelling = RecordSpelling::odd;
      continue;
    }
    // A valued option given as the last word and an unknown word at the end both reach this point.
    if (i + 1 == arguments.size())
      throw std::invalid_argument("unknown argument or missing value: " + std::string(name));
    // The next word is taken as the value whatever it looks like, so "--api-key --help" sets the
    // key to "--help".
    const std::string_view value = arguments[++i];
    if (name == "--port")
      options.port = port_number(value);
    else if (name == "--public-origin")
      options.public_origin = origin(value);
    else if (name == "--api-key")
      options.api_key = value;
    else if (name == "--today")
      options.today = day(value);
    else
      throw std::invalid_argument("unknown argument: " + std::string(name));
  }
  return options;
}

std::string usage() {
  return "usage: movra-service-sim [--port N] [--public-origin URL] [--api-key KEY] "
         "[--today YYYY-MM-DD] [--odd-records]\n"
         "  --port N         listen on 127.0.0.1:N; 0 (the default) picks a free port\n"
         "  --public-origin URL\n"
         "                   name this origin in the addresses of recordings and pictures, for a\n"
         "                   front such as a TLS server that passes the requests on\n"
         "  --api-key KEY    the X-Api-Key that requests must carry "
         "(default MovraDownloaderClientKey)\n"
         "  --today DATE     lay the data set out around this day (default: today)\n"
         "  --odd-records    write some numbers of the records as text and some flags as 1 or\n"
         "                   \"false\", and leave some files without a quality\n"
         "The first line on stdout names the origin: \"listening on http://127.0.0.1:PORT\",\n"
         "the second the demo account.\n";
}

} // namespace movra::sim
