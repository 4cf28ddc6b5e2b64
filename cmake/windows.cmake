# SPDX-License-Identifier: MIT
# The Windows programs and their zip: static C and C++ runtimes, the game as a GUI program,
# icon and version resources, and CPack's ZIP with SDL2.dll, a README and the licences.
# Included by the top-level CMakeLists.txt when cross-building with MinGW-w64.

# Only system DLLs and SDL2.dll at run time. No link time stamp, so a build is reproducible.
foreach(program boltramixen boltramixen-replay)
  target_link_options(${program} PRIVATE -static -static-libgcc -static-libstdc++
                      -Wl,--no-insert-timestamp)
endforeach()
# GNU ld orders a program's imports by the paths of the import libraries it was given. SDL2's
# is linked from a copy in the build folder, which the link names relative to that folder, so
# the order, and the program, is the same wherever the build and the libraries are.
foreach(config "" _RELEASE)
  get_target_property(sdl2_implib SDL2::SDL2 IMPORTED_IMPLIB${config})
  if(sdl2_implib)
    configure_file(${sdl2_implib} ${CMAKE_BINARY_DIR}/sdl2/libSDL2.dll.a COPYONLY)
    set_target_properties(SDL2::SDL2 PROPERTIES IMPORTED_IMPLIB${config}
                                                ${CMAKE_BINARY_DIR}/sdl2/libSDL2.dll.a)
  endif()
endforeach()
# A GUI program: its messages go to the starter's console or a message box.
set_target_properties(boltramixen PROPERTIES WIN32_EXECUTABLE ON)
target_sources(boltramixen PRIVATE ${CMAKE_SOURCE_DIR}/src/app/windows_messages.cpp)
# The wide command line is split by CommandLineToArgvW; the Pictures folder is a known folder.
target_link_libraries(platform PUBLIC shell32 ole32 uuid)

# The icon is the Linux icons' images (drawn by the native build from the title screen) in
# one .ico.
set(BOLTRAMIXEN_NATIVE_ICONS "${CMAKE_SOURCE_DIR}/build/icons" CACHE PATH
    "The native build's icons folder (NxN/apps/boltramixen.png)")
find_program(IMAGEMAGICK_CONVERT NAMES convert-im6.q16 convert REQUIRED)
set(ico_sizes 16 32 48 64 128 256)
set(ico_sources)
foreach(size ${ico_sizes})
  list(APPEND ico_sources ${BOLTRAMIXEN_NATIVE_ICONS}/${size}x${size}/apps/boltramixen.png)
endforeach()
set(ico_file ${CMAKE_BINARY_DIR}/boltramixen.ico)
add_custom_command(
  OUTPUT ${ico_file}
  COMMAND ${IMAGEMAGICK_CONVERT} ${ico_sources} -strip ${ico_file}
  DEPENDS ${ico_sources}
  COMMENT "Making the .ico from the native build's icons"
  VERBATIM)
add_custom_target(windows_icon DEPENDS ${ico_file})

set(rc_major ${PROJECT_VERSION_MAJOR})
set(rc_minor 0)
set(rc_patch 0)
if(PROJECT_VERSION_MINOR)
  set(rc_minor ${PROJECT_VERSION_MINOR})
endif()
if(PROJECT_VERSION_PATCH)
  set(rc_patch ${PROJECT_VERSION_PATCH})
endif()
set(RC_VERSION_COMMAS "${rc_major},${rc_minor},${rc_patch},0")
set(RC_VERSION_DOTS "${rc_major}.${rc_minor}.${rc_patch}.0")
set(RC_ICON ${ico_file})
foreach(program boltramixen boltramixen-replay)
  set(RC_NAME ${program})
  if(program STREQUAL boltramixen)
    set(RC_DESCRIPTION "BOLTRAMIXEN, the keyboard game")
  else()
    set(RC_DESCRIPTION "BOLTRAMIXEN's headless runner")
  endif()
  set(RC_MANIFEST ${CMAKE_BINARY_DIR}/${program}.manifest)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/boltramixen.manifest.in ${RC_MANIFEST}
                 @ONLY)
  set(rc_file ${CMAKE_BINARY_DIR}/${program}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/boltramixen.rc.in ${rc_file} @ONLY)
  set_source_files_properties(${rc_file} PROPERTIES OBJECT_DEPENDS "${ico_file};${RC_MANIFEST}")
  target_sources(${program} PRIVATE ${rc_file})
  add_dependencies(${program} windows_icon)
endforeach()

# The zip: the game, SDL2.dll, README.txt and the licences at its top folder; the runner, a
# console program that needs no SDL2.dll, in tools\, so that it does not look like a second
# game to double-click.
install(TARGETS boltramixen RUNTIME DESTINATION .)
install(TARGETS boltramixen-replay RUNTIME DESTINATION tools)
get_target_property(sdl2_dll SDL2::SDL2 IMPORTED_LOCATION_RELEASE)
if(NOT sdl2_dll)
  get_target_property(sdl2_dll SDL2::SDL2 IMPORTED_LOCATION)
endif()
install(FILES ${sdl2_dll} DESTINATION .)
# Text files as Explorer opens them: named .txt, with Windows line ends.
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/README.txt.in
               ${CMAKE_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
foreach(notice LICENSE NOTICE.fonts)
  file(READ ${CMAKE_SOURCE_DIR}/${notice} text)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/${notice}.txt CONTENT "${text}" @ONLY
       NEWLINE_STYLE CRLF)
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/README.txt ${CMAKE_BINARY_DIR}/LICENSE.txt
              ${CMAKE_BINARY_DIR}/NOTICE.fonts.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME boltramixen)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME boltramixen-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_STRIP_FILES ON)
# Fixed times (SOURCE_DATE_EPOCH) and name order: two builds of the same sources, the same zip.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/zip_reproducible.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/zip_reproducible.cmake)
include(CPack)
