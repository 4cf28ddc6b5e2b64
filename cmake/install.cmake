# SPDX-License-Identifier: MIT
# Installation as a desktop game: both programs, the desktop entry, icons drawn from the
# title screen, and the manual page in section 6.
include(GNUInstallDirs)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(GZIP_PROGRAM gzip REQUIRED)

install(TARGETS boltramixen boltramixen-replay RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${CMAKE_SOURCE_DIR}/data/boltramixen.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The icons are the replay's picture of the main menu, cropped and scaled; they follow every
# change of the title screen.
set(icon_sizes 32 48 64 128 256)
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

# The manual page, compressed as Debian keeps them (no name or time stamp in the gzip header).
set(man_page ${CMAKE_BINARY_DIR}/man/boltramixen.6.gz)
add_custom_command(
  OUTPUT ${man_page}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
  COMMAND sh -c "\"$0\" -9n -c \"$1\" > \"$2\"" ${GZIP_PROGRAM}
          ${CMAKE_SOURCE_DIR}/man/boltramixen.6 ${man_page}
  DEPENDS ${CMAKE_SOURCE_DIR}/man/boltramixen.6
  VERBATIM)
add_custom_target(man_page ALL DEPENDS ${man_page})
install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# boltramixen-replay is documented on the same page.
install(CODE "file(CREATE_LINK boltramixen.6.gz
  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man6/boltramixen-replay.6.gz\"
  SYMBOLIC)")

# The font data's acknowledgements travel with the program.
if(EXISTS ${CMAKE_SOURCE_DIR}/NOTICE.fonts)
  install(FILES ${CMAKE_SOURCE_DIR}/NOTICE.fonts DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
