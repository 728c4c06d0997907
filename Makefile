# Thin wrapper over CMake. `make run` and `make test` install what the build needs first.
BUILD_DIR ?= build
BENCH_DIR ?= build-bench
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_RUNS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps build run test bench asan fuzz clean install package

all: build

deps:
	@scripts/install-deps.sh

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: deps build
	./$(BUILD_DIR)/tessara

test: deps build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# Installs the programs, the desktop entry, icons, manual pages and the guide under PREFIX.
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# A Debian package (.deb) in $(BUILD_DIR); scripts/check-package.sh checks one as installed.
package: deps build
	cd $(BUILD_DIR) && cpack -G DEB

bench: deps
	@scripts/install-deps.sh --bench
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DTESSARA_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	@set -e; for b in $(BENCH_DIR)/bench_*; do \
	  [ -x "$$b" ] || continue; echo "== $$b"; "$$b" --benchmark_counters_tabular=true; done

# Sanitizer configuration: the same tests under address and undefined-behaviour checks.
# Line tables only (-g1): the reports keep file and line, the build takes a fraction of the disk.
asan: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DTESSARA_SANITIZE=ON
	cmake --build build-asan -j $(JOBS)
	cd build-asan && LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

# Reader fuzzing (clang, libFuzzer): each harness runs FUZZ_SECONDS seconds; FUZZ_TARGETS
# chooses harnesses (default all: rdf ami phy nex fas tor ych vcf out sto dia fdi fsi traits names
# kestrum strych mplog population calc); FUZZ_RUNS=N also
# ends each harness after N executions.
fuzz: deps
	@scripts/install-deps.sh --fuzz
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DTESSARA_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_all
	FUZZ_RUNS=$(FUZZ_RUNS) scripts/run-fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

clean:
	rm -rf $(BUILD_DIR) $(BENCH_DIR) $(FUZZ_DIR) build-asan
