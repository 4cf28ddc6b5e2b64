# SPDX-License-Identifier: MIT
# Makes CPack's zip depend on the sources alone. Before packing (CPACK_PRE_BUILD_SCRIPTS) every
# staged file and folder gets the time SOURCE_DATE_EPOCH names, or 1980-01-01, the oldest a
# zip holds. After packing (CPACK_POST_BUILD_SCRIPTS) the zip is written again with its
# entries in name order: CPack takes them in the order the file system lists them.
set(epoch $ENV{SOURCE_DATE_EPOCH})
if(NOT epoch)
  set(epoch 315532800)
endif()
set(top ${CPACK_TEMPORARY_INSTALL_DIRECTORY})
get_filename_component(top_name ${top} NAME)
get_filename_component(top_parent ${top} DIRECTORY)

if(NOT CPACK_PACKAGE_FILES)
  file(GLOB_RECURSE staged LIST_DIRECTORIES true ${top}/*)
  foreach(path ${top} ${staged})
    execute_process(COMMAND touch -h -d @${epoch} ${path} RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "cannot set the time of ${path}")
    endif()
  endforeach()
  return()
endif()

# Only files: an entry given as a folder would bring its contents in listing order again.
file(GLOB_RECURSE entries RELATIVE ${top_parent} ${top}/*)
list(SORT entries)
foreach(package ${CPACK_PACKAGE_FILES})
  file(REMOVE ${package})
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${package} --format=zip -- ${entries}
                  WORKING_DIRECTORY ${top_parent} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot write ${package} again in name order")
  endif()
endforeach()
