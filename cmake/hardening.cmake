# The hardening a distribution builds its packages with, in every optimised build: checked
# buffer functions, stack canaries, a position-independent program, relocations made
# read-only before the program runs, stack-clash probes and control-flow protection. Sanitizer, fuzzing and browser builds bring their own
# instrumentation and leave these out.
option(HUX_HARDENING "Build optimised programs with the usual hardening flags" ON)

if(HUX_HARDENING AND NOT HUX_SANITIZE AND NOT HUX_FUZZ AND NOT EMSCRIPTEN)
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  # _FORTIFY_SOURCE needs the optimiser; a Debug build would only warn about it. A build type
  # of one's own (Debian's None) optimises when its flags say so, as dpkg-buildflags' -O2 does.
  set(hux_flags_optimise 0)
  if(CMAKE_CXX_FLAGS MATCHES "(^| )-O([1-9sz]|fast)")
    set(hux_flags_optimise 1)
  endif()
  set(hux_optimised "$<OR:$<CONFIG:Release,RelWithDebInfo,MinSizeRel>,$<AND:$<NOT:$<CONFIG:Debug>>,${hux_flags_optimise}>>")
  add_compile_options(
    "$<${hux_optimised}:-U_FORTIFY_SOURCE>"
    "$<${hux_optimised}:-D_FORTIFY_SOURCE=2>"
    "$<${hux_optimised}:-fstack-protector-strong>")
  # What Debian's own packages add besides, where the compiler knows them for the target.
  include(CheckCXXCompilerFlag)
  foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "HUX_HAS${flag}" known)
    check_cxx_compiler_flag(${flag} ${known})
    if(${known})
      add_compile_options("$<${hux_optimised}:${flag}>")
    endif()
  endforeach()
  add_link_options("$<${hux_optimised}:LINKER:-z,relro,-z,now>")
endif()
