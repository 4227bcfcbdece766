# SPDX-License-Identifier: MIT
# The include rules of the tree, checked over every source file:
#   - a file of a virtual PC layer includes only its own layer and those below
#     it (face and base < core < capture < hosts < runner; the base includes
#     nothing else of vpc/; one host never includes another host's folder);
#   - the programs (kit, demos, editor) see only the programs' face, vpc/pc.h;
#   - the tools (tools/) see the base, the machine's data headers (its state,
#     character font, default palette, shows), the screen's pictures and the
#     video's size (capture's picture.h, video_recorder.h) and the runner's
#     request and key names, never the machine itself, a host or the boot code;
#     the tour's window (tools/tour/) also the machine's clock and key table,
#     the screenshot and text cursor, its link (vpc/hosts/tour/tour_link.h)
#     and its window (vpc/hosts/sdl/tour_window.h); the mouse editor's
#     window front (tools/editwindow/) the tools' headers and that window;
#   - the browser build's stand-ins for libpng and giflib (web/) include
#     nothing of vpc/;
#   - only vpc/hosts/sdl/ (and the window host's own tests) include SDL, only
#     vpc/hosts/web/ includes Emscripten, only the video module vpc/capture/video/
#     (and the decoders of the video tests and of the DOSBox captures)
#     includes libav*.
# And the programs' forbidden list: kit, demos and editor reach the PC only
# through vpc/pc.h, so they include none of the C library's I/O, process,
# environment, allocation, time or randomness headers and call none of those
# functions (fopen, printf, exit, getenv, malloc, time, rand and the like).
# Run as: cmake -DSOURCE_DIR=... -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)

set(allowed_base "vpc/base/")
set(allowed_core "vpc/pc.h;vpc/base/;vpc/core/")
set(allowed_capture "${allowed_core};vpc/capture/")
set(allowed_hosts "${allowed_capture};vpc/hosts/host_factories.h")
set(allowed_sdl "${allowed_hosts};vpc/hosts/sdl/")
set(allowed_web "${allowed_hosts};vpc/hosts/web/")
set(allowed_tour "${allowed_hosts};vpc/hosts/tour/")
set(allowed_runner "vpc/")
set(allowed_program "vpc/pc.h")
set(allowed_tool
    "vpc/base/" "vpc/core/state.h" "vpc/core/character_font.h" "vpc/core/default_palette.h"
    "vpc/core/show.h" "vpc/capture/picture.h" "vpc/capture/video_recorder.h"
    "vpc/runner/runner_config.h" "vpc/runner/keynames.h")
set(allowed_tour_tool
    ${allowed_tool} "vpc/core/clock.h" "vpc/core/pc_keys.h" "vpc/capture/screenshot.h"
    "vpc/capture/text_cursor.h" "vpc/hosts/tour/tour_link.h" "vpc/hosts/sdl/tour_window.h")
# The mouse editor's window front: the tools' headers and the tour's window.
set(allowed_edit_window ${allowed_tool} "vpc/hosts/sdl/tour_window.h")
set(allowed_web_compat "")

# What the programs may not include or call: the C library's and the
# system's own ways to files, the console, the process, the environment, the
# heap, the time and chance, which the PC gives them instead.
set(forbidden_headers
    cstdio stdio.h cstdlib stdlib.h iostream fstream filesystem ctime time.h chrono
    thread random csignal signal.h unistd.h fcntl.h)
set(forbidden_calls
    fopen freopen fclose fread fwrite fgets fgetc getc fputs fputc putc fprintf printf vprintf
    fscanf scanf puts putchar getchar perror remove rename tmpfile exit _exit _Exit quick_exit
    abort atexit getenv setenv putenv system popen malloc calloc realloc free time clock rand
    srand open read write close)
list(JOIN forbidden_calls "|" call_names)
# A call of one of them: the name alone, or as std:: or :: qualifies it, before
# its opening parenthesis; never a member (x.free(), p->free()) nor another
# namespace's name of the same spelling.
set(call_regex "(^|[^A-Za-z0-9_.>:]|std::|[^A-Za-z0-9_]::)(${call_names})[ \t]*\\(")

function(layer_of file out)
  set(rules
      "vpc/base/=base" "vpc/core/=core" "vpc/capture/=capture" "vpc/hosts/sdl/=sdl"
      "vpc/hosts/web/=web" "vpc/hosts/tour/=tour" "vpc/hosts/=hosts" "vpc/runner/=runner"
      "kit/=program" "demos/=program" "editor/=program" "tools/tour/=tour_tool" "tools/editwindow/=edit_window" "tools/=tool"
      "web/=web_compat")
  foreach(rule ${rules})
    string(REPLACE "=" ";" parts ${rule})
    list(GET parts 0 prefix)
    list(GET parts 1 layer)
    string(FIND "${file}" "${prefix}" at)
    if(at EQUAL 0)
      set(${out} ${layer} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

function(allowed include prefixes out)
  foreach(prefix ${prefixes})
    string(FIND "${include}" "${prefix}" at)
    if(at EQUAL 0)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/vpc/*.h ${SOURCE_DIR}/vpc/*.cpp ${SOURCE_DIR}/kit/*.h ${SOURCE_DIR}/kit/*.cpp
     ${SOURCE_DIR}/demos/*.h ${SOURCE_DIR}/demos/*.cpp ${SOURCE_DIR}/editor/*.h
     ${SOURCE_DIR}/editor/*.cpp ${SOURCE_DIR}/tools/*.h ${SOURCE_DIR}/tools/*.cpp
     ${SOURCE_DIR}/web/*.h ${SOURCE_DIR}/web/*.cpp
     ${SOURCE_DIR}/tests/*.h ${SOURCE_DIR}/tests/*.cpp ${SOURCE_DIR}/fuzz/*.h
     ${SOURCE_DIR}/fuzz/*.cpp ${SOURCE_DIR}/bench/*.cpp)
# A build folder inside the tree (web/'s node_modules, build-web/) is not source.
list(FILTER sources EXCLUDE REGEX "(^|/)(node_modules|build[^/]*)/")
set(faults "")
foreach(file ${sources})
  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include")
  layer_of(${file} layer)
  foreach(line ${lines})
    if(line MATCHES "[<\"](SDL[^>\"]*)[>\"]")
      string(FIND "${file}" "vpc/hosts/sdl/" in_sdl)
      string(FIND "${file}" "tests/window/" in_window_tests)
      if(NOT in_sdl EQUAL 0 AND NOT in_window_tests EQUAL 0)
        list(APPEND faults "${file}: includes SDL (${CMAKE_MATCH_1}) outside vpc/hosts/sdl/")
      endif()
    endif()
    if(line MATCHES "[<\"](libav[^>\"]*)[>\"]")
      string(FIND "${file}" "vpc/capture/video/" in_video)
      string(FIND "${file}" "tests/recording/video_decode" in_decoder)
      string(FIND "${file}" "tests/export/avi_frames" in_capture_decoder)
      if(NOT in_video EQUAL 0 AND NOT in_decoder EQUAL 0 AND NOT in_capture_decoder EQUAL 0)
        list(APPEND faults "${file}: includes ${CMAKE_MATCH_1} outside vpc/capture/video/")
      endif()
    endif()
    if(line MATCHES "[<\"](emscripten[^>\"]*)[>\"]")
      string(FIND "${file}" "vpc/hosts/web/" in_web)
      if(NOT in_web EQUAL 0)
        list(APPEND faults "${file}: includes ${CMAKE_MATCH_1} outside vpc/hosts/web/")
      endif()
    endif()
    if(layer AND line MATCHES "\"(vpc/[^\"]*)\"")
      set(include ${CMAKE_MATCH_1})
      allowed(${include} "${allowed_${layer}}" ok)
      if(NOT ok)
        list(APPEND faults "${file}: includes ${include}, which its layer (${layer}) may not use")
      endif()
    endif()
    if(layer STREQUAL "program" AND line MATCHES "<([^>]*)>")
      if(CMAKE_MATCH_1 IN_LIST forbidden_headers)
        list(APPEND faults "${file}: includes <${CMAKE_MATCH_1}>, but a program reaches the PC through vpc/pc.h only")
      endif()
    endif()
  endforeach()
  if(layer STREQUAL "program")
    file(STRINGS ${SOURCE_DIR}/${file} calls REGEX "${call_regex}")
    foreach(line ${calls})
      # What a line comment says is not a call.
      string(REGEX REPLACE "//.*$" "" code "${line}")
      if(code MATCHES "${call_regex}")
        list(APPEND faults "${file}: calls ${CMAKE_MATCH_2}(), but a program reaches the PC through vpc/pc.h only")
      endif()
    endforeach()
  endif()
endforeach()

list(LENGTH sources count)
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "the layers' include rules are broken:\n  ${text}")
endif()
message(STATUS "${count} source files keep the layers' include rules")
