// How long the program takes to end after Ctrl-C, on every screen where a
// user may press it: the title (its sweep, its pause, its prompt), the guide,
// the file-name prompt, a text being typed, the rate prompt and its error
// lines, the start screen, a paced line of 7.1 s and the page-end message.
// Each screen is reached in a pseudo-terminal of 80x25 as a user reaches it;
// the time runs from the write of Ctrl-C to the program's exit, the terminal
// read all along so that the program's last output never waits. Prints the
// median and the worst of each screen, and the worst of all.
//
//   kelvarin_break_bench [runs per screen, 5 by default]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/pty/pty_run.h"
#include "bench/pty/pty_screen.h"
#include "bench/pty/terminal_stream.h"

namespace {

constexpr double kTimeoutMs = 30000;

struct Screen {
    const char* name;
    std::vector<std::string> words;
    // Drives the program from its start to the screen, ready for Ctrl-C.
    std::function<void(PtyRun&, TerminalStream&)> reach;
};

void Type(PtyRun& run, const std::string& keys) {
    SendKeys(run, keys);
}

void ToRatePrompt(PtyRun& run, TerminalStream& t, const std::string& path) {
    WaitForText(run, t, "Path and Name of text file to display", kTimeoutMs);
    Type(run, path + "\r");
    WaitForText(run, t, "Words per minute for pacing:", kTimeoutMs);
}

void ToPacing(PtyRun& run, TerminalStream& t, const std::string& path, const std::string& rate) {
    ToRatePrompt(run, t, path);
    Type(run, rate + "\r");
    WaitForText(run, t, "When you tap the space bar", kTimeoutMs);
    Type(run, " ");
}

// Sends Ctrl-C and gives the milliseconds until the program has ended.
double TimeBreak(PtyRun& run) {
    double sent = MonotonicMs();
    Type(run, "\x03");
    for (;;) {
        OutputChunk chunk;
        bool ended = false;
        ReadChunk(run, 1, chunk, ended);
        int status = 0;
        if (waitpid(run.pid, &status, WNOHANG) == run.pid) {
            double at = MonotonicMs();
            run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            close(run.masterFd);
            return at - sent;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    if (runs < 1) runs = 1;
    std::string source = KELVARIN_SOURCE_DIR;
    std::string scratch = std::filesystem::temp_directory_path() / "kelvarin-break-bench";
    std::filesystem::create_directories(scratch);
    std::string longLine = scratch + "/long.txt";
    std::ofstream(longLine, std::ios::binary) << std::string(79, 'L') << "\r\nnext\r\n";
    std::string page = scratch + "/page.txt";
    {
        std::ofstream out(page, std::ios::binary);
        for (int i = 1; i <= 30; i++) out << "line " << i << "\r\n";
    }
    std::string sample = source + "/samples/reading.txt";

    std::vector<Screen> screens = {
        {"title, its sweep",
         {},
         [](PtyRun& r, TerminalStream& t) { WaitForText(r, t, "PACED", kTimeoutMs); }},
        {"title, its pause",
         {},
         [](PtyRun& r, TerminalStream& t) {
             WaitForText(r, t, "Written by the kelvarin developers", kTimeoutMs);
             usleep(300000);
         }},
        {"title, its prompt",
         {},
         [](PtyRun& r, TerminalStream& t) {
             WaitForText(r, t, "Hit the space bar to continue.", kTimeoutMs);
         }},
        {"guide",
         {},
         [](PtyRun& r, TerminalStream& t) {
             WaitForText(r, t, "Hit the space bar to continue.", kTimeoutMs);
             Type(r, " ");
             WaitForText(r, t, "COMMANDS:", kTimeoutMs);
         }},
        {"file-name prompt",
         {"q"},
         [](PtyRun& r, TerminalStream& t) {
             WaitForText(r, t, "Path and Name of text file to display", kTimeoutMs);
         }},
        {"a text being typed",
         {"q"},
         [](PtyRun& r, TerminalStream& t) {
             WaitForText(r, t, "Path and Name of text file to display", kTimeoutMs);
             Type(r, "\r");
             WaitForText(r, t, "Ctrl-D on a line of its own", kTimeoutMs);
             Type(r, "some words\r");
         }},
        {"rate prompt", {"q"}, [&](PtyRun& r, TerminalStream& t) { ToRatePrompt(r, t, sample); }},
        {"rate error lines",
         {"q"},
         [&](PtyRun& r, TerminalStream& t) {
             ToRatePrompt(r, t, sample);
             Type(r, "1\r");
             WaitForText(r, t, "Hit the space bar and then enter a number.", kTimeoutMs);
         }},
        {"start screen",
         {"q"},
         [&](PtyRun& r, TerminalStream& t) {
             ToRatePrompt(r, t, sample);
             Type(r, "2000\r");
             WaitForText(r, t, "When you tap the space bar", kTimeoutMs);
         }},
        {"paced line of 7.1 s",
         {"q", "no"},
         [&](PtyRun& r, TerminalStream& t) {
             ToPacing(r, t, longLine, "100");
             WaitForText(r, t, std::string(79, 'L'), kTimeoutMs);
             usleep(500000);
         }},
        {"page-end message",
         {"q", "no"},
         [&](PtyRun& r, TerminalStream& t) {
             ToPacing(r, t, page, "150");
             WaitForText(r, t, "==> GO TO TOP OF SCREEN", 120000);
             usleep(300000);
         }},
    };

    double worstOfAll = 0;
    const char* worstScreen = "";
    std::printf("%-22s %10s %10s\n", "Ctrl-C on", "median ms", "worst ms");
    for (const Screen& screen : screens) {
        std::vector<double> times;
        for (int n = 0; n < runs; n++) {
            std::vector<std::string> argv{KELVARIN_BINARY};
            argv.insert(argv.end(), screen.words.begin(), screen.words.end());
            PtyRun run = StartInPty(argv, source);
            TerminalStream t;
            ResetTerminalStream(t);
            screen.reach(run, t);
            times.push_back(TimeBreak(run));
            if (run.exitCode != 255) {
                std::fprintf(stderr, "%s: exit code %d, not 255\n", screen.name, run.exitCode);
                return 2;
            }
        }
        std::sort(times.begin(), times.end());
        double worst = times.back();
        std::printf("%-22s %10.1f %10.1f\n", screen.name, times[times.size() / 2], worst);
        std::fflush(stdout);
        if (worst > worstOfAll) {
            worstOfAll = worst;
            worstScreen = screen.name;
        }
    }
    std::printf("worst of all: %.1f ms (%s), %d runs a screen\n", worstOfAll, worstScreen, runs);
    std::filesystem::remove_all(scratch);
    return 0;
}
