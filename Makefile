# The two commands of a fresh machine: `make run` and `make test`.
BUILD ?= build
BENCH_BUILD ?= build-bench
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=

.PHONY: all build run test bench clean install pictures

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/kelvarin $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The benchmarks, in a build of their own: the pacing display's timing on a
# pseudo-terminal (about a minute), then the text reader's.
bench:
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DKELVARIN_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	./$(BENCH_BUILD)/bench/kelvarin_pacing_bench
	./$(BENCH_BUILD)/bench/kelvarin_bench

# The README's pictures in docs/, drawn from a run of the program on the
# tests' scripted device.
pictures: build
	mkdir -p docs
	./$(BUILD)/tools/kelvarin_pictures . docs

install: build
	cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX))

clean:
	rm -rf $(BUILD)
