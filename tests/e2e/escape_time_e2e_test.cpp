// How long a lone Esc waits for the rest of a key's sequence, in a
// pseudo-terminal of the test's own, where keys go in at the moment they are
// sent: after the short wait, a byte is a key of its own.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "bench/pty/pty_run.h"
#include "bench/pty/terminal_stream.h"

namespace {

// Follows the program's output until `shown` holds, at most `timeoutMs`.
bool WaitUntil(PtyRun& run, TerminalStream& t, const std::function<bool()>& shown,
               double timeoutMs) {
    double until = MonotonicMs() + timeoutMs;
    while (!shown()) {
        double left = until - MonotonicMs();
        if (left <= 0) return false;
        OutputChunk chunk;
        bool ended = false;
        if (ReadChunk(run, int(left) + 1, chunk, ended)) FeedTerminalStream(t, chunk.bytes);
        if (ended) return shown();
    }
    return true;
}

// At the file-name prompt, "ab" typed, then Esc and, `gapMs` later, s: gives
// what the prompt's row then shows.
std::string TypedAfterEsc(double gapMs) {
    std::string directory = testing::TempDir() + "/kelvarin-esc-XXXXXX";
    if (!mkdtemp(directory.data())) return "no directory";
    PtyRun run = StartInPty({KELVARIN_BINARY, "q"}, directory);
    TerminalStream t;
    ResetTerminalStream(t);
    auto row12 = [&] { return ShownRow(t, 12).substr(0, 20); };
    std::string shown = "no prompt";
    if (WaitUntil(
            run, t, [&] { return ShownRow(t, 10).find("Path and Name") != std::string::npos; },
            30000)) {
        SendKeys(run, "ab");
        if (WaitUntil(
                run, t, [&] { return row12() == "         ab         "; }, 30000)) {
            SendKeys(run, "\x1b");
            usleep(useconds_t(gapMs * 1000));
            SendKeys(run, "s");
            WaitUntil(
                run, t, [&] { return row12() == "         s          "; }, 3000);
        }
        shown = row12();
    }
    SendKeys(run, "\x03");
    WaitForExit(run);
    std::filesystem::remove_all(directory);
    return shown;
}

// Esc erases the typed line and s is typed after it; read together within
// the wait they would be Alt-S, which the line editor ignores. A busy machine
// may keep the program from reading the Esc before the s comes, so a run
// that met that is tried again.
TEST(EscapeTimeE2e, AKeySentSoonAfterALoneEscIsAKeyOfItsOwn) {
    std::string shown;
    for (int attempt = 0; attempt < 3; attempt++) {
        shown = TypedAfterEsc(17);
        if (shown == "         s          ") return;
    }
    ADD_FAILURE() << "Esc and s 17 ms later were read as one key: the prompt shows '" << shown
                  << "'";
}

} // namespace
