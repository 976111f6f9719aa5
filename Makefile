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

run: build
	$(BUILD_DIR)/tarvelo

test: build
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
