# SPDX-License-Identifier: MIT
# The roster of the pack: every program as its scrollkit_program() statement
# states it (ScrollkitProgram.cmake), in the order of the statements, and the
# files made from it for what reads it, so that nothing else lists the
# programs:
#   scrollkit_roster_write(CXX FILE)    the table `scrollkit` and the show
#                                       files compile in (namespace roster)
#   scrollkit_roster_write(JSON FILE)   {"programs": [{name, kind, font,
#                                       description, show}, ...]} for the
#                                       site and bench/run
#   scrollkit_roster_write(LINES FILE)  "name<TAB>description" for the
#                                       tour's menu, without the backquotes
#   scrollkit_roster_configure(TEMPLATE FILE)  configure_file(@ONLY) with the
#                                       names as space-separated lists:
#                                       @SCROLLKIT_ROSTER_PROGRAMS@,
#                                       @SCROLLKIT_ROSTER_DEMOS@,
#                                       @SCROLLKIT_ROSTER_TOUR@,
#                                       @SCROLLKIT_ROSTER_EFFECTS@,
#                                       @SCROLLKIT_ROSTER_FONTS@ (the fonts
#                                       the programs name, sorted, once each)
#   scrollkit_roster_names(OUT [KINDS kind...] [SHOW])  the names in order
# Each file is rewritten only when its text changes. Whatever reads the
# roster must come after every program's statement; a statement after that
# stops the configure step.
set(SCROLLKIT_ROSTER_KINDS demo text editor)

# Stops the configure step: the file of the statement, then the reason (its
# arguments, joined).
function(_scrollkit_roster_fail)
  string(JOIN "" reason ${ARGV})
  message(FATAL_ERROR "${CMAKE_CURRENT_LIST_FILE}: ${reason}")
endfunction()

# Called by scrollkit_program(): checks the statement and enters it.
function(scrollkit_roster_add name)
  cmake_parse_arguments(ARG "" "KIND;FONT;DESCRIPTION;SHOW" "UNPARSED;SOURCES" ${ARGN})
  set(where "scrollkit_program(${name})")
  get_property(read_in GLOBAL PROPERTY SCROLLKIT_ROSTER_READ_IN)
  if(read_in)
    _scrollkit_roster_fail("${where} comes after ${read_in} read the roster: state every "
                           "program before anything reads the roster")
  endif()
  if(NOT name MATCHES "^[a-z][a-z0-9_]*$")
    _scrollkit_roster_fail("${where}: a program's name is lower-case letters, digits and _")
  endif()
  get_property(names GLOBAL PROPERTY SCROLLKIT_PROGRAMS)
  if(name IN_LIST names)
    _scrollkit_roster_fail("${where} is stated twice")
  endif()
  if(ARG_UNPARSED)
    string(JOIN " " unparsed ${ARG_UNPARSED})
    _scrollkit_roster_fail("${where}: unknown arguments: ${unparsed}")
  endif()
  if(NOT ARG_SOURCES)
    _scrollkit_roster_fail("${where} names no SOURCES")
  endif()
  if("${ARG_KIND}" STREQUAL "")
    _scrollkit_roster_fail("${where} names no KIND: demo, text or editor")
  endif()
  if(NOT "${ARG_KIND}" IN_LIST SCROLLKIT_ROSTER_KINDS)
    _scrollkit_roster_fail("${where}: KIND is one of demo, text, editor, not \"${ARG_KIND}\"")
  endif()
  if(NOT "${ARG_FONT}" STREQUAL "" AND NOT "${ARG_FONT}" MATCHES "^FONT[0-9][0-9][0-9]$")
    _scrollkit_roster_fail("${where}: FONT names a font of the pack as FONTnnn, not \"${ARG_FONT}\"")
  endif()
  if("${ARG_DESCRIPTION}" STREQUAL "")
    _scrollkit_roster_fail("${where} has no DESCRIPTION, the line the tour and the site show")
  endif()
  if("${ARG_DESCRIPTION}" MATCHES "[\t\r\n\\\\\";]")
    _scrollkit_roster_fail("${where}: the DESCRIPTION is one line without tabs, backslashes, "
                           "double quotes or semicolons")
  endif()
  if(ARG_SHOW AND "${ARG_FONT}" STREQUAL "")
    _scrollkit_roster_fail("${where}: a program that takes a SHOW names the FONT it replaces")
  endif()
  if(ARG_SHOW AND "${ARG_KIND}" STREQUAL "editor")
    _scrollkit_roster_fail("${where}: an editor takes no SHOW")
  endif()
  set_property(GLOBAL APPEND PROPERTY SCROLLKIT_PROGRAMS ${name})
  set_property(GLOBAL PROPERTY SCROLLKIT_PROGRAM_${name}_KIND "${ARG_KIND}")
  set_property(GLOBAL PROPERTY SCROLLKIT_PROGRAM_${name}_FONT "${ARG_FONT}")
  set_property(GLOBAL PROPERTY SCROLLKIT_PROGRAM_${name}_DESCRIPTION "${ARG_DESCRIPTION}")
  if(ARG_SHOW)
    set_property(GLOBAL PROPERTY SCROLLKIT_PROGRAM_${name}_SHOW ON)
  else()
    set_property(GLOBAL PROPERTY SCROLLKIT_PROGRAM_${name}_SHOW OFF)
  endif()
endfunction()

function(scrollkit_roster_names out)
  cmake_parse_arguments(ARG "SHOW" "" "KINDS" ${ARGN})
  set_property(GLOBAL PROPERTY SCROLLKIT_ROSTER_READ_IN "${CMAKE_CURRENT_LIST_FILE}")
  get_property(names GLOBAL PROPERTY SCROLLKIT_PROGRAMS)
  set(chosen "")
  foreach(name IN LISTS names)
    get_property(kind GLOBAL PROPERTY SCROLLKIT_PROGRAM_${name}_KIND)
    get_property(show GLOBAL PROPERTY SCROLLKIT_PROGRAM_${name}_SHOW)
    if(ARG_KINDS AND NOT kind IN_LIST ARG_KINDS)
      continue()
    endif()
    if(ARG_SHOW AND NOT show)
      continue()
    endif()
    list(APPEND chosen ${name})
  endforeach()
  set(${out} ${chosen} PARENT_SCOPE)
endfunction()

# Writes TEXT to FILE when FILE does not hold it already, so that what
# depends on FILE is not rebuilt by every configure step.
function(_scrollkit_roster_put file text)
  get_filename_component(folder "${file}" DIRECTORY)
  get_filename_component(leaf "${file}" NAME)
  set(draft "${folder}/.${leaf}.new")
  file(WRITE "${draft}" "${text}")
  file(COPY_FILE "${draft}" "${file}" ONLY_IF_DIFFERENT)
  file(REMOVE "${draft}")
endfunction()

function(_scrollkit_roster_cxx out)
  scrollkit_roster_names(names)
  list(LENGTH names count)
  set(rows "")
  foreach(name IN LISTS names)
    get_property(kind GLOBAL PROPERTY SCROLLKIT_PROGRAM_${name}_KIND)
    get_property(font GLOBAL PROPERTY SCROLLKIT_PROGRAM_${name}_FONT)
    get_property(show GLOBAL PROPERTY SCROLLKIT_PROGRAM_${name}_SHOW)
    string(SUBSTRING "${kind}" 0 1 initial)
    string(TOUPPER "${initial}" initial)
    string(SUBSTRING "${kind}" 1 -1 rest)
    if(show)
      set(show true)
    else()
      set(show false)
    endif()
    string(APPEND rows "    {\"${name}\", Kind::k${initial}${rest}, \"${font}\", ${show}},\n")
  endforeach()
  set(${out} "// Made by the build from the scrollkit_program() statements (cmake/ScrollkitRoster.cmake).
#pragma once

#include <array>
#include <string_view>

namespace roster {

enum class Kind { kDemo, kText, kEditor };

struct Program {
  std::string_view name;
  Kind kind;
  std::string_view font;  // FONTnnn, empty when it loads none from its folder
  bool takes_show;
};

// Every program, in the order of the statements.
inline constexpr std::array<Program, ${count}> kPrograms{{
${rows}}};

}  // namespace roster
" PARENT_SCOPE)
endfunction()

function(_scrollkit_roster_json out)
  scrollkit_roster_names(names)
  set(rows "")
  foreach(name IN LISTS names)
    get_property(kind GLOBAL PROPERTY SCROLLKIT_PROGRAM_${name}_KIND)
    get_property(font GLOBAL PROPERTY SCROLLKIT_PROGRAM_${name}_FONT)
    get_property(description GLOBAL PROPERTY SCROLLKIT_PROGRAM_${name}_DESCRIPTION)
    get_property(show GLOBAL PROPERTY SCROLLKIT_PROGRAM_${name}_SHOW)
    if("${font}" STREQUAL "")
      set(font null)
    else()
      set(font "\"${font}\"")
    endif()
    if(show)
      set(show true)
    else()
      set(show false)
    endif()
    if(NOT "${rows}" STREQUAL "")
      string(APPEND rows ",\n")
    endif()
    string(APPEND rows "  {\"name\": \"${name}\", \"kind\": \"${kind}\", \"font\": ${font}, "
                       "\"description\": \"${description}\", \"show\": ${show}}")
  endforeach()
  set(${out} "{\"programs\": [\n${rows}\n]}\n" PARENT_SCOPE)
endfunction()

function(_scrollkit_roster_lines out)
  scrollkit_roster_names(names)
  set(text "")
  foreach(name IN LISTS names)
    get_property(description GLOBAL PROPERTY SCROLLKIT_PROGRAM_${name}_DESCRIPTION)
    string(REPLACE "`" "" line "${description}")
    string(APPEND text "${name}\t${line}\n")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(scrollkit_roster_write format file)
  if(format STREQUAL "CXX")
    _scrollkit_roster_cxx(text)
  elseif(format STREQUAL "JSON")
    _scrollkit_roster_json(text)
  elseif(format STREQUAL "LINES")
    _scrollkit_roster_lines(text)
  else()
    _scrollkit_roster_fail("scrollkit_roster_write: the format is CXX, JSON or LINES, not ${format}")
  endif()
  _scrollkit_roster_put("${file}" "${text}")
endfunction()

function(scrollkit_roster_configure template file)
  scrollkit_roster_names(names)
  string(REPLACE ";" " " SCROLLKIT_ROSTER_PROGRAMS "${names}")
  scrollkit_roster_names(names KINDS demo)
  string(REPLACE ";" " " SCROLLKIT_ROSTER_DEMOS "${names}")
  scrollkit_roster_names(names KINDS demo text)
  string(REPLACE ";" " " SCROLLKIT_ROSTER_TOUR "${names}")
  scrollkit_roster_names(names SHOW)
  string(REPLACE ";" " " SCROLLKIT_ROSTER_EFFECTS "${names}")
  scrollkit_roster_names(names)
  set(fonts "")
  foreach(name IN LISTS names)
    get_property(font GLOBAL PROPERTY SCROLLKIT_PROGRAM_${name}_FONT)
    if(NOT font STREQUAL "")
      list(APPEND fonts ${font})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES fonts)
  list(SORT fonts)
  string(REPLACE ";" " " SCROLLKIT_ROSTER_FONTS "${fonts}")
  configure_file("${template}" "${file}" @ONLY)
endfunction()
