# SPDX-License-Identifier: MIT
# Every layer's sources, the one list of them: the main build, the WebAssembly build and the
# fuzzers' build take their files from here. From the bottom up:
#   game      src/shell, src/bomb, src/cards, src/common: sees graphics.hpp and console.hpp
#   core      src/platform: the services behind those two headers, and backend.hpp
#   shared    src/hosts/shared: what hosts reuse (keyboard, tones, clock, placement, files)
#   hosts     src/hosts/sdl, src/hosts/headless, src/hosts/web
#   programs  src/app: the main functions, the command line, the settings file
set(boltramixen_game_sources
  src/bomb/bomb.cpp
  src/cards/cards.cpp
  src/common/screens.cpp
  src/shell/shell.cpp)
set(boltramixen_core_sources
  src/platform/console_window.cpp
  src/platform/fonts_data.cpp
  src/platform/keyboard_buffer.cpp
  src/platform/line_editor.cpp
  src/platform/services.cpp
  src/platform/surface.cpp)
# The shared parts that need nothing beyond the C++ library, on every host and in the wasm.
set(boltramixen_shared_sources
  src/hosts/shared/captions.cpp
  src/hosts/shared/delay_timeline.cpp
  src/hosts/shared/error_text.cpp
  src/hosts/shared/file_names.cpp
  src/hosts/shared/input_text.cpp
  src/hosts/shared/key_script.cpp
  src/hosts/shared/pc_keyboard.cpp
  src/hosts/shared/session_file.cpp
  src/hosts/shared/session_playback.cpp
  src/hosts/shared/session_watch.cpp
  src/hosts/shared/sharp_scale.cpp
  src/hosts/shared/tone_schedule.cpp)
# The shared parts of the desktop hosts: a real clock, the screenshot's place, the icon, the
# lock two games' settings saves take turns by.
set(boltramixen_desktop_shared_sources
  src/hosts/shared/clock.cpp
  src/hosts/shared/file_sharing.cpp
  src/hosts/shared/icon_data.cpp
  src/hosts/shared/screenshot.cpp)
# The one PNG writer (libpng).
set(boltramixen_png_sources src/hosts/shared/png_file.cpp)
set(boltramixen_headless_sources src/hosts/headless/headless_backend.cpp)
set(boltramixen_sdl_sources
  src/hosts/sdl/sdl_backend.cpp
  src/hosts/sdl/sdl_events.cpp
  src/hosts/sdl/hang_up.cpp
  src/hosts/sdl/sdl_sound.cpp
  src/hosts/sdl/sdl_video.cpp
  src/hosts/sdl/timing_log.cpp
  src/hosts/sdl/x11_errors.cpp)
set(boltramixen_web_sources
  src/hosts/web/web_host.cpp
  src/hosts/web/web_runtime.cpp)
set(boltramixen_options_sources src/app/options.cpp)
set(boltramixen_settings_sources src/app/settings.cpp)
set(boltramixen_replay_options_sources src/app/replay_options.cpp)
set(boltramixen_session_attach_sources src/app/session_attach.cpp)

# The files of list whose names (without folder) are given, as absolute paths, into out; a
# name that is not in the list stops the configuration.
function(boltramixen_sources_named out list)
  set(found)
  foreach(name ${ARGN})
    set(match)
    foreach(file ${${list}})
      get_filename_component(file_name ${file} NAME)
      if(file_name STREQUAL name)
        set(match ${PROJECT_SOURCE_DIR}/${file})
      endif()
    endforeach()
    if(NOT match)
      message(FATAL_ERROR "${name} is not in ${list} (cmake/sources.cmake)")
    endif()
    list(APPEND found ${match})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The fuzzers, one for each fuzz/NAME_fuzz.cpp: the fuzzers' build makes each, the main build
# gives each a short run as the test fuzz.NAME, and make fuzz runs each at length (the Makefile
# finds them by the same name). Adding a fuzzer is adding its file.
file(GLOB boltramixen_fuzzer_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/../fuzz/*_fuzz.cpp)
set(boltramixen_fuzzers)
foreach(file ${boltramixen_fuzzer_files})
  get_filename_component(name ${file} NAME_WE)
  string(REGEX REPLACE "_fuzz$" "" name ${name})
  list(APPEND boltramixen_fuzzers ${name})
endforeach()
list(SORT boltramixen_fuzzers)
