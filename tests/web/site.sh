#!/bin/bash
# SPDX-License-Identifier: MIT
# The fixture of the browser tests: the site built from the current sources, as make web
# builds it (scripts/web-site.sh); a missing clang-19 for wasm32 fails it by name.
#   site.sh WEB_BUILD REPLAY
# Test: web.site @WEB_BUILD@ @REPLAY@
# Sets up: web_site
# Processors: 4  (four compilers at a time)
# Environment: JOBS=4
# Timeout: 600
# Cost: 100  (the fixture the browser tests wait for: started early)
exec bash "$(dirname "$0")/../../scripts/web-site.sh" "$@"
