# The README's commands. Each one runs the setup first, so a fresh Debian 12 machine needs nothing else.
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo Ninja || echo "Unix Makefiles")
RELEASE_DIR := build/release
TEST_DIR := build/test
FUZZ_DIR := build/fuzz
FUZZ_SECONDS ?= 30
JOBS := $(shell nproc)

.PHONY: setup release run test bench fuzz clean

setup:
	@scripts/setup $(SETUP_ARGS)

release: setup
	@cmake -S . -B $(RELEASE_DIR) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(RELEASE_DIR) -j $(JOBS)

run: release
	@$(RELEASE_DIR)/velmora

test: setup
	@cmake -S . -B $(TEST_DIR) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON >/dev/null
	@cmake --build $(TEST_DIR) -j $(JOBS)
	@cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS) \
		--resource-spec-file $(CURDIR)/tests/ctest_resources.json

# The benchmarks' own packages too (scripts/bench-packages.txt); the variable reaches the setup
# that release runs.
bench: SETUP_ARGS := bench
bench: release
	@for b in $(RELEASE_DIR)/bench/*_bench; do echo "== $$b"; $$b; done
	@echo "== frontend/bench (image engine)"; cd frontend && npx vitest bench --run bench/
	@echo "== bench/shell_bench.mjs"; VELMORA_APP=$(CURDIR)/$(RELEASE_DIR)/velmora node bench/shell_bench.mjs
	@echo "== bench/print_page_bench.mjs"; VELMORA_APP=$(CURDIR)/$(RELEASE_DIR)/velmora node bench/print_page_bench.mjs
	@echo "== bench/print_source_bench.mjs"; VELMORA_APP=$(CURDIR)/$(RELEASE_DIR)/velmora node bench/print_source_bench.mjs
	@echo "== bench/auto_enhance_bench.mjs"; VELMORA_APP=$(CURDIR)/$(RELEASE_DIR)/velmora node bench/auto_enhance_bench.mjs
	@echo "== bench/library_bench.mjs"; VELMORA_APP=$(CURDIR)/$(RELEASE_DIR)/velmora node bench/library_bench.mjs

# Each fuzz target for FUZZ_SECONDS, from the seeds and what earlier runs kept in build/fuzz.
fuzz: setup
	@cmake -S . -B $(FUZZ_DIR) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_CXX_COMPILER=clang++ -DVELMORA_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS)
	@for f in arguments excerpt; do echo "== $$f"; mkdir -p $(FUZZ_DIR)/corpus/$$f; \
		$(FUZZ_DIR)/fuzz/$${f}_fuzz -max_total_time=$(FUZZ_SECONDS) \
		$(FUZZ_DIR)/corpus/$$f fuzz/seeds/$$f || exit 1; done

clean:
	rm -rf build
