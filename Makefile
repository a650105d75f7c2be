# The two commands: `make run` builds and opens the application, `make test` builds and runs every test.
CONFIG ?= config/local.json
JOBS ?= $(shell nproc)

BUILD_DIR := build/run
TEST_BUILD_DIR := build/test
UI_DIST := build/ui-dist
UI_SOURCES := $(shell find apps/desktop/ui -type f -not -path '*/node_modules/*' 2>/dev/null) package-lock.json

.PHONY: run test deps ui native native-test test-native test-ui test-browser test-mcp test-window test-fuzz bench bench-screens clean

deps:
	@scripts/install-deps

$(UI_DIST)/index.html: $(UI_SOURCES)
	npm run --silent build:ui

ui: deps $(UI_DIST)/index.html

native: ui
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DVANTORIX_CONFIG=$(abspath $(CONFIG)) -DVANTORIX_UI_DIST=$(abspath $(UI_DIST))
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: native
	scripts/run-app $(BUILD_DIR)/apps/desktop/native/vantorix-desktop $(CONFIG)

native-test: ui
	cmake -S . -B $(TEST_BUILD_DIR) -DCMAKE_BUILD_TYPE=Debug -DVANTORIX_CONFIG=$(abspath config/local.json) \
	  -DVANTORIX_UI_DIST=$(abspath $(UI_DIST)) -DVANTORIX_AUTOMATION=ON -DVANTORIX_TESTS=ON
	cmake --build $(TEST_BUILD_DIR) -j $(JOBS)

TEST_EXE := $(abspath $(TEST_BUILD_DIR)/apps/desktop/native/vantorix-desktop)

test-native: native-test
	ctest --test-dir $(TEST_BUILD_DIR) --output-on-failure -j $(JOBS)

test-ui: deps
	npm run --silent typecheck
	npx tsc -p tests/e2e/browser/tsconfig.json --noEmit
	npx tsc -p tests/e2e/window/tsconfig.json --noEmit
	npx tsc -p tests/mcp/tsconfig.json --noEmit
	npm run --silent test:unit

test-browser: ui
	npm run --silent test:browser

test-mcp: native-test
	VANTORIX_EXE=$(TEST_EXE) npm run --silent test:mcp

test-window: native-test
	scripts/run-window-suite $(TEST_EXE)

test-fuzz: ui
	scripts/run-fuzzers 10

test: test-native test-ui test-browser test-mcp test-window test-fuzz

bench: native
	bench/startup $(BUILD_DIR)/apps/desktop/native/vantorix-desktop

# The screen benchmark drives the window through WebKitWebDriver, which a release build refuses:
# it runs an optimised build with automation on, carrying the same web application.
BENCH_BUILD_DIR := build/bench-app

bench-screens: ui
	cmake -S . -B $(BENCH_BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTORIX_CONFIG=$(abspath config/local.json) \
	  -DVANTORIX_UI_DIST=$(abspath $(UI_DIST)) -DVANTORIX_AUTOMATION=ON
	cmake --build $(BENCH_BUILD_DIR) -j $(JOBS)
	bench/screens $(BENCH_BUILD_DIR)/apps/desktop/native/vantorix-desktop

clean:
	rm -rf build
