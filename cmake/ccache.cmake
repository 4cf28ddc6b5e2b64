# SPDX-License-Identifier: MIT
# Debian's ccache in front of the compilers of every build tree (the programs', the fuzzers',
# the sanitized one, the Windows and wasm cross builds), so a second clone or a second tree
# compiles nothing it compiled before. Its folder is outside the checkout, in the machine's
# cache (${XDG_CACHE_HOME:-$HOME/.cache}/boltramixen/ccache), or in the build tree when that
# cannot be written. Paths under the source folder are hashed as relative ones and the working
# folder not at all, so clones in different folders share results. The builds that prove
# reproducibility configure with BOLTRAMIXEN_CCACHE=OFF: a hit must not hide a build that
# differs. Without ccache every build compiles as before.
option(BOLTRAMIXEN_CCACHE "Compile through ccache when it is installed" ON)
if(BOLTRAMIXEN_CCACHE)
  find_program(CCACHE_PROGRAM ccache)
  if(CCACHE_PROGRAM)
    if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
      set(ccache_dir "$ENV{XDG_CACHE_HOME}/boltramixen/ccache")
    else()
      set(ccache_dir "$ENV{HOME}/.cache/boltramixen/ccache")
    endif()
    execute_process(COMMAND sh -c "mkdir -p \"$0\" && test -d \"$0\" -a -w \"$0\"" "${ccache_dir}"
                    RESULT_VARIABLE unwritable OUTPUT_QUIET ERROR_QUIET)
    if(NOT unwritable EQUAL 0)
      set(ccache_dir "${CMAKE_BINARY_DIR}/ccache")
    endif()
    set(launcher env "CCACHE_DIR=${ccache_dir}" "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}"
                 CCACHE_NOHASHDIR=1 ${CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
  endif()
endif()
