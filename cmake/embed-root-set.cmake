# Run at build time: writes the root certificates named in LIST_FILE (one PEM file a line) into
# OUTPUT as the text that builtin_root_set() returns.
# file(STRINGS) would cut the names at their first byte outside ASCII.
file(READ "${LIST_FILE}" _list)
string(STRIP "${_list}" _list)
string(REPLACE "\n" ";" _files "${_list}")
set(_pem "")
foreach(_file IN LISTS _files)
  file(READ "${_file}" _text)
  if(NOT _text MATCHES "-----BEGIN CERTIFICATE-----")
    message(FATAL_ERROR "${_file} holds no PEM certificate")
  endif()
  string(APPEND _pem "${_text}")
  if(NOT _text MATCHES "\n$")
    string(APPEND _pem "\n")
  endif()
endforeach()
file(WRITE "${OUTPUT}.new"
  "// Generated from the root certificates the build was given; do not edit.\n"
  "#include \"shell/net/root_set.h\"\n\n"
  "namespace shell::net {\n\n"
  "std::string_view builtin_root_set() {\n"
  "  static constexpr char kRoots[] = R\"pem(${_pem})pem\";\n"
  "  return {kRoots, sizeof(kRoots) - 1};\n"
  "}\n\n"
  "} // namespace shell::net\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
