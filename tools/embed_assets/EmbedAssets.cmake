# movra_embed_assets(<target> DIST_DIR <dir> DEPENDS <files or targets...> SYMBOL <name>)
#
# Compiles every file below DIST_DIR into a static library <target> that defines
# `const shell::EmbeddedAssets& <name>()`. The table is regenerated when a DEPENDS entry or the
# embed_assets tool changes; list the dist files themselves (or a file the producing step writes
# last) because a bare custom-target dependency only orders the build and never triggers it.
function(movra_embed_assets target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DIST_DIR;SYMBOL" "DEPENDS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "movra_embed_assets: unexpected arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_DIST_DIR OR NOT arg_SYMBOL)
    message(FATAL_ERROR "movra_embed_assets(${target}) needs DIST_DIR and SYMBOL")
  endif()
  cmake_path(ABSOLUTE_PATH arg_DIST_DIR BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
             NORMALIZE OUTPUT_VARIABLE dist_dir)
  set(generated "${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp")
  add_custom_command(
    OUTPUT "${generated}"
    COMMAND embed_assets "${dist_dir}" "${generated}" "${arg_SYMBOL}"
    DEPENDS embed_assets ${arg_DEPENDS}
    COMMENT "Embedding ${dist_dir} as ${arg_SYMBOL}()"
    VERBATIM
  )
  add_library(${target} STATIC "${generated}")
  target_link_libraries(${target} PUBLIC movra_shell_assets)
endfunction()
