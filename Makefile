# SPDX-License-Identifier: MIT
# The developer's and player's entry points: build, play, test, install, package, benchmark.
# Only run and test install packages (scripts/install-deps.sh); everything else says what is
# missing instead.
BUILD ?= build
WINDOWS_BUILD ?= build-windows
JOBS ?= $(shell nproc)
# ctest runs twice as many tests as there are cores: most end-to-end tests wait on Xvfb, Wine,
# Chromium or a real-time session and leave their core idle. A test that keeps cores busy says
# how many with its Processors line, and ctest counts it so (tests/registry.cmake).
TEST_JOBS ?= $(shell echo $$((2 * $(JOBS))))
MAKEFLAGS += --no-print-directory

# Builds are reproducible for one SOURCE_DATE_EPOCH; unset, it is the last commit's date.
ifeq ($(SOURCE_DATE_EPOCH),)
SOURCE_DATE_EPOCH := $(shell git -C "$(CURDIR)" log -1 --format=%ct 2>/dev/null)
endif
ifneq ($(SOURCE_DATE_EPOCH),)
export SOURCE_DATE_EPOCH
endif

# ON or OFF forces the tests in or out of $(BUILD); empty keeps what $(BUILD) has (a fresh
# tree has them when GoogleTest is installed).
TESTING ?=

.PHONY: all run test deps-run deps-test configure build programs clean format format-check lint \
        web web-site web-serve

all: build

deps-run:
	@scripts/install-deps.sh run

deps-test:
	@scripts/install-deps.sh run test

# WERROR=ON makes every compiler warning an error (CI builds so).
WERROR ?= OFF

configure:
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBOLTRAMIXEN_WERROR=$(WERROR) \
	    -DBOLTRAMIXEN_WINDOWS_BUILD=$(abspath $(WINDOWS_BUILD)) \
	    -DBOLTRAMIXEN_WEB_BUILD=$(abspath $(WEB_BUILD)) \
	    $(if $(TESTING),-DBUILD_TESTING=$(TESTING)) >/dev/null

# Everything: the programs, and the tests and fuzzers when $(BUILD) has them.
build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only what make install puts in place: the programs, the icons, the manual page.
programs: configure
	@cmake --build $(BUILD) -j $(JOBS) --target programs

# A fresh $(BUILD) is configured without the tests, whose GoogleTest make run does not
# install; one that has them keeps them (only the programs are built either way).
run:
	@scripts/install-deps.sh run
	@$(MAKE) programs $(if $(wildcard $(BUILD)/CMakeCache.txt),,TESTING=OFF)
	$(BUILD)/boltramixen

# The Windows zip and the browser's site are built by the tests that need them (fixtures
# windows.zip and web.site), so ctest after any build tests the current sources.
test:
	@scripts/install-deps.sh run test windows web
	@$(MAKE) build TESTING=ON
	cd $(BUILD) && ctest --output-on-failure -j $(TEST_JOBS)

# The static site in $(WEB_BUILD)/site: the game as WebAssembly behind its browser host. The
# native replay draws the favicon.
WEB_BUILD ?= build-web
WEB_PORT ?= 8000
web:
	@scripts/install-deps.sh run web
	@$(MAKE) programs
	@$(MAKE) web-site

web-site:
	@JOBS=$(JOBS) scripts/web-site.sh $(WEB_BUILD) $(BUILD)/boltramixen-replay

# The site on http://127.0.0.1:$(WEB_PORT)/ for playing locally.
web-serve: web
	python3 -m http.server --bind 127.0.0.1 --directory $(WEB_BUILD)/site $(WEB_PORT)

# The tracked C++ sources but the generated fonts, in the repository's style (clang-format 14).
FORMAT_SOURCES = $$(git ls-files '*.cpp' '*.hpp' | grep -v '^src/platform/fonts_data[.]cpp$$')

format:
	clang-format-14 -i $(FORMAT_SOURCES)

# Fails, naming each line, where a source is not in the repository's style.
format-check:
	clang-format-14 --dry-run --Werror $(FORMAT_SOURCES)

# Static analysis: clang-tidy with the checks of .clang-tidy over every source, as the build
# that compiles it does: the programs, tests and fuzzers with clang-tidy 14; the Windows-only
# sources (MinGW's headers) and the browser's host (wasm32, libc++ 19) with clang-tidy 19 and
# the cross builds' flags, so both cross builds are brought up to date first. Any finding, or a
# source no build compiles, fails (scripts/lint.sh). Clean results are cached by what decides
# them.
lint: build
	@JOBS=$(JOBS) WERROR=$(WERROR) scripts/windows-zip.sh $(WINDOWS_BUILD) $(BUILD)/icons >/dev/null
	@JOBS=$(JOBS) scripts/web-site.sh $(WEB_BUILD) $(BUILD)/boltramixen-replay >/dev/null
	@scripts/lint.sh $(JOBS) $(BUILD) $(BUILD)/fuzz $(WINDOWS_BUILD)/cross $(WEB_BUILD)

clean:
	rm -rf $(BUILD) $(WINDOWS_BUILD)/cross $(WINDOWS_BUILD)/_CPack_Packages

# ---- Windows ----

.PHONY: windows windows-zip bench-windows

# $(WINDOWS_BUILD)/boltramixen-VERSION-win64.zip: both programs cross-built with MinGW-w64,
# SDL2.dll, README.txt and the licences. SDL2, zlib and libpng are built once per machine from
# Debian's source packages into a cache (scripts/windows-deps.sh), linked as
# $(WINDOWS_BUILD)/deps; the icon is the native build's. Prints the zip's path.
windows:
	@scripts/install-deps.sh run windows
	@$(MAKE) windows-zip

windows-zip: programs
	@JOBS=$(JOBS) WERROR=$(WERROR) scripts/windows-zip.sh $(WINDOWS_BUILD) $(BUILD)/icons

# The Windows game against a bare SDL2 window cross-built the same way (bench/floor.cpp, the
# cross build's target bench_floor), both under Wine on Xvfb: start-up and peak memory, with
# where the memory goes. Not part of make test. BENCH_ARGS="--runs 3" chooses fewer runs.
bench-windows: programs
	@zip=$$(JOBS=$(JOBS) WERROR=$(WERROR) scripts/windows-zip.sh $(WINDOWS_BUILD) $(BUILD)/icons | \
	    tail -n 1) && \
	cmake --build $(WINDOWS_BUILD)/cross -j $(JOBS) --target bench_floor && \
	python3 bench/bench_windows.py --zip "$$zip" --floor $(WINDOWS_BUILD)/cross/bench/floor.exe \
	    $(BENCH_ARGS)

# ---- robustness and performance ----

FUZZ_SECONDS ?= 600

.PHONY: fuzz test-sanitize bench bench-web

# Every fuzz/NAME_fuzz.cpp, as the build finds them (cmake/sources.cmake).
FUZZERS ?= $(sort $(patsubst fuzz/%_fuzz.cpp,%,$(wildcard fuzz/*_fuzz.cpp)))

# Each fuzzer, long; what it finds stays in $(BUILD)/fuzz/long_NAME for the next run.
fuzz: build
	for f in $(FUZZERS); do \
	    bash fuzz/run_fuzz.sh $$f $(BUILD)/fuzz/$${f}_fuzz $(BUILD)/fuzz/long_$$f keep \
	        -max_total_time=$(FUZZ_SECONDS) || exit 1; \
	done

# Every test, with the programs and tests built under AddressSanitizer and
# UndefinedBehaviorSanitizer; any report fails the test that met it. The fuzzers, sanitized
# already, are neither built nor run here; the tests labelled package, windows or browser,
# which test packaging and other hosts rather than memory safety, run in make test only.
SANITIZE_BUILD ?= build-sanitize
SANITIZE_FLAGS = -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
# Leaks in libraries beneath SDL are not ours to fix: D-Bus, which SDL_Init opens, keeps a
# buffer it never frees. The list of suppressions used is not printed: it would be added to the
# standard error that tests compare.
SANITIZE_ENV = ASAN_OPTIONS=exitcode=86:detect_leaks=1:strict_string_checks=1 \
               LSAN_OPTIONS=suppressions=$(abspath $(SANITIZE_BUILD))/lsan.supp:print_suppressions=0 \
               UBSAN_OPTIONS=print_stacktrace=1:exitcode=87

test-sanitize:
	@scripts/install-deps.sh run test
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
	    -DBOLTRAMIXEN_WERROR=$(WERROR) -DBOLTRAMIXEN_FUZZERS=OFF \
	    -DCMAKE_CXX_FLAGS="$(SANITIZE_FLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE_FLAGS)" >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	@printf 'leak:libdbus-1.so\n' >$(SANITIZE_BUILD)/lsan.supp
	cd $(SANITIZE_BUILD) && $(SANITIZE_ENV) ctest --output-on-failure -j $(TEST_JOBS) \
	    -LE '^(package|windows|browser)$$'

# The game against a bare SDL2 window (bench/floor.cpp) and against its targets, under Xvfb:
# start-up, memory, processor while waiting, key to screen, delays, tones, replay speed.
# Several minutes; not part of make test. BENCH_ARGS="--runs 3 --only startup,cpu" and the
# like choose less.
bench: build
	@$(MAKE) web-site
	@cmake --build $(BUILD) -j $(JOBS) --target bench_floor
	python3 bench/bench.py --game $(BUILD)/boltramixen --replay $(BUILD)/boltramixen-replay \
	    --floor $(BUILD)/bench/floor $(BENCH_ARGS)
	node bench/web/web_bench.mjs --site $(abspath $(WEB_BUILD))/site \
	    --replay $(abspath $(BUILD))/boltramixen-replay $(WEB_BENCH_ARGS)

# The browser's figures alone: the game's page against a bare page, in headless Chromium.
# WEB_BENCH_ARGS="--runs 3 --seconds 3" and the like choose less.
bench-web: build
	@$(MAKE) web-site
	node bench/web/web_bench.mjs --site $(abspath $(WEB_BUILD))/site \
	    --replay $(abspath $(BUILD))/boltramixen-replay $(WEB_BENCH_ARGS)

# ---- installing and packaging ----

PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: install uninstall deb screenshots

# The programs (stripped: the Debian package strips its own, keeping the symbols apart),
# desktop entry, AppStream metainfo, icons, manual page and notices under $(DESTDIR)$(PREFIX).
# Builds only those (never the tests) and installs no package. The folders it creates are
# listed in $(BUILD)/install_folders.txt for make uninstall.
install: programs
	@DESTDIR="$(DESTDIR)" bash scripts/install.sh $(BUILD) "$(PREFIX)"

# Removes what the last make install from $(BUILD) put in place, as its manifest lists it,
# and the folders it created once they are empty (give the same DESTDIR).
uninstall:
	@DESTDIR="$(DESTDIR)" bash scripts/uninstall.sh $(BUILD)/install_manifest.txt

# The Debian package, from debian/ with dpkg-buildpackage, into $(BUILD): the .deb, its
# debug symbols, .buildinfo and .changes. Prints the .deb's path.
deb:
	@bash packaging/make_deb.sh $(BUILD)

# The README's pictures, drawn by the replay from scripted sessions.
screenshots: programs
	@bash docs/screenshots/take.sh $(BUILD)/boltramixen-replay docs/screenshots
