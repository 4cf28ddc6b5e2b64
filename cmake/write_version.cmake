# SPDX-License-Identifier: MIT
# Writes version.hpp with the version the programs say, when it changed: GIVEN if set (a copy
# of the tree without git is handed the version: the zip's second build, the Debian package);
# else git describe's of SOURCE_DIR's own repository (1.1.0-14-gabc1234, -dirty for a changed
# tree; the release's own tagged commit says 1.2.0; with no release tag yet, RELEASE-gabc1234);
# else RELEASE.
#   cmake -DSOURCE_DIR=... -DOUT=... -DRELEASE=... [-DGIVEN=...] -P write_version.cmake
set(text "${GIVEN}")
if(text STREQUAL "")
  set(text "${RELEASE}")
  find_program(git_program git)
  if(git_program)
    # Only a repository whose top is this tree: a copy inside another checkout is no commit.
    execute_process(COMMAND ${git_program} -C ${SOURCE_DIR} rev-parse --show-toplevel
                    OUTPUT_VARIABLE top RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_QUIET)
    file(REAL_PATH "${SOURCE_DIR}" source_real)
    if(NOT failed AND NOT top STREQUAL "")
      file(REAL_PATH "${top}" top)
    endif()
    if(NOT failed AND top STREQUAL source_real)
      execute_process(COMMAND ${git_program} -C ${SOURCE_DIR} describe --tags --match "v[0-9]*"
                              --dirty --abbrev=7
                      OUTPUT_VARIABLE described RESULT_VARIABLE failed
                      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(NOT failed)
        string(REGEX REPLACE "^v" "" text "${described}")
      else()
        execute_process(COMMAND ${git_program} -C ${SOURCE_DIR} describe --always --dirty
                                --abbrev=7
                        OUTPUT_VARIABLE described RESULT_VARIABLE failed
                        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(NOT failed)
          set(text "${RELEASE}-g${described}")
        endif()
      endif()
    endif()
  endif()
endif()
set(content "// SPDX-License-Identifier: MIT
// The version the programs say, written by cmake/write_version.cmake at each build.
#pragma once

#define BOLTRAMIXEN_VERSION \"${text}\"
")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
else()
  set(old "")
endif()
if(NOT old STREQUAL content)
  file(WRITE "${OUT}" "${content}")
endif()
