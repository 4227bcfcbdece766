# SPDX-License-Identifier: MIT
# SCROLLKIT_DEB_BUILDFLAGS: compile and link with the flags Debian builds
# its packages with (dpkg-buildflags, every hardening feature on): stack
# protector, fortified calls, read-only relocations bound at start, PIE.
option(SCROLLKIT_DEB_BUILDFLAGS "Build with the flags of dpkg-buildflags (for the Debian package)" OFF)
if(SCROLLKIT_DEB_BUILDFLAGS)
  find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  foreach(kind CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${DPKG_BUILDFLAGS}
              --get ${kind}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE deb_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  string(APPEND CMAKE_C_FLAGS " ${deb_CPPFLAGS} ${deb_CFLAGS}")
  string(APPEND CMAKE_CXX_FLAGS " ${deb_CPPFLAGS} ${deb_CXXFLAGS}")
  string(APPEND CMAKE_EXE_LINKER_FLAGS " ${deb_LDFLAGS}")
  string(APPEND CMAKE_SHARED_LINKER_FLAGS " ${deb_LDFLAGS}")
  string(APPEND CMAKE_MODULE_LINKER_FLAGS " ${deb_LDFLAGS}")
endif()
