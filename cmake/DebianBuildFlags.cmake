# Debian's hardening build flags (dpkg-buildflags: fortified functions, stack
# protector, format checks, read-only relocations, immediate binding), the
# flags every Debian package is built with, so that lintian passes the .deb.
# On by default for release builds without sanitizers (the package is made
# from those); tools/package.sh turns it on explicitly. The optimisation and
# debug-information flags of dpkg-buildflags are left to the build type.

set(_costume_deb_flags_default OFF)
if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$" AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize"
   AND NOT COSTUME_BUILD_FUZZ AND NOT WIN32)
  set(_costume_deb_flags_default ON)
endif()
option(COSTUME_DEB_BUILDFLAGS "Build with the hardening flags of dpkg-buildflags" ${_costume_deb_flags_default})

if(COSTUME_DEB_BUILDFLAGS)
  find_program(DPKG_BUILDFLAGS dpkg-buildflags)
  if(NOT DPKG_BUILDFLAGS)
    message(FATAL_ERROR "COSTUME_DEB_BUILDFLAGS needs dpkg-buildflags (Debian package dpkg-dev)")
  endif()
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE _flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(_flags UNIX_COMMAND "${_flags}")
    # -O2 and -g belong to the build type; the prefix map only rewrites paths in debug information.
    list(FILTER _flags EXCLUDE REGEX "^(-O[0-9s]?|-g[0-9]?|-ffile-prefix-map=.*)$")
    set(COSTUME_DEB_${kind} ${_flags})
  endforeach()
  add_compile_options(${COSTUME_DEB_CPPFLAGS} ${COSTUME_DEB_CXXFLAGS})
  add_link_options(${COSTUME_DEB_LDFLAGS})
  message(STATUS "Debian build flags: ${COSTUME_DEB_CPPFLAGS} ${COSTUME_DEB_CXXFLAGS} ${COSTUME_DEB_LDFLAGS}")
endif()
