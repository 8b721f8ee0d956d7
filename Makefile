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

# A build of its own, of the programs alone, made for /usr.
package:
	@scripts/ensure-packages.sh package
	@cmake -S . -B $(PACKAGE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_INSTALL_PREFIX=/usr -DKRONALYX_TESTS=OFF -DKRONALYX_BENCH=OFF >/dev/null
	@cmake --build $(PACKAGE_BUILD) -j $(JOBS) --target kronalyx_installables
	@rm -f $(PACKAGE_BUILD)/*.deb
	@cd $(PACKAGE_BUILD) && cpack -G DEB

# The README's pictures, made again from what the program shows now.
pictures: build
	@$(BUILD)/docs/screen-pictures docs/pictures
	@python3 docs/tools/report_pictures.py $(BUILD) docs/pictures
