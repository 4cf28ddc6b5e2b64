# SPDX-License-Identifier: MIT
# How a file becomes tests: lines of its opening comment declare them, in one form for every
# kind of test ("# " in shell and Python, "// " in C++ and JavaScript):
#   Test: NAME ARG...       the test NAME runs the file (bash, python3 or node by its ending)
#                           with ARGs, in which @GAME@, @REPLAY@ (the programs), @SOURCE@,
#                           @BUILD@, @WINDOWS_BUILD@, @WINDOWS_ZIP@, @WEB_BUILD@ stand for
#                           those paths; a NAME holding @CASE@ is one test per case of the
#                           file (a JavaScript file's `cases.NAME = ...`), @CASE@ its name;
#                           a NAME holding @ENGINE@ is one test per browser engine (below),
#                           @ENGINE@ its name, which is also a label of the test
#   Labels: LABEL...        more labels; a layer among them replaces the one the name gives
#   Timeout: SECONDS        instead of the layer's
#   Processors: N  (why)    the test keeps N cores busy, or measures time and wants them
#   Lock: NAME  (why)       the test shares NAME (a folder, a file, the package lists)
#   Sets up: FIXTURE        a fixture that the tests needing it wait for
#   Needs: FIXTURE...       runs after those fixtures, and not at all when one failed
#   Environment: VAR=VALUE...
#   Cost: N                 its weight in ctest's order before ctest has timed it
#   Links: TARGET...        (a GoogleTest program) libraries beyond the game and the runner's
# An end-to-end script e2e/NAME_e2e.sh needs no Test line: it is e2e.NAME_e2e, run with
# the game and the runner. A test that cannot run where it is run exits 77: ctest shows it as
# skipped.

# The layers, which `ctest -L LAYER` picks: the name's first part decides a test's layer.
set(boltramixen_layers unit e2e windows browser package fuzz check)
set(boltramixen_layer_of_e2e e2e)
set(boltramixen_layer_of_windows windows)
set(boltramixen_layer_of_web browser)
set(boltramixen_layer_of_fuzz fuzz)
# The browser engines a test naming @ENGINE@ runs in (tests/web/ENGINE.mjs drives each).
set(boltramixen_browser_engines chromium firefox webkit)
# First on every test's PATH: a folder whose python3 is the build's Python (Python3_EXECUTABLE),
# so that a script's `python3` and `#!/usr/bin/env python3` run what the set-up installed.
if(NOT Python3_EXECUTABLE)
  find_program(Python3_EXECUTABLE python3 REQUIRED)
endif()
set(boltramixen_test_path ${CMAKE_BINARY_DIR}/test-path)
file(MAKE_DIRECTORY ${boltramixen_test_path})
file(CREATE_LINK ${Python3_EXECUTABLE} ${boltramixen_test_path}/python3 SYMBOLIC)
# Each layer's time-out, where a file gives none.
set(boltramixen_timeout_unit 1500)
set(boltramixen_timeout_e2e 120)
set(boltramixen_timeout_package 120)
set(boltramixen_timeout_windows 300)
set(boltramixen_timeout_browser 180)
set(boltramixen_timeout_fuzz 60)
set(boltramixen_timeout_check 300)

# The declaration lines of FILE, as decl_KEY variables in the caller (empty when absent).
function(boltramixen_read_declaration file)
  set(keys Test Labels Timeout Processors Lock "Sets up" Needs Environment Cost Links)
  file(STRINGS ${file} lines REGEX "^(#|//) (Test|Labels|Timeout|Processors|Lock|Sets up|Needs|Environment|Cost|Links): ")
  foreach(key ${keys})
    string(REPLACE " " "_" var "decl_${key}")
    set(values "")
    foreach(line ${lines})
      if(line MATCHES "^(#|//) ${key}: +(.*)$")
        set(value "${CMAKE_MATCH_2}")
        # A number or a name may be followed by why.
        if(key MATCHES "^(Processors|Lock|Cost|Timeout)$")
          string(REGEX REPLACE "^([^ ]+).*" "\\1" value "${value}")
        endif()
        string(REGEX REPLACE " +" ";" value "${value}")
        list(APPEND values ${value})
      endif()
    endforeach()
    set(${var} "${values}" PARENT_SCOPE)
  endforeach()
endfunction()

# The layer of a test, from its name and the labels its file gives.
function(boltramixen_layer_of name labels out)
  foreach(label ${labels})
    if(label IN_LIST boltramixen_layers)
      set(${out} ${label} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  string(REGEX REPLACE "[.].*" "" prefix ${name})
  if(DEFINED boltramixen_layer_of_${prefix})
    set(${out} ${boltramixen_layer_of_${prefix}} PARENT_SCOPE)
  else()
    set(${out} check PARENT_SCOPE)
  endif()
endfunction()

# The properties the declaration read last gives the test NAME, its layer's label and time-out
# unless it names others.
function(boltramixen_apply_declaration name layer)
  set(labels ${layer})
  foreach(label ${decl_Labels})
    if(NOT label IN_LIST labels)
      list(APPEND labels ${label})
    endif()
  endforeach()
  set(timeout ${boltramixen_timeout_${layer}})
  if(decl_Timeout)
    set(timeout ${decl_Timeout})
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT ${timeout})
  if(decl_Processors)
    set_tests_properties(${name} PROPERTIES PROCESSORS ${decl_Processors})
  endif()
  foreach(lock ${decl_Lock})
    set_property(TEST ${name} APPEND PROPERTY RESOURCE_LOCK ${lock})
  endforeach()
  if(decl_Sets_up)
    set_tests_properties(${name} PROPERTIES FIXTURES_SETUP "${decl_Sets_up}")
  endif()
  if(decl_Needs)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${decl_Needs}")
  endif()
  if(decl_Environment)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${decl_Environment}")
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT_MODIFICATION
                       "PATH=path_list_prepend:${boltramixen_test_path}")
  if(decl_Cost)
    set_tests_properties(${name} PROPERTIES COST ${decl_Cost})
  endif()
  set_property(GLOBAL APPEND PROPERTY boltramixen_registered_tests ${name})
endfunction()

# The placeholders of a Test line, as the paths they stand for.
function(boltramixen_expand_arguments out)
  set(args "")
  foreach(arg ${ARGN})
    string(REPLACE "@GAME@" "$<TARGET_FILE:boltramixen>" arg "${arg}")
    string(REPLACE "@REPLAY@" "$<TARGET_FILE:boltramixen-replay>" arg "${arg}")
    string(REPLACE "@SOURCE@" "${CMAKE_SOURCE_DIR}" arg "${arg}")
    string(REPLACE "@BUILD@" "${CMAKE_BINARY_DIR}" arg "${arg}")
    string(REPLACE "@WINDOWS_BUILD@" "${BOLTRAMIXEN_WINDOWS_BUILD}" arg "${arg}")
    string(REPLACE "@WINDOWS_ZIP@" "${windows_zip}" arg "${arg}")
    string(REPLACE "@WEB_BUILD@" "${BOLTRAMIXEN_WEB_BUILD}" arg "${arg}")
    list(APPEND args "${arg}")
  endforeach()
  set(${out} "${args}" PARENT_SCOPE)
endfunction()

# The cases a JavaScript file defines as `cases.NAME = ...`; any other assignment to `cases`
# at a line's start would be a case that no test runs, and is refused.
function(boltramixen_cases_of file out)
  file(STRINGS ${file} lines REGEX "^cases")
  set(cases "")
  foreach(line ${lines})
    if(line MATCHES "^cases[.]([a-z0-9_]+) = ")
      list(APPEND cases ${CMAKE_MATCH_1})
    elseif(NOT line MATCHES "^cases[^=]*$")
      message(FATAL_ERROR "${file}: \"${line}\": write a case as `cases.NAME = ...` (a-z, 0-9, _) "
                          "so that it becomes a test")
    endif()
  endforeach()
  if(NOT cases)
    message(FATAL_ERROR "${file} declares tests per case but defines no `cases.NAME = ...`")
  endif()
  set(${out} "${cases}" PARENT_SCOPE)
endfunction()

# The tests FILE declares (a script of the shell, Python or JavaScript). Returns in OUT whether
# it declared any.
function(boltramixen_register_file file out)
  boltramixen_read_declaration(${file})
  get_filename_component(folder ${file} DIRECTORY)
  get_filename_component(folder ${folder} NAME)
  get_filename_component(stem ${file} NAME_WE)
  if(NOT decl_Test AND folder STREQUAL "e2e" AND stem MATCHES "_e2e$")
    set(decl_Test e2e.${stem} @GAME@ @REPLAY@)
  endif()
  if(NOT decl_Test)
    set(${out} OFF PARENT_SCOPE)
    return()
  endif()
  if(file MATCHES "[.]sh$")
    set(runner bash)
  elseif(file MATCHES "[.]py$")
    set(runner ${Python3_EXECUTABLE})
  elseif(file MATCHES "[.]m?js$")
    set(runner ${NODE_PROGRAM})
  else()
    message(FATAL_ERROR "${file}: a Test line in a file that is no shell, Python or JavaScript")
  endif()
  list(POP_FRONT decl_Test name_pattern)
  boltramixen_expand_arguments(args ${decl_Test})
  set(cases "")
  if(name_pattern MATCHES "@CASE@")
    boltramixen_cases_of(${file} cases)
  else()
    set(cases "-")
  endif()
  set(engines "-")
  if(name_pattern MATCHES "@ENGINE@")
    set(engines ${boltramixen_browser_engines})
  endif()
  set(file_labels ${decl_Labels})
  foreach(engine ${engines})
    set(decl_Labels ${file_labels})
    if(NOT engine STREQUAL "-")
      list(APPEND decl_Labels ${engine})
    endif()
    foreach(case ${cases})
      string(REPLACE "@CASE@" "${case}" name "${name_pattern}")
      string(REPLACE "@CASE@" "${case}" case_args "${args}")
      string(REPLACE "@ENGINE@" "${engine}" name "${name}")
      string(REPLACE "@ENGINE@" "${engine}" case_args "${case_args}")
      # A test that another part of the build registered already (in the older way, by its own
      # add_test) keeps that registration.
      if(TEST ${name})
        continue()
      endif()
      add_test(NAME ${name} COMMAND ${runner} ${file} ${case_args})
      set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
      boltramixen_layer_of(${name} "${decl_Labels}" layer)
      boltramixen_apply_declaration(${name} ${layer})
    endforeach()
  endforeach()
  set(${out} ON PARENT_SCOPE)
endfunction()

# Every script under FOLDER that declares tests, registered. A script that declares none is a
# helper, which a file among the globs REFERRING... (each taken as GLOB.sh, GLOB.py and the
# like) must name (sourced, imported, run); one
# that none names would be a test that ctest never runs, and configuring fails.
function(boltramixen_register_scripts folder)
  file(GLOB_RECURSE scripts CONFIGURE_DEPENDS ${folder}/*.sh ${folder}/*.py ${folder}/*.mjs)
  list(SORT scripts)
  # The code that may name a helper: scripts, modules, CMake files (not the data beside them,
  # nor what running the tests leaves, such as Python's caches).
  set(referring_globs "")
  foreach(glob ${ARGN})
    foreach(ending sh py mjs js cmake txt)
      list(APPEND referring_globs ${glob}.${ending})
    endforeach()
  endforeach()
  file(GLOB_RECURSE referring_files CONFIGURE_DEPENDS ${referring_globs})
  list(FILTER referring_files EXCLUDE REGEX "/__pycache__/")
  set(referring_text "")
  foreach(other ${referring_files})
    file(READ ${other} text)
    string(APPEND referring_text "${text}")
  endforeach()
  foreach(script ${scripts})
    boltramixen_register_file(${script} declared)
    if(declared)
      continue()
    endif()
    get_filename_component(base ${script} NAME)
    string(REGEX REPLACE "[.](py|mjs)$" "" module ${base})
    string(FIND "${referring_text}" "${base}" at)
    string(FIND "${referring_text}" "import ${module}" imported_at)
    string(FIND "${referring_text}" "from ${module} import" imported_from_at)
    if(at EQUAL -1 AND imported_at EQUAL -1 AND imported_from_at EQUAL -1)
      file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${script})
      message(FATAL_ERROR "${relative} declares no test (a \"Test:\" line in its opening "
                          "comment, tests/registry.cmake) and no other file uses it: ctest would "
                          "never run it")
    endif()
  endforeach()
endfunction()
