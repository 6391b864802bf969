#pragma once

// nlohmann/json as this program includes it. The library is all templates, so every file that
// parses or prints JSON would compile the same value class, parser and printer again. The
// declarations below say they are compiled once, in instantiated_json.cpp (library movra_json),
// which every file that includes this header links. A parser is compiled for each kind of input;
// these are the inputs the code parses: strings, string literals and streams.

#include <string>

#include <nlohmann/json.hpp>

// For one JSON type, written as a template-id: declares (prefix extern) or defines (no prefix)
// its instantiations.
#define MOVRA_JSON_INSTANTIATIONS(prefix, Json)                                                    \
  prefix template class Json;                                                                      \
  prefix template class nlohmann::detail::serializer<Json>;                                        \
  prefix template class nlohmann::detail::json_sax_dom_parser<Json>;                               \
  prefix template class nlohmann::detail::json_sax_dom_callback_parser<Json>;                      \
  MOVRA_JSON_PARSER(prefix, Json, nlohmann::detail::iterator_input_adapter<const char*>)           \
  MOVRA_JSON_PARSER(prefix, Json,                                                                  \
                    nlohmann::detail::iterator_input_adapter<std::string::const_iterator>)         \
  MOVRA_JSON_PARSER(prefix, Json, nlohmann::detail::input_stream_adapter)

#define MOVRA_JSON_PARSER(prefix, Json, Input)                                                     \
  prefix template class nlohmann::detail::lexer<Json, Input>;                                      \
  prefix template class nlohmann::detail::parser<Json, Input>;

MOVRA_JSON_INSTANTIATIONS(extern, nlohmann::basic_json<nlohmann::ordered_map>)
MOVRA_JSON_INSTANTIATIONS(extern, nlohmann::basic_json<>)
