# SPDX-License-Identifier: MIT
# scrollkit_program(NAME SOURCES src... [LIBS lib...]
#                   KIND demo|text|editor [FONT FONTnnn] DESCRIPTION "..." [SHOW])
# One program of the pack, stated once. Besides its executable (started by
# the virtual PC's main, which picks the host and then calls the program's
# RunProgram()) the statement enters it in the pack's roster, in the order
# of the statements: `scrollkit run` and `play`, the tour's menu, the site,
# the bash completion and the benchmarks all read the roster
# (ScrollkitRoster.cmake).
#   KIND         demo: runs until a key waits (the tour plays it, `play
#                --loop` too); text: a screen that reads its key (the tour
#                plays it); editor: a tool the tour leaves out
#   FONT         the font it loads from its folder (FONTnnn.GLY with
#                FONTnnn.PAL); none for a program that carries its own or
#                is given one
#   DESCRIPTION  its line in the tour's menu and on the site; `code` is
#                written between backquotes
#   SHOW         a show file can run it with another text and font
# In the browser build (web/, Emscripten) the program is a JavaScript module
# with its wasm inside, programs/NAME.js of that build, which the site puts
# into its page.
include(ScrollkitRoster)

function(scrollkit_program name)
  cmake_parse_arguments(ARG "SHOW" "KIND;FONT;DESCRIPTION" "SOURCES;LIBS" ${ARGN})
  scrollkit_roster_add(${name} KIND "${ARG_KIND}" FONT "${ARG_FONT}"
                       DESCRIPTION "${ARG_DESCRIPTION}" SHOW ${ARG_SHOW}
                       UNPARSED ${ARG_UNPARSED_ARGUMENTS} SOURCES ${ARG_SOURCES})
  add_executable(${name} ${ARG_SOURCES})
  if(EMSCRIPTEN)
    target_link_libraries(${name} PRIVATE vpc_main_web ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES SUFFIX ".js"
                                             RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/programs)
    target_link_options(${name} PRIVATE
      -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
      -sMODULARIZE=1 -sEXPORT_NAME=createScrollkitProgram
      -sSINGLE_FILE=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1
      -sFORCE_FILESYSTEM=1 -sEXPORTED_RUNTIME_METHODS=FS,addRunDependency,removeRunDependency
      -sENVIRONMENT=web)
  else()
    target_link_libraries(${name} PRIVATE vpc_main ${ARG_LIBS})
    scrollkit_static_cxx_runtime(${name})
    # The data files it opens and the modules it loads sit beside it in the
    # build folder.
    add_dependencies(${name} pack_data scrollkit_window)
    if(TARGET scrollkit_video)
      add_dependencies(${name} scrollkit_video)
    endif()
    install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/scrollkit)
  endif()
endfunction()
