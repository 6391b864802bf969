/*
 * Reads typed arguments of a command invocation. When a key is missing or holds the wrong kind of
 * value, the reader rejects the invocation through its responder with a descriptive message and
 * returns nullopt, so callers only have to stop on nullopt. `find` does the presence check shared
 * by every reader, and `describe` renders the offending value.
 */
#include "lib/command_args.h"

namespace movra {

namespace {

// Signed and unsigned integers read alike. dump already quotes strings, so only the other scalars
// get backticks. Any other kind, objects included, is reported as a map.
std::string describe(const shell::Json& value) {
  switch (value.type()) {
  case shell::Json::value_t::null:
    return "null";
  case shell::Json::value_t::boolean:
    return "boolean `" + value.dump() + "`";
  case shell::Json::value_t::number_integer:
    return "integer `" + value.dump() + "`";
  case shell::Json::value_t::number_unsigned:
    return "integer `" + value.dump() + "`";
  case shell::Json::value_t::number_float:
    return "floating point `" + value.dump() + "`";
  case shell::Json::value_t::string:
    return "string " + value.dump();
  case shell::Json::value_t::array:
    return "sequence";
  default:
    return "map";
  }
}

void reject(const shell::Invoke& invoke, std::string_view key, const std::string& detail) {
  invoke.responder.reject("invalid args `" + std::string(key) + "` for command `" + invoke.command +
                          "`: " + detail);
}

const shell::Json* find(const shell::Invoke& invoke, std::string_view key) {
  const auto found = invoke.args.find(key);
  if (found == invoke.args.end()) {
    reject(invoke, key, "command " + invoke.command + " missing required key " + std::string(key));
    return nullptr;
  }
  return &*found;
}

} // namespace

std::optional<std::uint64_t> read_id(const shell::Invoke& invoke, std::string_view key) {
  const shell::Json* value = find(invoke, key);
  if (!value)
    return std::nullopt;
  if (value->is_number_unsigned())
    return value->get<std::uint64_t>();
  // A negative integer has the right kind but a wrong value. For example, -1 gives "invalid value:
  // integer `-1`, expected u64". Floats and other kinds count as a wrong type.
  const bool wrong_value = value->is_number_integer();
  reject(invoke, key,
         std::string(wrong_value ? "invalid value: " : "invalid type: ") + describe(*value) +
             ", expected u64");
  return std::nullopt;
}

std::optional<std::string> read_string(const shell::Invoke& invoke, std::string_view key) {
  const shell::Json* value = find(invoke, key);
  if (!value)
    return std::nullopt;
  if (value->is_string())
    return value->get<std::string>();
  reject(invoke, key, "invalid type: " + describe(*value) + ", expected a string");
  return std::nullopt;
}

std::optional<std::string> read_path(const shell::Invoke& invoke, std::string_view key) {
  auto path = read_string(invoke, key);
  // A path holding a NUL byte is refused, even though it is a valid JSON string.
  if (path && path->find('\0') != std::string::npos) {
    reject(invoke, key, "invalid value: a path with a NUL character");
    return std::nullopt;
  }
  return path;
}

} // namespace movra
