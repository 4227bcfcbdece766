# SPDX-License-Identifier: MIT
# The Debian package of the pack: `cpack -G DEB` in a build folder. Its
# dependencies come from dpkg-shlibdeps; the binaries are stripped. Build
# it from a folder configured with -DCMAKE_INSTALL_PREFIX=/usr and
# -DSCROLLKIT_DEB_BUILDFLAGS=ON (the distribution's hardening flags).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME scrollkit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the scrollkit developers")
set(CPACK_PACKAGE_CONTACT "scrollkit developers <scrollkit@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "VGA-era text scrollers, their fonts and a font editor
Nine text-scroller demos, a static text screen and a font editor, first
made for DOS on a VGA card (320 x 200, 256 colours), on a small virtual PC
of their own: a crisp 4:3 window for people and a headless, byte-exact
host for tests and recordings.
.
The scrollkit command plays the demo tour in one window, runs single
programs, and records screenshots, GIFs and MP4 or WebM videos. A show
file puts your own text and font into any of the effects; scrollkit page
makes a show into a web page of one file, from the browser site the
package carries. The font and palette tools list, draw, decompile,
compile, import and export fonts (BMFont, PNG sheets) and convert
palettes.")
# Completion of the commands, programs and files in bash.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS bash-completion)
if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  message(STATUS "Debian package: configure with -DCMAKE_INSTALL_PREFIX=/usr to make one")
endif()
include(CPack)
