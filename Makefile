# Front door: every target installs what is missing, configures and builds first.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
CTEST_ARGS ?=
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 30

.PHONY: all deps configure build run test bench fuzz clean

all: build

deps:
	@scripts/install-deps.sh

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR)

run: build
	$(BUILD_DIR)/src/tidewick

test: build
	QT_QPA_PLATFORM=offscreen ctest --test-dir $(BUILD_DIR) --output-on-failure $(CTEST_ARGS)

bench: build
	@for benchmark in $(BUILD_DIR)/bench/bench_*; do \
		[ -x "$$benchmark" ] && [ -f "$$benchmark" ] || continue; \
		echo "== $$benchmark"; "$$benchmark" || exit 1; \
	done

# libFuzzer targets, built with clang in their own folder; each runs for FUZZ_SECONDS.
fuzz: deps
	fuzz/fuzz.sh build $(FUZZ_DIR)
	fuzz/fuzz.sh run $(FUZZ_DIR) fuzz_backup_decode $(FUZZ_SECONDS)
	fuzz/fuzz.sh run $(FUZZ_DIR) fuzz_sshconfig_parse $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD_DIR)
