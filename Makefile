# The two entry points: `make run` and `make test`. Both install what is
# missing first, so they work on a fresh Debian/Ubuntu machine.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_ARGS ?=

.PHONY: deps configure build run test bench package translations clean

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -x $(BUILD)/twinsweep ]; then $(BUILD)/twinsweep; else $(BUILD)/twinsweep-scan --help; fi

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	@bench/run-bench

# The Debian package: $(BUILD)/twinsweep_<version>_<arch>.deb.
package: build
	@cd $(BUILD) && cpack -G DEB

clean:
	@rm -rf $(BUILD)

# Refreshes translations/*.ts from the texts in the code (then translate them
# and commit); the build compiles them.
LUPDATE ?= /usr/lib/qt6/bin/lupdate
translations:
	@$(LUPDATE) -locations none -no-obsolete -I . app platform/ui platform/SizeFormat.cpp review removal classic -ts translations/twinsweep_de.ts
