# SPDX-License-Identifier: MIT
# The include rules of the tree, checked over every source file:
#   - a file of a virtual PC layer includes only its own layer and those below
#     it (face and base < core < capture < hosts < runner; the base includes
#     nothing else of vpc/; one host never includes another host's folder);
#   - the programs (kit, demos, editor) see only the programs' face, vpc/pc.h;
#   - only vpc/hosts/sdl/ (and the window host's own tests) include SDL, only
#     vpc/hosts/web/ includes Emscripten, only the video module vpc/capture/video/
#     (and the video tests' decoder) includes libav*.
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

function(layer_of file out)
  set(rules
      "vpc/base/=base" "vpc/core/=core" "vpc/capture/=capture" "vpc/hosts/sdl/=sdl" "vpc/hosts/web/=web" "vpc/hosts/tour/=tour"
      "vpc/hosts/=hosts" "vpc/runner/=runner" "kit/=program" "demos/=program" "editor/=program")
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
     ${SOURCE_DIR}/tests/*.h ${SOURCE_DIR}/tests/*.cpp ${SOURCE_DIR}/fuzz/*.h
     ${SOURCE_DIR}/fuzz/*.cpp ${SOURCE_DIR}/bench/*.cpp)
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
      if(NOT in_video EQUAL 0 AND NOT in_decoder EQUAL 0)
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
        list(APPEND faults "${file}: includes ${include}, above its layer (${layer})")
      endif()
    endif()
  endforeach()
endforeach()

list(LENGTH sources count)
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "the layers' include rules are broken:\n  ${text}")
endif()
message(STATUS "${count} source files keep the layers' include rules")
