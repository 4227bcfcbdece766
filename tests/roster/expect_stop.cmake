# SPDX-License-Identifier: MIT
# Runs bad_statement.cmake with CASE and passes when it stops with an error
# whose message (its lines joined) names that file and matches EXPECTED.
# Run as: cmake -DSOURCE_DIR=... -DCASE=... -DEXPECTED=regex -P expect_stop.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DCASE=${CASE}
          -P ${CMAKE_CURRENT_LIST_DIR}/bad_statement.cmake
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(REGEX REPLACE "[ \n]+" " " said "${output}")
if(status EQUAL 0)
  message(FATAL_ERROR "the case ${CASE} configured without an error:\n${output}")
endif()
if(NOT said MATCHES "bad_statement\\.cmake: ${EXPECTED}")
  message(FATAL_ERROR "the case ${CASE} stopped, but its message is not \"${EXPECTED}\":\n${output}")
endif()
