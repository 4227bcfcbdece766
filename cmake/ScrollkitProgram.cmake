# SPDX-License-Identifier: MIT
# scrollkit_program(NAME SOURCES src... [LIBS lib...])
# One program of the pack: its own executable, started by the virtual PC's
# main, which picks the host and then calls the program's RunProgram().
function(scrollkit_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE vpc_main ${ARG_LIBS})
  scrollkit_static_cxx_runtime(${name})
  # The data files it opens and the modules it loads sit beside it in the
  # build folder.
  add_dependencies(${name} pack_data scrollkit_window)
  if(TARGET scrollkit_video)
    add_dependencies(${name} scrollkit_video)
  endif()
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/scrollkit)
  set_property(GLOBAL APPEND PROPERTY SCROLLKIT_PROGRAMS ${name})
endfunction()
