# The header-only libraries the program's libraries use (nlohmann-json, CLI11), for the browser
# build: each found as the desktop finds it, its headers copied into the build, and a package of
# that name made to point there. The system's own include folder must stay out of a WebAssembly
# build, whose C library is emscripten's.

function(hux_host_header_package package target header_dir)
  set(config_dir ${CMAKE_BINARY_DIR}/host-packages/${package})
  set(copy ${CMAKE_BINARY_DIR}/host-headers/${package})
  find_path(hux_${package}_include ${header_dir} PATHS /usr/include /usr/local/include
    NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
  if(NOT hux_${package}_include)
    message(FATAL_ERROR "the browser build needs the headers of ${package} (${header_dir})")
  endif()
  file(COPY ${hux_${package}_include}/${header_dir} DESTINATION ${copy})
  file(WRITE ${config_dir}/${package}Config.cmake
    "if(NOT TARGET ${target})\n"
    "  add_library(${target} INTERFACE IMPORTED)\n"
    "  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${copy})\n"
    "endif()\n")
  set(${package}_DIR ${config_dir} CACHE PATH "The browser build's copy of ${package}" FORCE)
endfunction()

hux_host_header_package(nlohmann_json nlohmann_json::nlohmann_json nlohmann)
hux_host_header_package(CLI11 CLI11::CLI11 CLI)
