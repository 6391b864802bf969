# Optional instrumented builds.
#
# MOVRA_SANITIZE=ON builds everything with AddressSanitizer and UndefinedBehaviorSanitizer; any
# undefined behaviour ends the process, so a test that hits it fails.
# MOVRA_FUZZ=ON (clang only) builds the fuzz targets under tests/fuzz.
option(MOVRA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(MOVRA_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

set(MOVRA_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer
                          -fno-sanitize-recover=undefined)

if(MOVRA_SANITIZE)
  add_compile_options(${MOVRA_SANITIZER_FLAGS})
  add_link_options(${MOVRA_SANITIZER_FLAGS})
endif()

if(MOVRA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "MOVRA_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++)")
  endif()
  # The libraries under test get coverage feedback and the sanitizers; only the fuzz targets link
  # libFuzzer's main (see tests/fuzz/CMakeLists.txt).
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
