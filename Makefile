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

.PHONY: fuzz

# The line editor fuzzer, long; what it finds stays in $(BUILD)/fuzz/long for the next run.
fuzz: build
	bash fuzz/run_fuzz.sh $(BUILD)/fuzz/line_editor_fuzz $(BUILD)/fuzz/long keep \
	    -max_total_time=$(FUZZ_SECONDS)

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
