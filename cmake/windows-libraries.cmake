# The Windows program's libraries, cross-built by scripts/windows-libraries from Debian's source
# packages into a prefix of static libraries. A prefix without versions.txt is built here, at
# configure time, so that a fresh build folder needs no step of its own.
include_guard(GLOBAL)
set(MOVRA_WINDOWS_PREFIX "${CMAKE_BINARY_DIR}/windows-libraries"
    CACHE PATH "Prefix of the cross-built Windows libraries (made when it lacks versions.txt)")

if(NOT EXISTS "${MOVRA_WINDOWS_PREFIX}/versions.txt")
  message(STATUS "Building the Windows libraries into ${MOVRA_WINDOWS_PREFIX}")
  execute_process(COMMAND "${PROJECT_SOURCE_DIR}/scripts/windows-libraries"
                          "${MOVRA_WINDOWS_PREFIX}"
                  RESULT_VARIABLE _movra_libraries_result)
  if(NOT _movra_libraries_result EQUAL 0)
    message(FATAL_ERROR
            "scripts/windows-libraries could not build the Windows libraries into "
            "${MOVRA_WINDOWS_PREFIX} (${_movra_libraries_result}); its messages above name "
            "the failing step and its log.")
  endif()
endif()

# movra_windows_library(TARGET FILE [DEFINES ...] [LINKS ...])
function(movra_windows_library target file)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "DEFINES;LINKS")
  set(library "${MOVRA_WINDOWS_PREFIX}/lib/${file}")
  if(NOT EXISTS "${library}")
    message(FATAL_ERROR "${library} is missing: remove ${MOVRA_WINDOWS_PREFIX} to rebuild it")
  endif()
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION "${library}"
    INTERFACE_INCLUDE_DIRECTORIES "${MOVRA_WINDOWS_PREFIX}/include"
    INTERFACE_COMPILE_DEFINITIONS "${arg_DEFINES}"
    INTERFACE_LINK_LIBRARIES "${arg_LINKS}")
endfunction()

# Schannel needs crypt32 for certificates, curl bcrypt for random numbers and advapi32 for the
# CryptoAPI hashes of its authentication schemes; libsodium takes its random bytes from advapi32.
movra_windows_library(CURL::libcurl libcurl.a
                      DEFINES CURL_STATICLIB LINKS ws2_32 bcrypt advapi32 crypt32)
movra_windows_library(SQLite::SQLite3 libsqlite3.a)
movra_windows_library(Movra::brotlicommon libbrotlicommon.a)
movra_windows_library(Movra::brotlidec libbrotlidec.a LINKS Movra::brotlicommon)
movra_windows_library(Movra::sodium libsodium.a DEFINES SODIUM_STATIC LINKS advapi32)

# Linked into the program, the libraries' licence texts go with it (the installer ships them).
file(GLOB MOVRA_WINDOWS_LIBRARY_LICENSES "${MOVRA_WINDOWS_PREFIX}/share/licenses/*.txt")
