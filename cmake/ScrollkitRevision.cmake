# SPDX-License-Identifier: MIT
# SCROLLKIT_REVISION: the git revision the build is made from, read when
# CMake configures (and again after every commit or checkout, which touch
# the files below). A tree that is not a git checkout (a source tarball)
# says so; a packager may set SCROLLKIT_REVISION on the command line.
set(SCROLLKIT_REVISION "" CACHE STRING "Revision shown by scrollkit --version (empty: ask git)")
set(_revision "${SCROLLKIT_REVISION}")
if(_revision STREQUAL "")
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(
      COMMAND ${GIT_EXECUTABLE} describe --always --dirty --abbrev=12
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE _described OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE _described_status ERROR_QUIET)
    execute_process(
      COMMAND ${GIT_EXECUTABLE} rev-parse --absolute-git-dir
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE _git_dir OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE _git_dir_status ERROR_QUIET)
    if(_described_status EQUAL 0 AND NOT _described STREQUAL "")
      set(_revision "git ${_described}")
    endif()
    if(_git_dir_status EQUAL 0)
      foreach(_moved IN ITEMS HEAD logs/HEAD)
        if(EXISTS "${_git_dir}/${_moved}")
          set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                                                                "${_git_dir}/${_moved}")
        endif()
      endforeach()
    endif()
  endif()
endif()
if(_revision STREQUAL "")
  set(_revision "not built from a git checkout")
endif()
set(SCROLLKIT_VERSION_TEXT "scrollkit ${PROJECT_VERSION} (${_revision})")
