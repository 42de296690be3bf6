# The program's one version, for --version, the packages and the exe's version resource.
#
#   git describe                  version
#   v1.2.0 (on the tag)           1.2.0
#   v1.2.0-12-gabc1234            1.2.0+12.gabc1234   (after 1.2.0)
#   abc1234 (no tag: 210 commits) P~210.gabc1234      (before the project's version P)
#
# These are valid Debian versions and sort in the order of the commits. A tag counts only as
# vMAJOR.MINOR.PATCH. Without git (a source tarball) the version is the first line of the
# VERSION file that the release puts into the tarball, else the project's version.
#
# As a script, prints the version: cmake -D SOURCE=DIR -P cmake/version.cmake

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

# Sets OUT to the version and OUT_NUMBERS to four numbers for Windows (the tag's three and the
# commits since it, or since the first commit when there is no tag).
function(velkor2_version out source fallback)
  set(version ${fallback})
  set(numbers ${fallback}.0)
  set(git_dir "")
  find_package(Git QUIET)
  if(GIT_FOUND)
    # Only the source folder's own repository: a tarball unpacked inside another clone
    # must not take that clone's version.
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --show-toplevel --absolute-git-dir
            WORKING_DIRECTORY ${source} RESULT_VARIABLE failed
            OUTPUT_VARIABLE found ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT failed)
      string(REPLACE "\n" ";" found "${found}")
      list(GET found 0 top)
      file(REAL_PATH ${source} real_source)
      file(REAL_PATH ${top} real_top)
      if(real_top STREQUAL real_source)
        list(GET found 1 git_dir)
      endif()
    endif()
  endif()

  if(git_dir)
    execute_process(COMMAND ${GIT_EXECUTABLE} describe --tags --long --match "v[0-9]*"
            WORKING_DIRECTORY ${source} RESULT_VARIABLE no_tag
            OUTPUT_VARIABLE described ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short HEAD
            WORKING_DIRECTORY ${source} OUTPUT_VARIABLE hash
            OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    if(NOT no_tag AND described MATCHES "^v([0-9]+\\.[0-9]+\\.[0-9]+)-([0-9]+)-g([0-9a-f]+)$")
      set(base ${CMAKE_MATCH_1})
      set(count ${CMAKE_MATCH_2})
      set(version ${base})
      if(count GREATER 0)
        set(version ${base}+${count}.g${CMAKE_MATCH_3})
      endif()
    else()
      if(NOT no_tag)
        message(WARNING "version: tag in \"${described}\" is not vMAJOR.MINOR.PATCH")
      endif()
      execute_process(COMMAND ${GIT_EXECUTABLE} rev-list --count HEAD
              WORKING_DIRECTORY ${source} OUTPUT_VARIABLE count
              OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
      set(base ${fallback})
      set(version ${fallback}~${count}.g${hash})
    endif()
    if(count GREATER 65535)
      set(count 65535)
    endif()
    set(numbers ${base}.${count})
    # A new commit or checkout gives a new version.
    if(EXISTS ${git_dir}/logs/HEAD)
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${git_dir}/logs/HEAD)
    endif()
  elseif(EXISTS ${source}/VERSION)
    file(STRINGS ${source}/VERSION lines LIMIT_COUNT 1)
    set(version "${lines}")
    if(NOT version MATCHES "^([0-9]+\\.[0-9]+\\.[0-9]+)([+~]([0-9]+)\\.g[0-9a-f]+)?$")
      message(FATAL_ERROR "${source}/VERSION: \"${version}\" is not a version of ours")
    endif()
    set(count 0)
    if(CMAKE_MATCH_3)
      set(count ${CMAKE_MATCH_3})
    endif()
    set(numbers ${CMAKE_MATCH_1}.${count})
  endif()
  string(REPLACE "." "," numbers ${numbers})
  set(${out} ${version} PARENT_SCOPE)
  set(${out}_NUMBERS ${numbers} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT DEFINED SOURCE)
    message(FATAL_ERROR "version.cmake needs -D SOURCE=...")
  endif()
  file(STRINGS ${SOURCE}/CMakeLists.txt project REGEX "^project\\(Velkor2 VERSION ")
  if(NOT project MATCHES "VERSION ([0-9]+\\.[0-9]+\\.[0-9]+)")
    message(FATAL_ERROR "${SOURCE}/CMakeLists.txt: no project(Velkor2 VERSION MAJOR.MINOR.PATCH)")
  endif()
  velkor2_version(version ${SOURCE} ${CMAKE_MATCH_1})
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${version})
endif()
