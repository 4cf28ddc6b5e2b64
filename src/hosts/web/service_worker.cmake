# SPDX-License-Identifier: MIT
# Writes the site's service worker from its template: the files it keeps and a cache named by
# a hash of their contents (run by web.cmake once the files are built).
# esbuild minifies it.
#   cmake -DSITE=DIR -DFILES=a;b;... -DTEMPLATE=sw.js -DOUTPUT=DIR/sw.js -DESBUILD=esbuild
#         -P service_worker.cmake
set(hashes "")
set(listed "'./'")
foreach(file IN LISTS FILES)
  file(SHA256 ${SITE}/${file} hash)
  string(APPEND hashes "${file} ${hash}\n")
  string(APPEND listed ", '${file}'")
endforeach()
string(SHA256 site_hash "${hashes}")
string(SUBSTRING ${site_hash} 0 16 SITE_HASH)
set(SITE_FILES ${listed})
configure_file(${TEMPLATE} ${OUTPUT}.in.js @ONLY)
execute_process(
  COMMAND ${ESBUILD} ${OUTPUT}.in.js --minify --log-level=warning --outfile=${OUTPUT}
          "--banner:js=// SPDX-License-Identifier: MIT. BOLTRAMIXEN's service worker (src/hosts/web/sw.js), minified."
  RESULT_VARIABLE failed)
file(REMOVE ${OUTPUT}.in.js)
if(failed)
  message(FATAL_ERROR "esbuild could not minify the service worker")
endif()
