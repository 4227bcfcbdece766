# SPDX-License-Identifier: MIT
# The fuzz targets, shared by the libFuzzer build (fuzz/CMakeLists.txt, with
# SCROLLKIT_FUZZ_MODE "fuzzer") and the normal build's regression tests
# (tests/hardening, mode "replay": the same target driven by replay_main.cpp
# over files). Targets whose code has not landed yet are left out.
#
# Every target made here is listed in the global property SCROLLKIT_FUZZ_TARGETS.

set(SCROLLKIT_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})

function(scrollkit_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;DEFINES" ${ARGN})
  set(target ${SCROLLKIT_FUZZ_PREFIX}${name})
  add_executable(${target} ${ARG_SOURCES} ${SCROLLKIT_FUZZ_DIR}/harness.cpp
                 ${SCROLLKIT_FUZZ_DIR}/font_model.cpp)
  if(SCROLLKIT_FUZZ_MODE STREQUAL "fuzzer")
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  else()
    target_sources(${target} PRIVATE ${SCROLLKIT_FUZZ_DIR}/replay_main.cpp)
  endif()
  target_compile_definitions(${target} PRIVATE ${ARG_DEFINES})
  target_link_libraries(${target} PRIVATE kit_screen vpc_hosts vpc_runner ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY SCROLLKIT_FUZZ_TARGETS ${name})
  set(SCROLLKIT_FUZZ_LAST ${target} PARENT_SCOPE)
endfunction()

# The sources of a program target, as absolute paths, for targets that link a
# program's code into the harness.
function(scrollkit_program_sources out program)
  get_target_property(sources ${program} SOURCES)
  get_target_property(folder ${program} SOURCE_DIR)
  set(paths)
  foreach(source ${sources})
    if(IS_ABSOLUTE ${source})
      list(APPEND paths ${source})
    else()
      list(APPEND paths ${folder}/${source})
    endif()
  endforeach()
  set(${out} ${paths} PARENT_SCOPE)
endfunction()

scrollkit_fuzz_target(load_font_blank_space SOURCES ${SCROLLKIT_FUZZ_DIR}/load_font.cpp
                      DEFINES FUZZ_BLANK_SPACE)
scrollkit_fuzz_target(load_font_as_stored SOURCES ${SCROLLKIT_FUZZ_DIR}/load_font.cpp)
scrollkit_fuzz_target(load_palette SOURCES ${SCROLLKIT_FUZZ_DIR}/load_palette.cpp)
scrollkit_fuzz_target(key_names SOURCES ${SCROLLKIT_FUZZ_DIR}/key_names.cpp)

if(TARGET glyedit)
  scrollkit_program_sources(editor_sources glyedit)
  scrollkit_fuzz_target(editor_keys SOURCES ${SCROLLKIT_FUZZ_DIR}/editor_keys.cpp ${editor_sources})
endif()

# The seed generator: writes every target's seed inputs into a folder.
add_executable(${SCROLLKIT_FUZZ_PREFIX}make_seeds ${SCROLLKIT_FUZZ_DIR}/make_seeds.cpp)
target_link_libraries(${SCROLLKIT_FUZZ_PREFIX}make_seeds PRIVATE kit_screen)

if(TARGET linked_assets)
  scrollkit_fuzz_target(linked_walk SOURCES ${SCROLLKIT_FUZZ_DIR}/linked_walk.cpp
                        LIBS linked_assets)
endif()

if(TARGET scrollkit_font_command)
  scrollkit_fuzz_target(font_tools SOURCES ${SCROLLKIT_FUZZ_DIR}/font_tools.cpp
                        LIBS scrollkit_font_command)
endif()

if(TARGET showlib)
  scrollkit_fuzz_target(show_file SOURCES ${SCROLLKIT_FUZZ_DIR}/show_file.cpp LIBS showlib)
  target_link_libraries(${SCROLLKIT_FUZZ_PREFIX}make_seeds PRIVATE showlib)
  target_compile_definitions(${SCROLLKIT_FUZZ_PREFIX}make_seeds PRIVATE SCROLLKIT_SHOW_SEEDS)
endif()

# The importers of fonts and palettes from other tools.
if(TARGET interchange)
  foreach(format ANY GPL JASC HEX RIFF ACT)
    string(TOLOWER ${format} name)
    scrollkit_fuzz_target(palette_${name} SOURCES ${SCROLLKIT_FUZZ_DIR}/palette_formats.cpp
                          LIBS interchange DEFINES FUZZ_PALETTE_${format})
  endforeach()
  foreach(format TEXT XML BINARY)
    string(TOLOWER ${format} name)
    scrollkit_fuzz_target(bmfont_${name} SOURCES ${SCROLLKIT_FUZZ_DIR}/bmfont_import.cpp
                          LIBS interchange DEFINES FUZZ_BMFONT_${format})
  endforeach()
  scrollkit_fuzz_target(png_sheet SOURCES ${SCROLLKIT_FUZZ_DIR}/png_sheet.cpp LIBS interchange)
  target_sources(${SCROLLKIT_FUZZ_PREFIX}make_seeds PRIVATE ${SCROLLKIT_FUZZ_DIR}/interchange_seeds.cpp)
  target_link_libraries(${SCROLLKIT_FUZZ_PREFIX}make_seeds PRIVATE interchange)
endif()

# A show's font brought in from a BMFont descriptor or a PNG sheet.
if(TARGET showlib AND TARGET interchange)
  scrollkit_fuzz_target(show_bmfont SOURCES ${SCROLLKIT_FUZZ_DIR}/show_fonts.cpp
                        LIBS showlib interchange)
  scrollkit_fuzz_target(show_sheet SOURCES ${SCROLLKIT_FUZZ_DIR}/show_fonts.cpp
                        LIBS showlib interchange DEFINES FUZZ_SHOW_SHEET)
endif()
