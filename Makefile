# Two commands do everything: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
DEMO_DRIVE ?= $(CURDIR)/.demo/C

.PHONY: run test build deps configure

deps:
	@scripts/ensure-packages.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The demo drive C is made fresh at each run, unless KRONALYX_DRIVE_C names the user's own.
run: build
	@if [ -z "$$KRONALYX_DRIVE_C" ]; then scripts/make-demo-drive.sh $(BUILD) "$(DEMO_DRIVE)"; \
	  KRONALYX_DRIVE_C="$(DEMO_DRIVE)" $(BUILD)/kronalyx; \
	else $(BUILD)/kronalyx; fi

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
