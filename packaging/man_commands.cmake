# SPDX-License-Identifier: MIT
# cmake -DSCROLLKIT=PATH -DOUTPUT=FILE -P man_commands.cmake: a help2man
# include file with a COMMANDS section, each command's own --help (and each
# of its subcommands', as deep as they go) as scrollkit prints it, so that
# scrollkit(1) carries every command's options and follows the command tree.
cmake_minimum_required(VERSION 3.25)

# The names under "Commands:" in a --help text.
function(subcommands_of text result)
  # A ";" in a description would split its line into list items.
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(names)
  set(inside FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "^Commands:")
      set(inside TRUE)
    elseif(inside AND line MATCHES "^  ([a-z][a-z0-9-]*)")
      list(APPEND names ${CMAKE_MATCH_1})
    elseif(inside AND NOT line MATCHES "^ ")
      set(inside FALSE)
    endif()
  endforeach()
  set(${result} ${names} PARENT_SCOPE)
endfunction()

# Text as roff shows it, as words: backslashes and minus signs kept, no
# line taken for a request.
function(roff_escape text result)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

# A --help text as man page paragraphs: "  NAME   what it does" lines (the
# options, the positionals, the subcommands, the window's keys) as tagged
# paragraphs, the other lines as lines of their own.
function(roff_help text result)
  string(REPLACE ";" "\\;" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(roff "")
  set(previous "")
  foreach(line IN LISTS lines)
    if(line STREQUAL "")
      set(previous "")
    elseif(line MATCHES "^  +([^ ]+( [^ ]+)*)   *([^ ].*)$")
      roff_escape("${CMAKE_MATCH_1}" tag)
      roff_escape("${CMAKE_MATCH_3}" what)
      string(APPEND roff ".TP\n\\fB${tag}\\fR\n${what}\n")
      set(previous "tagged")
    else()
      string(STRIP "${line}" line)
      roff_escape("${line}" line)
      if(previous STREQUAL "line")
        string(APPEND roff ".br\n${line}\n")
      else()
        string(APPEND roff ".PP\n${line}\n")
      endif()
      set(previous "line")
    endif()
  endforeach()
  set(${result} "${roff}" PARENT_SCOPE)
endfunction()

function(help words result)
  string(REPLACE " " ";" arguments "${words}")
  execute_process(COMMAND ${SCROLLKIT} ${arguments} --help OUTPUT_VARIABLE text
                  RESULT_VARIABLE status ENCODING UTF-8)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "scrollkit ${words} --help ended with status ${status}")
  endif()
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

# One command's section, then its subcommands'.
function(describe words)
  help("${words}" text)
  roff_help("${text}" shown)
  file(APPEND ${OUTPUT} ".SS \"scrollkit ${words}\"\n${shown}")
  subcommands_of("${text}" names)
  foreach(name IN LISTS names)
    describe("${words} ${name}")
  endforeach()
endfunction()

execute_process(COMMAND ${SCROLLKIT} --help OUTPUT_VARIABLE top RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "scrollkit --help ended with status ${status}")
endif()
subcommands_of("${top}" commands)
if(NOT commands)
  message(FATAL_ERROR "scrollkit --help lists no commands under \"Commands:\"")
endif()
file(WRITE ${OUTPUT} "[COMMANDS]\nEach command's options, as\n.B scrollkit\n.I COMMAND\n"
                     ".B \\-\\-help\nprints them.\n")
foreach(command IN LISTS commands)
  describe("${command}")
endforeach()
