# Front door: every target installs what is missing, configures and builds first.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
CTEST_ARGS ?=
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 30
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all deps configure build run test bench fuzz install uninstall clean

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

# The README's pictures of the main window, rendered offscreen from the sample inventory.
screenshots: build
	QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software LC_ALL=C.UTF-8 \
		$(BUILD_DIR)/tests/ui/window/tst_mainwindow picturesForPeople
	QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software LC_ALL=C.UTF-8 \
		$(BUILD_DIR)/tests/ui/terminal/tst_terminalpane terminalPictureForPeople
	mkdir -p docs/screenshots
	cp $(BUILD_DIR)/screenshots/main-sample-light.png $(BUILD_DIR)/screenshots/main-sample-dark.png \
		$(BUILD_DIR)/screenshots/main-terminal-light.png docs/screenshots/

# libFuzzer targets, built with clang in their own folder; each runs for FUZZ_SECONDS.
fuzz: deps
	fuzz/fuzz.sh build $(FUZZ_DIR)
	fuzz/fuzz.sh run $(FUZZ_DIR) fuzz_backup_decode $(FUZZ_SECONDS)
	fuzz/fuzz.sh run $(FUZZ_DIR) fuzz_sshconfig_parse $(FUZZ_SECONDS)
	fuzz/fuzz.sh run $(FUZZ_DIR) fuzz_markdown_blocks $(FUZZ_SECONDS)

# The program, its menu entry, icon and AppStream description under $(DESTDIR)$(PREFIX).
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"
	-command -v update-desktop-database >/dev/null && [ -z "$(DESTDIR)" ] && \
		update-desktop-database -q "$(PREFIX)/share/applications"

uninstall:
	rm -f "$(DESTDIR)$(PREFIX)/bin/tidewick" \
		"$(DESTDIR)$(PREFIX)/share/applications/dev.kelvar.tidewick.desktop" \
		"$(DESTDIR)$(PREFIX)/share/icons/hicolor/scalable/apps/dev.kelvar.tidewick.svg" \
		"$(DESTDIR)$(PREFIX)/share/metainfo/dev.kelvar.tidewick.metainfo.xml"

clean:
	rm -rf $(BUILD_DIR)
