# SPDX-License-Identifier: MIT
# The warnings every part of the tree is compiled with (the pack, the fuzz
# targets, the browser build), for the targets of the folder that includes
# this module and of the folders below it. Warnings are always on; ./setup
# test and CI turn them into errors with SCROLLKIT_WERROR. A user's build
# with another compiler or build type is not stopped by a new warning.
option(SCROLLKIT_WERROR "Treat compiler warnings as errors" OFF)
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion)
if(SCROLLKIT_WERROR)
  add_compile_options(-Werror)
endif()
