# make run   - install what is missing, build, start Tarvelo
# make test  - install what is missing, build, run every test
# make selftest, make bench, make format

BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test selftest bench format clean

all: build

deps:
	@scripts/install-deps

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The program and what it needs (its sounds), not the tests.
run: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target tarvelo
	$(BUILD_DIR)/tarvelo

# Tests build with warnings as errors, as CI does.
test: configure
	cmake -S . -B $(BUILD_DIR) -DTARVELO_WERROR=ON >/dev/null
	cmake --build $(BUILD_DIR) -j $(JOBS)
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

selftest: build
	$(BUILD_DIR)/tarvelo --selftest

bench: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target tarvelo_bench
	$(BUILD_DIR)/tarvelo_bench

format:
	find src tests tools bench -name '*.cpp' -o -name '*.h' 2>/dev/null | xargs -r clang-format -i

clean:
	rm -rf $(BUILD_DIR)
