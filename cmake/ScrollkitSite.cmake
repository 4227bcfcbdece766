# SPDX-License-Identifier: MIT
# The browser site in the installed pack (share/scrollkit/site), so that
# `scrollkit page` works there: with -DSCROLLKIT_SITE=ON (which the Debian
# package's build sets) this build folder builds the browser project of
# web/ as `./setup web` does, in site-build/ of this folder, from this
# build's asset compiler output and scrollkit, and installs its site.
option(SCROLLKIT_SITE "Build the browser site with Emscripten and install it" OFF)
if(NOT SCROLLKIT_SITE)
  return()
endif()
find_program(SCROLLKIT_EMCMAKE emcmake)
find_program(SCROLLKIT_NODE NAMES node nodejs)
if(NOT SCROLLKIT_EMCMAKE OR NOT SCROLLKIT_NODE)
  message(FATAL_ERROR "SCROLLKIT_SITE needs Emscripten (emcmake) and Node.js to build the "
                      "browser site: install the packages emscripten and nodejs, or configure "
                      "with -DSCROLLKIT_SITE=OFF")
endif()
# Debian's Emscripten runs its JavaScript tools with Node.js, which finds
# their modules (acorn) in Debian's folder of them, as ./setup web says.
set(SCROLLKIT_NODE_PATH /usr/share/nodejs CACHE PATH "Where Node.js finds Emscripten's modules")
set(SCROLLKIT_SITE_BUILD ${CMAKE_BINARY_DIR}/site-build)
set(with_node ${CMAKE_COMMAND} -E env NODE_PATH=${SCROLLKIT_NODE_PATH})
# Always run: the browser build's own Ninja knows what changed.
add_custom_target(
  browser_site ALL
  COMMAND ${with_node} ${SCROLLKIT_EMCMAKE} ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR}/web -B
          ${SCROLLKIT_SITE_BUILD} -G Ninja -DSCROLLKIT_NATIVE_BUILD=${CMAKE_BINARY_DIR}
          -DSCROLLKIT_WERROR=${SCROLLKIT_WERROR}
  COMMAND ${with_node} ${CMAKE_COMMAND} --build ${SCROLLKIT_SITE_BUILD}
  COMMENT "the browser site in ${SCROLLKIT_SITE_BUILD}/site"
  VERBATIM)
# What the browser build takes from this one.
add_dependencies(browser_site pack_data scrollkit character_font_data linked_image pingpong_image)
install(DIRECTORY ${SCROLLKIT_SITE_BUILD}/site/ DESTINATION ${CMAKE_INSTALL_DATADIR}/scrollkit/site)
