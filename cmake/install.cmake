# SPDX-License-Identifier: MIT
# Installation as a desktop game: both programs, the desktop entry and AppStream metainfo,
# icons drawn from the title screen, the manual page in section 6, the licence and the fonts'
# notices. The target `programs` builds all that is installed, and nothing else.
include(GNUInstallDirs)
# The desktop's name of the game: the desktop entry and the metainfo are named after it.
set(app_id invalid.boltramixen.boltramixen)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(GZIP_PROGRAM gzip REQUIRED)

install(TARGETS boltramixen boltramixen-replay RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${CMAKE_SOURCE_DIR}/data/${app_id}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/${app_id}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icons are the replay's picture of the main menu, cropped to the fan and the frame,
# transparent around them, and scaled; they follow every change of the title screen. The
# window's own icon (src/hosts/shared/icon_data.cpp) is the same drawing at 48 pixels, committed
# with its generator; a test fails when it no longer matches.
set(icon_sizes 16 32 48 64 128 256)
set(icon_dir ${CMAKE_BINARY_DIR}/icons)
set(icon_files)
foreach(size ${icon_sizes})
  list(APPEND icon_files ${icon_dir}/${size}x${size}/apps/boltramixen.png)
endforeach()
add_custom_command(
  OUTPUT ${icon_files}
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/make_icon.py
          --replay $<TARGET_FILE:boltramixen-replay> --out-dir ${icon_dir} ${icon_sizes}
  DEPENDS boltramixen-replay ${CMAKE_SOURCE_DIR}/tools/make_icon.py
          ${CMAKE_SOURCE_DIR}/tools/png_rgb.py
  COMMENT "Drawing the icons from the title screen"
  VERBATIM)
add_custom_target(icons ALL DEPENDS ${icon_files})
install(DIRECTORY ${icon_dir}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

# The manual page from its template: the project's version in its title line and the
# glossary's rows (man_glossary, from src/hosts/shared/captions.cpp) in its section on what the
# screens say; compressed as Debian keeps them (no name or time stamp in the gzip header).
configure_file(${CMAKE_SOURCE_DIR}/man/boltramixen.6.in ${CMAKE_BINARY_DIR}/man/boltramixen.6.part
               @ONLY)
add_executable(man_glossary src/app/man_glossary.cpp)
target_link_libraries(man_glossary PRIVATE host_shared)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/man/boltramixen.6
  COMMAND man_glossary ${CMAKE_BINARY_DIR}/man/boltramixen.6.part ${CMAKE_BINARY_DIR}/man/boltramixen.6
  DEPENDS man_glossary ${CMAKE_BINARY_DIR}/man/boltramixen.6.part
  COMMENT "The manual page with the glossary"
  VERBATIM)
set(man_page ${CMAKE_BINARY_DIR}/man/boltramixen.6.gz)
add_custom_command(
  OUTPUT ${man_page}
  COMMAND sh -c "\"$0\" -9n -c \"$1\" > \"$2\"" ${GZIP_PROGRAM}
          ${CMAKE_BINARY_DIR}/man/boltramixen.6 ${man_page}
  DEPENDS ${CMAKE_BINARY_DIR}/man/boltramixen.6
  VERBATIM)
add_custom_target(man_page ALL DEPENDS ${man_page})
install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# boltramixen-replay is documented on the same page. The link goes into the install manifest
# too, so that make uninstall removes it.
# The manifest lists paths without DESTDIR, as CMake's own entries do.
install(CODE "set(link \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man6/boltramixen-replay.6.gz\")
  message(STATUS \"Installing: \$ENV{DESTDIR}\${link}\")
  file(CREATE_LINK boltramixen.6.gz \"\$ENV{DESTDIR}\${link}\" SYMBOLIC)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${link}\")")

# The licence and the font data's acknowledgements travel with the programs.
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/NOTICE.fonts
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

add_custom_target(programs DEPENDS boltramixen boltramixen-replay icons man_page)
