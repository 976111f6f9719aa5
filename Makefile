# make run     - install what building and running need, build, start Tarvelo
# make test    - install the rest (test tools, Orca, a desktop of its own ...), build, run every test
# make install - a stripped, optimised copy of its own under ~/.local/opt/tarvelo that updates itself
#                (PREFIX=/opt/tarvelo for all users, as root), with its launcher entry
# make selftest, make bench, make format
# make check-clang - the program built by Clang with warnings as errors (CI runs it after make test)
#
# run, install and test share one build folder with the same compiler flags
# (warnings as errors in all three), so make test after make run compiles only
# the tests.

BUILD_DIR ?= build
CLANG_BUILD_DIR ?= build-clang
JOBS ?= $(shell nproc)
PREFIX ?= $(HOME)/.local/opt/tarvelo

.PHONY: all deps deps-run configure configure-tests build run install test check-clang selftest bench \
	format clean

all: build

deps-run:
	@scripts/install-deps run

deps:
	@scripts/install-deps test

# The tests are left out until their tools are there (AUTO); make test asks for
# them. A folder configured before without warnings as errors gets them.
configure: deps-run
	@grep -qs '^TARVELO_WERROR:BOOL=ON$$' $(BUILD_DIR)/CMakeCache.txt && [ -f $(BUILD_DIR)/build.ninja ] || \
		cmake -S . -B $(BUILD_DIR) -G Ninja -DTARVELO_WERROR=ON

configure-tests: deps configure
	@grep -qs '^TARVELO_TESTS:STRING=ON$$' $(BUILD_DIR)/CMakeCache.txt || \
		cmake -S . -B $(BUILD_DIR) -DTARVELO_TESTS=ON >/dev/null

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The program and what it needs (its sounds), not the tests.
run: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target tarvelo
	$(BUILD_DIR)/tarvelo

# Without its debugging information: a few megabytes instead of a hundred and more.
install: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target tarvelo
	cmake --install $(BUILD_DIR) --prefix "$(PREFIX)" --strip

test: configure-tests
	cmake --build $(BUILD_DIR) -j $(JOBS)
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# A second compiler catches what GCC lets pass (the program and its built-in
# self-test; the unit tests would double the time).
check-clang: deps
	cmake -S . -B $(CLANG_BUILD_DIR) -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
		-DCMAKE_BUILD_TYPE=Debug -DTARVELO_WERROR=ON -DTARVELO_TESTS=OFF >/dev/null
	cmake --build $(CLANG_BUILD_DIR) -j $(JOBS) --target tarvelo

selftest: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target tarvelo
	$(BUILD_DIR)/tarvelo --selftest

bench: configure-tests
	cmake --build $(BUILD_DIR) -j $(JOBS) --target tarvelo_bench
	$(BUILD_DIR)/tarvelo_bench
	@if command -v xvfb-run >/dev/null && command -v xdotool >/dev/null; then \
		xvfb-run -a -s "-screen 0 1280x900x24" bench/idle_cpu.sh $(BUILD_DIR)/tarvelo 10 \
			$(BUILD_DIR)/drifting_letters; fi

format:
	find src tests tools bench -name '*.cpp' -o -name '*.h' 2>/dev/null | xargs -r clang-format -i

clean:
	rm -rf $(BUILD_DIR)
