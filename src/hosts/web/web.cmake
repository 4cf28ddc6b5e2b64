# SPDX-License-Identifier: MIT
# The WebAssembly build (toolchain cmake/wasi-toolchain.cmake): the libraries platform, game and
# host_shared, defined before this with the desktop build's own source lists, behind the
# browser host of src/hosts/web, and the static site in ${CMAKE_BINARY_DIR}/site: the page, its
# modules bundled by esbuild, the manifest, the service worker and the icons, which the native
# replay program draws (BOLTRAMIXEN_REPLAY).
set(BOLTRAMIXEN_REPLAY "" CACHE FILEPATH "the native boltramixen-replay, for the favicon")
find_program(WASM_OPT wasm-opt REQUIRED)

# A reactor, not a command: the host calls exports between the program's waits, and a command's
# exports would each run the static constructors again.
add_link_options(-mexec-model=reactor -Wl,-z,stack-size=1048576 -Wl,--strip-all)

boltramixen_layer(web_host src/hosts/web ${boltramixen_web_sources})
target_link_libraries(web_host PUBLIC host_shared)

add_executable(boltramixen-unsuspended src/app/main_web.cpp)
# The layers are object libraries here (CMakeLists.txt), whose objects reach only a program that
# names them: every one is named.
target_link_libraries(boltramixen-unsuspended PRIVATE game platform host_shared web_host version)

# Link-time optimisation of the whole program, smallest code. With the whole program's class
# hierarchy known (hidden visibility, whole-program vtables), each call through platform::backend
# becomes a direct call to the one browser host, so the calls that suspend are direct calls that
# Asyncify follows (asyncify-ignore-indirect below); the indirect calls left (stdio's writers,
# std::function callbacks, the session recorder) never reach a suspending import.
set(whole_program -Oz -flto -fwhole-program-vtables -fvisibility=hidden)
foreach(target platform game host_shared web_host boltramixen-unsuspended)
  target_compile_options(${target} PRIVATE ${whole_program})
endforeach()
target_link_options(boltramixen-unsuspended PRIVATE ${whole_program})

# The imports that suspend the program: every one must be here, or the page stops at its
# first wait.
set(suspending_imports host.wait_key,host.sleep,host.poll_keys,host.wait_until)
set(site ${CMAKE_BINARY_DIR}/site)
add_custom_command(
  OUTPUT ${site}/boltramixen.wasm
  COMMAND ${CMAKE_COMMAND} -E make_directory ${site}
  COMMAND ${WASM_OPT} $<TARGET_FILE:boltramixen-unsuspended> --asyncify
          --pass-arg=asyncify-imports@${suspending_imports} --pass-arg=asyncify-ignore-indirect
          -Oz --strip-debug --strip-producers
          -o ${site}/boltramixen.wasm
  DEPENDS boltramixen-unsuspended
  COMMENT "Asyncify: boltramixen.wasm"
  VERBATIM)

# The page and its modules: main.js imports the others (sessions.js once a session is to be
# watched), and esbuild bundles and minifies them into the site's one main.js (the first visit
# is held to 60,000 bytes gzip-compressed).
find_program(ESBUILD esbuild REQUIRED)
set(page_modules asyncify.js audio.js bar.js choosing.js endscreen.js fullscreen.js hooks.js input.js
                 keys.js loader.js main.js offline.js page.js program.js runs.js sessions.js speech.js
                 testlog.js view.js wasi.js watching.js)
list(TRANSFORM page_modules PREPEND ${CMAKE_SOURCE_DIR}/src/hosts/web/)
add_custom_command(
  OUTPUT ${site}/main.js
  COMMAND ${CMAKE_COMMAND} -E make_directory ${site}
  COMMAND ${ESBUILD} ${CMAKE_SOURCE_DIR}/src/hosts/web/main.js --bundle --minify --format=esm
          --target=es2020 --log-level=warning --outfile=${site}/main.js
          "--banner:js=// SPDX-License-Identifier: MIT. BOLTRAMIXEN's page: its modules (src/hosts/web), bundled and minified."
  DEPENDS ${page_modules}
  COMMENT "esbuild: main.js"
  VERBATIM)
set(site_files ${site}/main.js)
foreach(file src/hosts/web/index.html src/hosts/web/style.css src/hosts/web/manifest.webmanifest LICENSE
             NOTICE.fonts)
  get_filename_component(name ${file} NAME)
  add_custom_command(
    OUTPUT ${site}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/${file} ${site}/${name}
    DEPENDS ${CMAKE_SOURCE_DIR}/${file}
    VERBATIM)
  list(APPEND site_files ${site}/${name})
endforeach()

if(NOT BOLTRAMIXEN_REPLAY)
  message(FATAL_ERROR "BOLTRAMIXEN_REPLAY: the native boltramixen-replay is needed for the favicon")
endif()
# The favicon and the two icons of the manifest, for a phone's home screen.
set(icon_dir ${CMAKE_BINARY_DIR}/icon)
add_custom_command(
  OUTPUT ${site}/favicon.png ${site}/icon-192.png ${site}/icon-512.png
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/make_icon.py --replay ${BOLTRAMIXEN_REPLAY}
          --out-dir ${icon_dir} 32 192 512
  COMMAND ${CMAKE_COMMAND} -E copy ${icon_dir}/32x32/apps/boltramixen.png ${site}/favicon.png
  COMMAND ${CMAKE_COMMAND} -E copy ${icon_dir}/192x192/apps/boltramixen.png ${site}/icon-192.png
  COMMAND ${CMAKE_COMMAND} -E copy ${icon_dir}/512x512/apps/boltramixen.png ${site}/icon-512.png
  DEPENDS ${BOLTRAMIXEN_REPLAY} ${CMAKE_SOURCE_DIR}/tools/make_icon.py
  VERBATIM)

# The service worker keeps every file of the site, the program that watches sessions among
# them, so that one version is kept whole and named by the hash of all of it.
set(kept index.html style.css main.js boltramixen.wasm boltramixen-watch.wasm favicon.png
         manifest.webmanifest icon-192.png icon-512.png LICENSE NOTICE.fonts)
set(kept_paths ${kept})
list(TRANSFORM kept_paths PREPEND ${site}/)
add_custom_command(
  OUTPUT ${site}/sw.js
  COMMAND ${CMAKE_COMMAND} -DSITE=${site} "-DFILES=${kept}"
          -DTEMPLATE=${CMAKE_SOURCE_DIR}/src/hosts/web/sw.js -DOUTPUT=${site}/sw.js
          -DESBUILD=${ESBUILD}
          -P ${CMAKE_SOURCE_DIR}/src/hosts/web/service_worker.cmake
  DEPENDS ${kept_paths} ${CMAKE_SOURCE_DIR}/src/hosts/web/sw.js
          ${CMAKE_SOURCE_DIR}/src/hosts/web/service_worker.cmake
  COMMENT "The service worker, its cache named by the site's hash"
  VERBATIM)


# boltramixen-watch.wasm: the same program with the session reader and its playback, which the
# page fetches only to watch a session (sessions.js), so that a first visit loads neither.
add_executable(boltramixen-watch-unsuspended src/app/main_web.cpp ${boltramixen_session_attach_sources})
target_compile_definitions(boltramixen-watch-unsuspended PRIVATE BOLTRAMIXEN_WATCH)
target_link_libraries(boltramixen-watch-unsuspended PRIVATE game platform host_shared web_host
                                                            version)
target_compile_options(boltramixen-watch-unsuspended PRIVATE ${whole_program})
target_link_options(boltramixen-watch-unsuspended PRIVATE ${whole_program})
add_custom_command(
  OUTPUT ${site}/boltramixen-watch.wasm
  COMMAND ${CMAKE_COMMAND} -E make_directory ${site}
  COMMAND ${WASM_OPT} $<TARGET_FILE:boltramixen-watch-unsuspended> --asyncify
          --pass-arg=asyncify-imports@${suspending_imports} --pass-arg=asyncify-ignore-indirect
          -Oz --strip-debug --strip-producers -o ${site}/boltramixen-watch.wasm
  DEPENDS boltramixen-watch-unsuspended
  COMMENT "Asyncify: boltramixen-watch.wasm"
  VERBATIM)

# One target builds the whole site: the service worker's hash covers every file.
add_custom_target(site ALL DEPENDS ${site}/boltramixen.wasm ${site}/boltramixen-watch.wasm
                                   ${site_files} ${site}/favicon.png ${site}/sw.js)
