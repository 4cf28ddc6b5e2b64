#!/bin/bash
# SPDX-License-Identifier: MIT
# The fixture of the tests under Wine: the Windows zip built from the current sources, as make
# windows builds it (scripts/windows-zip.sh); a missing MinGW-w64 fails it by name.
#   zip.sh WINDOWS_BUILD NATIVE_ICONS
# Test: windows.zip @WINDOWS_BUILD@ @BUILD@/icons
# Sets up: windows_zip
# Processors: 4  (four compilers at a time)
# Environment: JOBS=4
# Timeout: 1800
# Cost: 200  (the longest fixture, which the tests under Wine wait for: started first)
# Lock: apt_sources  (it may add deb-src entries to /etc/apt and run apt-get)
exec bash "$(dirname "$0")/../../scripts/windows-zip.sh" "$@"
