/*
 * Reads a process's peak memory, thread count and mapped libraries from /proc while it still runs
 * in a pty, for the program and for a peer. Each measurement waits for a known text on the screen,
 * reads the figures, and only then sends the keys that end the process. MeasureMemory alternates
 * the two sides and keeps the peaks of all runs, but the threads and library differences of the
 * last.
 */
#include "bench/table/memory_row.h"

#include <fstream>
#include <set>
#include <vector>

#include "bench/pty/pty_screen.h"
#include "bench/table/program_run.h"
#include "bench/table/scratch_files.h"
#include "bench/table/timed_command.h"

namespace {

constexpr int kKeptLines = 1999;
constexpr int kLineLength = 79;

// A field of /proc/<pid>/status ("VmHWM:", "Threads:"), as a number.
long StatusField(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string name;
    // Stays -1 when the process is gone or has no such field, so a failed reading shows as a
    // negative figure.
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
        // Anonymous mappings and names such as [heap] have no slash and are passed over; the set
        // folds a library's several mappings into one name.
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

// Waits for the third line on its row, which shows that pacing is under way, before it reads the
// figures.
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
    // Must come before the key that stops the display: once the process has exited, its status no
    // longer holds a VmHWM line.
    Peak peak{double(StatusField(run.pty.pid, "VmHWM:")), int(StatusField(run.pty.pid, "Threads:")),
              SharedObjects(run.pty.pid)};
    SendKeys(run.pty, " "); // stops the display after its line and the page end
    WaitForExit(run.pty);
    return peak;
}

} // namespace

double PeakAtRatePrompt(const std::string& binary, const std::string& path,
                        const std::vector<std::string>& words) {
    ProgramRun run;
    StartProgram(run, binary, words);
    WaitForText(run.pty, run.screen, kPathPrompt, kPromptTimeoutMs);
    EnterPath(run, path);
    WaitForText(run.pty, run.screen, kRatePrompt, kPromptTimeoutMs);
    double kib = double(StatusField(run.pty.pid, "VmHWM:"));
    StopWithBreak(run);
    return kib;
}

namespace {

// The peak of `peer` once it is up.
Peak PeakOfPeer(const MemoryPeer& peer) {
    PtyRun pty = StartInPty(peer.argv, peer.directory);
    TerminalStream screen;
    ResetTerminalStream(screen);
    // A row above 0 ties the text to that row, which matters for less: its prompt is the file's
    // name on row 25.
    if (peer.row > 0)
        WaitForRowText(pty, screen, peer.row, peer.shownText, kPromptTimeoutMs);
    else
        WaitForText(pty, screen, peer.shownText, kPromptTimeoutMs);
    Peak peak{double(StatusField(pty.pid, "VmHWM:")), int(StatusField(pty.pid, "Threads:")),
              SharedObjects(pty.pid)};
    SendKeys(pty, peer.endKeys);
    WaitForExit(pty);
    return peak;
}

} // namespace

MemoryPeer HelloWorldPeer(const std::string& hello) {
    return MemoryPeer{{hello}, "", 0, "hello, world", "\r"};
}

MemoryPeer LessPeer(const std::string& path) {
    std::string less = FindPlainLess();
    if (less.empty()) return {};
    // "/tmp/x/paced.txt" gives the directory "/tmp/x" and the name "paced.txt"; the path must hold
    // a slash for this split.
    std::size_t slash = path.rfind('/');
    std::string name = path.substr(slash + 1);
    return MemoryPeer{{less, name}, path.substr(0, slash), 25, name, "q"};
}

MemoryFigures MeasureMemory(const std::string& binary, const MemoryPeer& peer,
                            const std::string& path) {
    std::vector<double> program, peerRuns;
    MemoryFigures f;
    for (int i = 0; i < kMemoryRuns; i++) {
        Peak p = PeakWhilePacing(binary, path);
        program.push_back(p.kib);
        f.programThreads = p.threads;
        // Without a peer the program is still measured, and the peer's runs and both differences
        // stay empty.
        if (peer.argv.empty()) continue;
        Peak q = PeakOfPeer(peer);
        peerRuns.push_back(q.kib);
        f.onlyInProgram = Difference(p.objects, q.objects);
        f.onlyInPeer = Difference(q.objects, p.objects);
    }
    // Clears the scratch folder, so a caller must not use a scratch `path` again after this call.
    RemoveScratchFiles();
    f.program = StatsOf(program);
    f.peer = StatsOf(peerRuns);
    return f;
}
