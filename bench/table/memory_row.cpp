#include "bench/table/memory_row.h"

#include <fstream>
#include <set>
#include <vector>

#include "bench/pty/pty_screen.h"
#include "bench/table/program_run.h"
#include "bench/table/scratch_files.h"

namespace {

constexpr int kKeptLines = 1999;
constexpr int kLineLength = 79;

// A field of /proc/<pid>/status ("VmHWM:", "Threads:"), as a number.
long StatusField(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string name;
    long value = -1;
    while (in >> name) {
        if (name == field) {
            in >> value;
            return value;
        }
        in.ignore(1 << 20, '\n');
    }
    return value;
}

// The file names of the shared objects mapped by `pid`.
std::set<std::string> SharedObjects(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> names;
    std::string line;
    while (std::getline(in, line)) {
        std::size_t slash = line.rfind('/');
        if (slash == std::string::npos) continue;
        std::string name = line.substr(slash + 1);
        if (name.find(".so") != std::string::npos) names.insert(name);
    }
    return names;
}

std::string Difference(const std::set<std::string>& a, const std::set<std::string>& b) {
    std::string names;
    for (const std::string& name : a)
        if (!b.count(name)) names += (names.empty() ? "" : " ") + name;
    return names;
}

} // namespace

// Lines of 79 characters that differ from each other in their first letters,
// then an empty line, so that every one of them is kept.
std::string MakePacedFile() {
    std::string text;
    for (int i = 0; i < kKeptLines; i++) {
        std::string line = "Line " + std::to_string(i + 1) + " ";
        while (int(line.size()) < kLineLength) line += char('a' + line.size() % 26);
        text += line + "\r\n";
    }
    text += "\r\n";
    return MakeScratchFile("paced.txt", (long long)text.size(), text);
}

namespace {

struct Peak {
    double kib;
    int threads;
    std::set<std::string> objects;
};

Peak PeakWhilePacing(const std::string& binary, const std::string& path) {
    ProgramRun run;
    StartProgram(run, binary, {"Q", "NO"});
    WaitForText(run.pty, run.screen, kPathPrompt, kPromptTimeoutMs);
    EnterPath(run, path);
    WaitForText(run.pty, run.screen, kRatePrompt, kPromptTimeoutMs);
    SendKeys(run.pty, "2000\r");
    WaitForText(run.pty, run.screen, "When you tap the space bar", kPromptTimeoutMs);
    SendKeys(run.pty, " ");
    WaitForRowText(run.pty, run.screen, 3, "Line 3 ", kPromptTimeoutMs);
    Peak peak{double(StatusField(run.pty.pid, "VmHWM:")), int(StatusField(run.pty.pid, "Threads:")),
              SharedObjects(run.pty.pid)};
    SendKeys(run.pty, " "); // stops the display after its line and the page end
    WaitForExit(run.pty);
    return peak;
}

Peak PeakOfHello(const std::string& hello) {
    PtyRun pty = StartInPty({hello});
    TerminalStream screen;
    ResetTerminalStream(screen);
    WaitForText(pty, screen, "hello, world", kPromptTimeoutMs);
    Peak peak{double(StatusField(pty.pid, "VmHWM:")), 1, SharedObjects(pty.pid)};
    SendKeys(pty, "\r");
    WaitForExit(pty);
    return peak;
}

} // namespace

MemoryFigures MeasureMemory(const std::string& binary, const std::string& hello,
                            const std::string& path) {
    std::vector<double> program, helloRuns;
    MemoryFigures f;
    for (int i = 0; i < kMemoryRuns; i++) {
        Peak p = PeakWhilePacing(binary, path);
        Peak h = PeakOfHello(hello);
        program.push_back(p.kib);
        helloRuns.push_back(h.kib);
        f.programThreads = p.threads;
        f.onlyInProgram = Difference(p.objects, h.objects);
        f.onlyInHello = Difference(h.objects, p.objects);
    }
    RemoveScratchFiles();
    f.program = StatsOf(program);
    f.hello = StatsOf(helloRuns);
    return f;
}
