# The two commands of a fresh machine: `make run` and `make test`.
BUILD ?= build
BENCH_BUILD ?= build-bench
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=

.PHONY: all build run test bench clean install

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/kelvarin $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The benchmarks, in a build of their own: one table of the real program's
# figures, each beside a peer measured in the same run (about five minutes;
# it needs 1 GiB of room under TMPDIR for files that it removes at the end).
# `make bench-reader` runs the text reader's micro-benchmarks.
.PHONY: bench-build bench-reader

bench-build:
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DKELVARIN_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)

bench: bench-build
	./$(BENCH_BUILD)/bench/kelvarin_perf_table

bench-reader: bench-build
	./$(BENCH_BUILD)/bench/kelvarin_bench

install: build
	cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX))

clean:
	rm -rf $(BUILD)
