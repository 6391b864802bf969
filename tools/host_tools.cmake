# Builds embed_assets and resolve_capability for the build machine, in a folder of this build that
# is configured once and afterwards only brought up to date, and imports them under their own
# names, so that the custom commands that call them read the same in both builds. They run for
# moments, so they are compiled without optimisation, in half the time.
include(ExternalProject)

set(_host_dir "${CMAKE_BINARY_DIR}/host-tools")
set(_host_tools embed_assets resolve_capability)
set(_host_programs)
foreach(tool IN LISTS _host_tools)
  list(APPEND _host_programs "${_host_dir}/tools/${tool}/${tool}")
endforeach()

ExternalProject_Add(movra_host_tools
  SOURCE_DIR "${PROJECT_SOURCE_DIR}"
  BINARY_DIR "${_host_dir}"
  CMAKE_GENERATOR "${CMAKE_GENERATOR}"
  CMAKE_ARGS -DMOVRA_HOST_TOOLS_ONLY=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0
  BUILD_COMMAND ${CMAKE_COMMAND} --build "${_host_dir}" --target ${_host_tools}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${_host_programs}
  USES_TERMINAL_BUILD ON
)

foreach(tool IN LISTS _host_tools)
  add_executable(${tool} IMPORTED GLOBAL)
  set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION "${_host_dir}/tools/${tool}/${tool}")
endforeach()
