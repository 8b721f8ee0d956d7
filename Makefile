# `make run` and `make test` do everything; `make install` and `make package` ship it.
BUILD ?= build
JOBS ?= $(shell nproc)
DEMO_DRIVE ?= $(CURDIR)/.demo/C
PREFIX ?= /usr/local
DESTDIR ?=
PACKAGE_BUILD ?= build-package

CMAKE_CONFIGURE = cmake -S . -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# A first configure for running or installing leaves the tests out, so it needs no test
# packages; once `make test` has switched them on, they stay on.
PROGRAMS_ONLY = $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DKRONALYX_TESTS=OFF -DKRONALYX_BENCH=OFF)

.PHONY: run test install package build pictures

# The demo drive C is made fresh at each run, unless KRONALYX_DRIVE_C names the user's own.
run:
	@scripts/ensure-packages.sh build
	@$(CMAKE_CONFIGURE) -B $(BUILD) $(PROGRAMS_ONLY) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target kronalyx kronalyx-write
	@if [ -z "$$KRONALYX_DRIVE_C" ]; then scripts/make-demo-drive.sh $(BUILD) "$(DEMO_DRIVE)"; \
	  KRONALYX_DRIVE_C="$(DEMO_DRIVE)" $(BUILD)/kronalyx; \
	else $(BUILD)/kronalyx; fi

build:
	@scripts/ensure-packages.sh build test
	@$(CMAKE_CONFIGURE) -B $(BUILD) -DKRONALYX_TESTS=ON -DKRONALYX_BENCH=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

install:
	@scripts/ensure-packages.sh build
	@$(CMAKE_CONFIGURE) -B $(BUILD) $(PROGRAMS_ONLY) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target kronalyx_installables
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# debian/ builds it, as Debian builds its packages, from a clean copy of the sources in
# $(PACKAGE_BUILD), where the .deb lands too (dpkg-buildpackage writes beside the tree).
package:
	@scripts/ensure-packages.sh package
	@rm -rf $(PACKAGE_BUILD) && mkdir -p $(PACKAGE_BUILD)/kronalyx
	@tar -c --exclude-vcs --exclude='./build*' --exclude=./.demo --exclude=./compile_commands.json \
	  -f - . | tar -x -C $(PACKAGE_BUILD)/kronalyx -f -
	@cd $(PACKAGE_BUILD)/kronalyx && DEB_BUILD_OPTIONS="parallel=$(JOBS) $$DEB_BUILD_OPTIONS" \
	  dpkg-buildpackage -b -us -uc

# The README's pictures, made again from what the program shows now.
pictures: build
	@$(BUILD)/docs/screen-pictures docs/pictures
	@python3 docs/tools/report_pictures.py $(BUILD) docs/pictures
