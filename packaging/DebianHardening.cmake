# The hardening flags Debian builds its packages with (dpkg-buildflags, all of
# its hardening features): stack protector, fortified C library calls, format
# checks, read-only relocations bound at start. On for optimised builds on a
# system that has dpkg-buildflags; glibc's fortified calls need optimisation
# and warn without it, which a Debug build with warnings as errors refuses.
if(WIN32 OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()
find_program(DPKG_BUILDFLAGS_EXECUTABLE dpkg-buildflags)
if(DPKG_BUILDFLAGS_EXECUTABLE AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  set(hardening_default ON)
else()
  set(hardening_default OFF)
endif()
option(ORBANTA_DEBIAN_HARDENING "Build with the hardening flags of dpkg-buildflags" ${hardening_default})
if(NOT ORBANTA_DEBIAN_HARDENING)
  return()
endif()
if(NOT DPKG_BUILDFLAGS_EXECUTABLE)
  message(FATAL_ERROR "ORBANTA_DEBIAN_HARDENING needs dpkg-buildflags (Debian's dpkg-dev)")
endif()

function(orbanta_buildflags variable out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${DPKG_BUILDFLAGS_EXECUTABLE} --get ${variable}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  # The build type chooses optimisation and debug information.
  list(FILTER flags EXCLUDE REGEX "^-(g|O[0-9s]?)$")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

orbanta_buildflags(CPPFLAGS cppflags)
orbanta_buildflags(CXXFLAGS cxxflags)
orbanta_buildflags(LDFLAGS ldflags)
add_compile_options(${cppflags} ${cxxflags})
add_link_options(${ldflags})
message(STATUS "Hardening flags of dpkg-buildflags: ${cppflags} ${cxxflags} ${ldflags}")
