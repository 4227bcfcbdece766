# SPDX-License-Identifier: MIT
# Writes the menu's lines: each program's line of the README's table of
# programs ("| `name` | what it shows |") as "name<TAB>what it shows".
# Run as: cmake -DREADME=... -DOUTPUT=... -P extract_lines.cmake
file(STRINGS ${README} rows REGEX "^\\| `[a-z]+` \\| ")
set(text "")
foreach(row ${rows})
  if(row MATCHES "^\\| `([a-z]+)` \\| (.*) \\|$")
    string(REPLACE "`" "" line "${CMAKE_MATCH_2}")
    string(APPEND text "${CMAKE_MATCH_1}\t${line}\n")
  endif()
endforeach()
file(WRITE ${OUTPUT} "${text}")
