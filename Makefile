# The two commands of a fresh machine: `make run` and `make test`.
BUILD ?= build
SANITIZE_BUILD ?= build-asan
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=
# The sanitized build uses clang: its AddressSanitizer and
# UndefinedBehaviorSanitizer share one run time, so every report goes to the
# one log file that the e2e tests look at (GCC's keep UBSan's on stderr).
CLANG_CXX ?= clang++-16

.PHONY: all build sanitize-build run test bench clean install

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

$(SANITIZE_BUILD)/CMakeCache.txt:
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=$(CLANG_CXX) -DKELVARIN_SANITIZE=ON

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

sanitize-build: $(SANITIZE_BUILD)/CMakeCache.txt
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)

run: build
	./$(BUILD)/kelvarin $(ARGS)

# Every test twice: in the ordinary build, then in the sanitized one, where the
# first report of either sanitizer fails the test that met it.
test: build sanitize-build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(SANITIZE_BUILD) && ctest --output-on-failure -j $(JOBS)

install: build
	cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX))

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
