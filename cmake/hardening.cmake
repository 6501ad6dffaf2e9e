# The programs parse workbooks from strangers: they are built with Debian's
# hardening flags (dpkg-buildflags with hardening=+all: stack protector,
# _FORTIFY_SOURCE=2, full RELRO with -z now, PIE), as the package ships them.
# Only the hardening flags are taken; optimisation and debug information stay
# the build type's (the package strips the programs, so no path of the build
# tree travels with them). Fuzzing builds (sanitizers) and
# machines without dpkg-buildflags go without.
option(NUPERA_HARDENING "Build with the hardening flags of dpkg-buildflags" ON)
find_program(NUPERA_DPKG_BUILDFLAGS dpkg-buildflags)
if(NUPERA_HARDENING AND NUPERA_DPKG_BUILDFLAGS AND NOT NUPERA_BUILD_FUZZERS)
  function(nupera_buildflags variable output)
    execute_process(
      COMMAND "${CMAKE_COMMAND}" -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              "${NUPERA_DPKG_BUILDFLAGS}" --get ${variable}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    set(${output} ${flags} PARENT_SCOPE)
  endfunction()

  nupera_buildflags(CXXFLAGS cxx_flags)
  nupera_buildflags(CPPFLAGS cpp_flags)
  nupera_buildflags(LDFLAGS linker_flags)
  set(compile_flags)
  foreach(flag IN LISTS cxx_flags cpp_flags)
    if(flag MATCHES "^-f(stack-protector|stack-clash-protection|cf-protection)" OR flag MATCHES "^-Wformat"
       OR flag MATCHES "^-Werror=format-security$" OR flag MATCHES "^-D_FORTIFY_SOURCE=")
      list(APPEND compile_flags "${flag}")
    endif()
  endforeach()
  # _FORTIFY_SOURCE needs the optimiser; a debug build would only warn.
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    list(FILTER compile_flags EXCLUDE REGEX "^-D_FORTIFY_SOURCE=")
  endif()
  add_compile_options(${compile_flags})
  add_link_options(${linker_flags})
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported()
endif()
