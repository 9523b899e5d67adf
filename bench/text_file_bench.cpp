// Reading texts: a line far longer than its bound is passed over at the speed
// of the disk cache, and ordinary lines are read at a steady rate.
//   cmake -S . -B build-bench -DKELVARIN_BENCH=ON && cmake --build build-bench
//   build-bench/bench/kelvarin_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "runtime/runtime.h"

namespace {

// A file of `size` bytes in the temporary directory, made once and removed at
// the end of the run.
struct BenchFile {
    std::string path;
    ~BenchFile() {
        if (!path.empty()) unlink(path.c_str());
    }
};

std::string MakeFile(BenchFile& file, long long size, const std::string& line) {
    if (!file.path.empty()) return file.path;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp ? tmp : "/tmp") + "/kelvarin-bench-XXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0) std::abort();
    std::string block;
    while (block.size() < (1u << 20)) block += line;
    for (long long written = 0; written < size; written += (long long)block.size()) {
        std::size_t n = std::size_t(std::min<long long>((long long)block.size(), size - written));
        if (write(fd, block.data(), n) != ssize_t(n)) std::abort();
    }
    close(fd);
    file.path = pattern;
    return file.path;
}

BenchFile gLongLine;
BenchFile gShortLines;

void SkipOneLongLine(benchmark::State& state) {
    std::string path = MakeFile(gLongLine, state.range(0), std::string(4096, 'x'));
    for (auto _ : state) {
        TextFile* file = nullptr;
        if (OpenTextForReading(file, path) != 0) std::abort();
        BoundedText<79> line;
        ReadTextLine(file, line);
        benchmark::DoNotOptimize(AtEndOfText(file));
        CloseText(file);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(SkipOneLongLine)->Arg(1 << 30)->Unit(benchmark::kMillisecond);

void ReadShortLines(benchmark::State& state) {
    std::string text(59, 'w');
    text += "\xC3\xA9\r\n"; // a line of 60 characters, one of them UTF-8
    std::string path = MakeFile(gShortLines, state.range(0), text);
    long long lines = 0;
    for (auto _ : state) {
        TextFile* file = nullptr;
        if (OpenTextForReading(file, path) != 0) std::abort();
        BoundedText<79> line;
        while (!AtEndOfText(file)) {
            ReadTextLine(file, line);
            lines++;
        }
        CloseText(file);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.counters["lines/s"] = benchmark::Counter(double(lines), benchmark::Counter::kIsRate);
}
BENCHMARK(ReadShortLines)->Arg(64 << 20)->Unit(benchmark::kMillisecond);

} // namespace
