# The Windows build, cross-compiled with mingw-w64 (--toolchain cmake/mingw-w64-x86_64.cmake) from
# the same sources as the Linux one. Its libraries come from a prefix cross-built from Debian's
# source packages; the tools that run during the build are built for the build machine
# (tools/host_tools.cmake).
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Windows")
  message(FATAL_ERROR "The Windows build needs the mingw-w64 toolchain: configure with "
                      "--toolchain ${PROJECT_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake")
endif()
enable_language(RC)

# Keeps <windows.h> from defining min and max as macros and from pulling in what nobody here uses.
add_compile_definitions(NOMINMAX WIN32_LEAN_AND_MEAN)
# Programs side by side, so that the tests find the executable and their stand-ins.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")

include(${CMAKE_CURRENT_LIST_DIR}/windows-libraries.cmake)

# nlohmann-json is header-only and the same for every system: the build machine's copy serves,
# from a folder that holds nothing else, so no other host header can shadow mingw's own.
find_path(MOVRA_NLOHMANN_JSON_INCLUDE nlohmann/json.hpp NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(_json_include "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${_json_include}")
file(CREATE_LINK "${MOVRA_NLOHMANN_JSON_INCLUDE}/nlohmann" "${_json_include}/nlohmann" SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${_json_include}")
