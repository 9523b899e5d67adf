/*
 * Reads the whole file into memory, then shows it line by line through unbuffered writes, each at
 * column 1 of its own row. A row counter drives the paging: after kPageLines lines the page-end
 * message stands for two pace units, then the screen is cleared and rows start again at 1.
 */
#include "bench/pacing/naive_pacer.h"

#include <time.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "bench/pacing/ideal_schedule.h"

namespace {

void Write(const std::string& s) {
    if (write(1, s.data(), s.size()) < 0) _exit(1);
}

void SleepMs(int ms) {
    // Split because tv_nsec must stay below one billion: 1500 ms becomes 1 s and 500000000 ns.
    timespec t{ms / 1000, long(ms % 1000) * 1000000L};
    nanosleep(&t, nullptr);
}

std::string At(int row, int column) {
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

} // namespace

int RunNaivePacer(const char* path, int paceUnit) {
    std::ifstream in(path, std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    Write("\x1b[2J");
    int row = 1;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 2;
        if (line.empty()) continue;
        Write(At(row, 1) + line);
        SleepMs(RuleLineTimeMs(paceUnit, int(line.size())));
        Write(At(row, 1) + "\x1b[K");
        if (++row > kPageLines) {
            Write(At(25, 5) + "==> GO TO TOP OF SCREEN");
            SleepMs(2 * paceUnit);
            Write("\x1b[2J");
            row = 1;
        }
    }
    // Only a part-filled last page gets here; a full one has already shown its message and set row
    // back to 1.
    if (row > 1) {
        Write(At(25, 5) + "==> GO TO TOP OF SCREEN");
        SleepMs(2 * paceUnit);
        Write("\x1b[2J");
    }
    return 0;
}
