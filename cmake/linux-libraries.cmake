# The libraries of the Linux build, from the system. The Windows build defines the same targets from
# its cross-built prefix (cmake/windows-libraries.cmake).
find_package(PkgConfig REQUIRED)
find_package(nlohmann_json 3 REQUIRED)

pkg_check_modules(MOVRA_BROTLIDEC REQUIRED IMPORTED_TARGET GLOBAL libbrotlidec)
pkg_check_modules(MOVRA_SODIUM REQUIRED IMPORTED_TARGET GLOBAL libsodium)
add_library(Movra::brotlidec ALIAS PkgConfig::MOVRA_BROTLIDEC)
add_library(Movra::sodium ALIAS PkgConfig::MOVRA_SODIUM)

if(NOT MOVRA_HOST_TOOLS_ONLY)
  find_package(CURL 7.85 REQUIRED)
  find_package(SQLite3 REQUIRED)
endif()
