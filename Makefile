# The two commands of a fresh machine: `make run` and `make test`.
BUILD ?= build
BENCH_BUILD ?= build-bench
SANITIZE_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=
# Where `make install` puts the program, and `make uninstall` takes it from;
# DESTDIR, when given, goes before it.
PREFIX ?= /usr/local
DESTDIR ?=
# The sanitized build and the fuzz targets use clang: its AddressSanitizer and
# UndefinedBehaviorSanitizer share one run time, so every report goes to the
# one log file that the e2e tests look at (GCC's keep UBSan's on stderr), and
# libFuzzer comes with it.
CLANG_CXX ?= clang++-16
# `make fuzz` runs each target this many seconds, or until FUZZ_RUNS inputs
# (0 and -1: no limit).
FUZZ_SECONDS ?= 60
FUZZ_RUNS ?= -1
FUZZ_TARGETS := text_file host_text key_decoder typed_number line_editor html_lines epub_book \
  compressed_text
FUZZ_RUN_TARGETS := $(FUZZ_TARGETS:%=fuzz-%)

.PHONY: all build test-build sanitize-build fuzz-build run test fuzz $(FUZZ_RUN_TARGETS) bench clean install \
  uninstall pictures

all: build

# Before a step, the packages it needs that the machine lacks (tools/packages),
# installed with apt-get; nothing when it has them all.
.PHONY: needs-build needs-test needs-bench needs-deb
needs-build:
	@tools/install-packages build
needs-test:
	@tools/install-packages build test
needs-bench:
	@tools/install-packages build bench
needs-deb:
	@tools/install-packages build deb

$(BUILD)/CMakeCache.txt: | needs-build
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

$(SANITIZE_BUILD)/CMakeCache.txt: | needs-test
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=$(CLANG_CXX) -DKELVARIN_SANITIZE=ON -DKELVARIN_TESTS=ON

# The program alone: no test, no GoogleTest, whatever the build was
# configured with before.
build: needs-build $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) --target kelvarin -j $(JOBS)

# The same build directory with the tests and the pictures' tool added.
test-build: needs-build $(BUILD)/CMakeCache.txt
	cmake -S . -B $(BUILD) -DKELVARIN_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)

sanitize-build: $(SANITIZE_BUILD)/CMakeCache.txt
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)

$(FUZZ_BUILD)/CMakeCache.txt: | needs-test
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=$(CLANG_CXX) -DKELVARIN_FUZZ=ON

fuzz-build: $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

run: build
	./$(BUILD)/kelvarin $(ARGS)

# Every test twice: in the ordinary build, then in the sanitized one, where the
# first report of either sanitizer fails the test that met it. Then a short
# run of each fuzz target.
test: test-build sanitize-build fuzz-build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(SANITIZE_BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(FUZZ_BUILD) && ctest --output-on-failure -j $(JOBS)

# Each fuzz target in turn, growing a corpus of its own in the build directory
# from the seeds in fuzz/corpus, if any. An input that breaks a property is
# kept in $(FUZZ_BUILD)/findings and ends the run.
fuzz: $(FUZZ_RUN_TARGETS)

$(FUZZ_RUN_TARGETS): fuzz-%: fuzz-build
	mkdir -p $(FUZZ_BUILD)/corpus/$* $(FUZZ_BUILD)/findings
	./$(FUZZ_BUILD)/fuzz/$*_fuzz -max_total_time=$(FUZZ_SECONDS) -runs=$(FUZZ_RUNS) \
	  -timeout=10 -print_final_stats=1 -artifact_prefix=$(FUZZ_BUILD)/findings/$*- \
	  $(FUZZ_BUILD)/corpus/$* $(wildcard fuzz/corpus/$*)

# The benchmarks, in a build of their own: one table of the real program's
# figures, each beside a peer measured in the same run (about five minutes;
# it needs 1 GiB of room under TMPDIR for files that it removes at the end).
# `make bench-reader` runs the micro-benchmarks of the text reader and of
# drawing the screen.
.PHONY: bench-build bench-reader bench-break

bench-build: needs-bench
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DKELVARIN_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)

bench: bench-build
	./$(BENCH_BUILD)/bench/kelvarin_perf_table

bench-reader: bench-build
	./$(BENCH_BUILD)/bench/kelvarin_bench

# The time from Ctrl-C to the program's end on every screen (median and
# worst of BREAK_RUNS runs each).
BREAK_RUNS ?= 5
bench-break: bench-build
	./$(BENCH_BUILD)/bench/kelvarin_break_bench $(BREAK_RUNS)

# The README's pictures in docs/, drawn from a run of the program on the
# tests' scripted device.
pictures: $(BUILD)/CMakeCache.txt
	cmake -S . -B $(BUILD) -DKELVARIN_PICTURES=ON
	cmake --build $(BUILD) --target kelvarin_pictures -j $(JOBS)
	mkdir -p docs
	./$(BUILD)/tools/kelvarin_pictures . docs

install: build
	DESTDIR='$(DESTDIR)' cmake --install $(BUILD) --prefix '$(PREFIX)'

# Removes what `make install` put under the same DESTDIR and PREFIX, by the
# lists it left in the data folder, and then the folders it created that are
# left empty. Every name in the lists must lie under $(DESTDIR)$(PREFIX): a
# list that names anything else (an absolute path, a "..") removes nothing.
uninstall:
	@root='$(DESTDIR)$(PREFIX)'; data="$$root/share/kelvarin"; \
	list="$$data/installed-files"; folders="$$data/installed-folders"; \
	if [ ! -f "$$list" ]; then \
	  echo "make uninstall: no $$list: kelvarin is not installed there" >&2; exit 1; \
	fi; \
	[ -f "$$folders" ] || folders=/dev/null; \
	cat "$$list" "$$folders" | while IFS= read -r name; do \
	  case "$$name" in /*|..|../*|*/..|*/../*) \
	    echo "make uninstall: the lists in $$data name '$$name', outside $$root:" \
	      "nothing removed" >&2; \
	    exit 1;; \
	  esac; \
	done || exit 1; \
	created=$$(sort -r "$$folders"); \
	while IFS= read -r name; do \
	  [ -n "$$name" ] && echo "Removing: $$root/$$name" && rm -f "$$root/$$name"; \
	done < "$$list"; \
	printf '%s\n' "$$created" | while IFS= read -r name; do \
	  [ -n "$$name" ] && rmdir "$$root/$$name" 2>/dev/null; \
	done; true

# The Debian package, build-deb/kelvarin_<version>_<arch>.deb, built with
# debhelper (debian/) from a copy of this tree without its build folders.
DEB_BUILD ?= build-deb
.PHONY: deb
deb: needs-deb
	rm -rf $(DEB_BUILD)
	mkdir -p $(DEB_BUILD)/kelvarin
	tar -cf - --exclude='./build*' --exclude=./.git --exclude='./$(DEB_BUILD)' . | \
	  tar -xf - -C $(DEB_BUILD)/kelvarin
	cd $(DEB_BUILD)/kelvarin && \
	  DEB_BUILD_OPTIONS="parallel=$(JOBS) nocheck" dpkg-buildpackage -us -uc -b
	@ls $(DEB_BUILD)/kelvarin_*.deb

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD) $(DEB_BUILD)
