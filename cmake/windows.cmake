# The Windows back end, as far as it can be built here. The window and web view need the WebView2
# SDK, and the transfer, the legacy reader's SQLite part, the asset table and the updater need
# libcurl, SQLite, Brotli and libsodium, none of which has a Windows build to link against. What
# remains builds with mingw-w64 and runs its tests under wine (scripts/test-windows):
#   the environment and path helpers, the playback launcher, the legacy file's location, the
#   part-file operations, the user agent, and the executable with its resources.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Windows")
  message(FATAL_ERROR
          "MOVRA_WINDOWS_BACKEND builds for Windows: configure with "
          "--toolchain ${PROJECT_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake")
endif()
enable_language(RC)

# Programs side by side, so that the tests find the executable and the stand-in player.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
file(READ "${PROJECT_SOURCE_DIR}/config/app.json" MOVRA_APP_JSON)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${PROJECT_SOURCE_DIR}/config/app.json")

add_subdirectory(src/lib/platform)
add_subdirectory(src/lib/playback)
add_subdirectory(src/lib/legacy_data)
add_subdirectory(src/download/windows)
add_subdirectory(windows)

include(CTest)
if(BUILD_TESTING)
  add_subdirectory(tests/windows)
endif()
