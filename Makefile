# SPDX-License-Identifier: MIT
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all run test deps configure build clean format

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/boltramixen

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.hpp' | grep -v fonts_data)

clean:
	rm -rf $(BUILD)

# ---- robustness and performance ----

FUZZ_SECONDS ?= 600

.PHONY: fuzz test-sanitize bench

# The line editor fuzzer, long; what it finds stays in $(BUILD)/fuzz/long for the next run.
fuzz: build
	bash fuzz/run_fuzz.sh $(BUILD)/fuzz/line_editor_fuzz $(BUILD)/fuzz/long keep \
	    -max_total_time=$(FUZZ_SECONDS)

# Every test, with the programs and tests built under AddressSanitizer and
# UndefinedBehaviorSanitizer; any report fails the test that met it. The fuzzer, sanitized
# already, runs in make test only.
SANITIZE_BUILD ?= build-sanitize
SANITIZE_FLAGS = -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
# Leaks in libraries beneath SDL are not ours to fix: D-Bus, which SDL_Init opens, keeps a
# buffer it never frees.
SANITIZE_ENV = ASAN_OPTIONS=exitcode=86:detect_leaks=1:strict_string_checks=1 \
               LSAN_OPTIONS=suppressions=$(abspath $(SANITIZE_BUILD))/lsan.supp \
               UBSAN_OPTIONS=print_stacktrace=1:exitcode=87

test-sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DCMAKE_CXX_FLAGS="$(SANITIZE_FLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE_FLAGS)" >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	@printf 'leak:libdbus-1.so\n' >$(SANITIZE_BUILD)/lsan.supp
	cd $(SANITIZE_BUILD) && $(SANITIZE_ENV) ctest --output-on-failure -j $(JOBS) -E '^fuzz[.]'

# The game against a bare SDL2 window (bench/floor.cpp) and against its targets, under Xvfb:
# start-up, memory, processor while waiting, key to screen, delays, tones, replay speed.
# Several minutes; not part of make test. BENCH_ARGS="--runs 3 --only startup,cpu" and the
# like choose less.
bench: build
	@mkdir -p $(BUILD)/bench
	@c++ -std=c++20 -O2 -Wall -Wextra -Wpedantic bench/floor.cpp \
	    $$(pkg-config --cflags --libs sdl2) -o $(BUILD)/bench/floor
	python3 bench/bench.py --game $(BUILD)/boltramixen --replay $(BUILD)/boltramixen-replay \
	    --floor $(BUILD)/bench/floor $(BENCH_ARGS)

# ---- installing and packaging ----

PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: install deb screenshots

# The programs, desktop entry, icons and manual page under $(DESTDIR)$(PREFIX).
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# $(BUILD)/boltramixen_VERSION_ARCH.deb
deb: build
	@bash packaging/make_deb.sh $(BUILD)

# The README's pictures, drawn by the replay from scripted sessions.
screenshots: build
	@bash docs/screenshots/take.sh $(BUILD)/boltramixen-replay docs/screenshots
