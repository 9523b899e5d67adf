// Logs are filled by SQL in one transaction each (a recursive count), so that
// filling a million sittings takes a moment; each book gets its own name and
// size, each sitting its own identifier and a time over the last two years,
// the latest a minute ago.
#include "bench/table/reading_log_rows.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include "bench/pty/pty_screen.h"
#include "bench/table/program_run.h"
#include "log/history.h"
#include "log/reading_log.h"
#include "tests/scoped_environment.h"

namespace {

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

constexpr std::int64_t kTwoYearsMs = 2 * 365 * 86400000LL;

// Builds a log of the given size for the timed reads. `sittings` must not be 0, as it divides the
// span, and the log must be new, as the sittings refer to book ids 1 to `books`.
void FillLog(const std::string& folder, int books, int sittings) {
    // With 10,000 sittings the step is 6,307,200 ms, about 1 h 45 min; sitting i starts i steps
    // before `latest`, so the log spans about two years whatever its size.
    std::int64_t step = kTwoYearsMs / sittings, latest = NowMs() - 60000;
    ReadingLog log;
    std::string warning;
    OpenReadingLog(log, folder, true, warning);
    std::string sql =
        "BEGIN;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        std::to_string(books) +
        ") INSERT INTO books (path, size, changed_sec, changed_nsec, fingerprint, since_ms) "
        "SELECT '/books/book ' || i || '.txt', 100000 + i, 1700000000, 0, printf('%016x', i), 0 "
        "FROM n;"
        "INSERT INTO line_counts SELECT id, 0, 5000 FROM books;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        std::to_string(sittings) +
        ") INSERT INTO sittings (book_id, started_ms, ended_ms, first_line, last_line, lines, "
        "words, paced_ms, start_rate, end_rate, constant_pace, wrap, ending, lines_read, "
        "words_read, reading_ms, furthest_line, uid) "
        "SELECT 1 + i % " +
        std::to_string(books) + ", " + std::to_string(latest) + " - i * " + std::to_string(step) +
        ", " + std::to_string(latest) + " - i * " + std::to_string(step) +
        " + 600000, "
        "1 + (i / " +
        std::to_string(books) + ") * 40, 40 + (i / " + std::to_string(books) +
        ") * 40, 40, 400, 600000, 300, 300 + i % 500, 0, 0, 'key', 40, 400 + i % 200, 90000, "
        "40 + (i / " +
        std::to_string(books) +
        ") * 40, 'bench' || i FROM n;"
        "COMMIT;";
    RunOnLog(log, sql.c_str());
    CloseReadingLog(log);
}

// Times what a history request costs within the process: opening the log, reading it and laying
// out the text. The query plan is fetched after the time is taken, so it does not count. An empty
// text gives -1 in place of a time.
double HistoryMs(const std::string& folder, std::string& plan) {
    auto start = std::chrono::steady_clock::now();
    ReadingLog log;
    std::string warning;
    OpenReadingLog(log, folder, false, warning);
    HistoryData data;
    std::int64_t now = NowMs();
    ReadHistoryData(log, now, RecentDaysFor(80), data, warning);
    std::string text = HistoryText(data, {now, 80, false, false});
    double ms = MsSince(start);
    plan = HistoryQueryPlan(log);
    CloseReadingLog(log);
    return text.empty() ? -1 : ms;
}

} // namespace

ReadingLogFigures MeasureReadingLog() {
    ReadingLogFigures f;
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kelvarin-bench-log-XXXXXX").string();
    // mkdtemp writes the name it made into `pattern` itself, so `scratch` can be copied only
    // afterwards. On failure the figures go back unmeasured.
    if (mkdtemp(pattern.data()) == nullptr) return f;
    std::string scratch = pattern;
    // Recording gets a log of its own, as each run adds a sitting and would otherwise change what
    // the history runs read.
    std::string small = scratch + "/log-10k", large = scratch + "/log-100k",
                record = scratch + "/log-record";
    FillLog(small, 300, 10000);
    FillLog(large, 300, 100000);
    FillLog(record, 300, 10000);

    std::vector<double> recordMs, smallMs, largeMs;
    std::string smallPlan, largePlan;
    for (int i = 0; i < kReadingLogRuns; i++) {
        // These values repeat those FillLog gave book 7 (size 100000 + 7, fingerprint 7 in 16 hex
        // digits), and the 5000 below is its stored line count, so the sitting is for a book
        // already in the log.
        BookIdentity book;
        book.file.path = "/books/book 7.txt";
        book.file.size = 100007;
        book.file.changedSec = 1700000000;
        book.fingerprint = "0000000000000007";
        Sitting s;
        s.startedMs = NowMs() - 60000;
        s.endedMs = NowMs();
        s.firstLine = 1;
        s.lastLine = s.lines = 40;
        s.words = 400;
        s.pacedMs = 60000;
        s.startRate = s.endRate = 300;
        auto start = std::chrono::steady_clock::now();
        ReadingLog log;
        std::string warning;
        OpenReadingLog(log, record, true, warning);
        bool recorded = RecordSitting(log, book, s, 5000, warning);
        CloseReadingLog(log);
        // A failed recording counts as 1e9 ms, so it shows in the figures instead of passing as a
        // quick run.
        recordMs.push_back(recorded ? MsSince(start) : 1e9);
        smallMs.push_back(HistoryMs(small, smallPlan));
        largeMs.push_back(HistoryMs(large, largePlan));
    }
    f.record = StatsOf(recordMs);
    f.history10k = StatsOf(smallMs);
    f.history100k = StatsOf(largeMs);
    // Equal plans show that both log sizes are queried the same way; two empty plans do not count
    // as equal.
    f.samePlan = !smallPlan.empty() && smallPlan == largePlan;
    f.plan = smallPlan;
    std::filesystem::remove_all(small);
    std::filesystem::remove_all(large);
    std::filesystem::remove_all(scratch);
    return f;
}

namespace {

// Sittings of the book the log knows (its first) before the timed runs,
// counted from its identity's start on.
void FillSittingsOfOneBook(const std::string& folder, int sittings) {
    ReadingLog log;
    std::string warning;
    if (OpenReadingLog(log, folder, false, warning) != LogOpening::kOpened) return;
    std::string sql =
        "BEGIN;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        std::to_string(sittings) +
        ") INSERT INTO sittings (book_id, started_ms, ended_ms, first_line, last_line, lines, "
        "words, paced_ms, start_rate, end_rate, constant_pace, wrap, ending, uid) "
        "SELECT 1, i * 1000, i * 1000 + 500, 1 + (i % 40) * 40, 40 + (i % 40) * 40, 40, 400, "
        "600000, 300, 300, 0, 0, CASE WHEN i % 40 = 39 THEN 'end' ELSE 'key' END, "
        "lower(hex(randomblob(16))) FROM n;"
        "UPDATE books SET since_ms = 0 WHERE id = 1;"
        "COMMIT;";
    RunOnLog(log, sql.c_str());
    CloseReadingLog(log);
}

std::int64_t LoggedSittings(const std::string& folder) {
    ReadingLog log;
    std::string warning;
    std::int64_t count = -1;
    if (OpenReadingLog(log, folder, false, warning) == LogOpening::kOpened) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(log.db, "SELECT count(*) FROM sittings", -1, &statement, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
    }
    CloseReadingLog(log);
    return count;
}

} // namespace

// Measures the time from the space key to the program's end, with the log kept and with
// --no-state. The two kinds alternate, so that a drift in the machine's load touches both alike.
ProgramEndFigures MeasureProgramEnd(const std::string& binary, int loggedSittings) {
    ProgramEndFigures f;
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kelvarin-bench-end-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return f;
    std::string scratch = pattern;
    std::ofstream(scratch + "/book.txt") << "The one line of this book.\r\n";
    // A log of the bench's own: the user's stays as it is.
    ScopedEnvironment stateHome("XDG_STATE_HOME", scratch + "/state");
    std::vector<double> recording, notRecording;
    std::string folder = scratch + "/state/kelvarin";
    std::int64_t loggedBefore = 0;
    for (int i = -1; i < kProgramEndRuns; i++) {
        // Run -1, untimed, makes the log and its book for the sittings filled in.
        for (bool state : {true, false}) {
            if (i < 0 && !state) continue;
            ProgramRun run;
            std::vector<std::string> words{"q", "-r", "2000", "book.txt"};
            if (!state) words.push_back("--no-state");
            StartProgram(run, binary, words, scratch, true);
            WaitForText(run.pty, run.screen, "When you tap the space bar", kPromptTimeoutMs);
            double startedAt = MonotonicMs();
            SendKeys(run.pty, " ");
            WaitForExit(run.pty);
            if (i >= 0) (state ? recording : notRecording).push_back(run.pty.endMs - startedAt);
        }
        // The filling waits for run -1 because its rows refer to book 1, which that run puts in
        // the log. The count taken here is the base for the timed runs.
        if (i < 0) {
            if (loggedSittings > 0) FillSittingsOfOneBook(folder, loggedSittings);
            loggedBefore = LoggedSittings(folder);
        }
    }
    f.recording = StatsOf(recording);
    f.notRecording = StatsOf(notRecording);
    // With 1000 sittings filled in, run -1 brings the base to 1001, which exceeds 1000; a failed
    // count of -1 does not pass. Each recording run must then add one sitting, and the --no-state
    // runs none.
    f.recorded =
        loggedBefore > loggedSittings && LoggedSittings(folder) == loggedBefore + kProgramEndRuns;
    std::filesystem::remove_all(scratch);
    return f;
}

HistoryRunFigures MeasureHistoryRun(const std::string& binary) {
    HistoryRunFigures f;
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kelvarin-bench-history-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return f;
    std::string scratch = pattern;
    FillLog(scratch + "/state/kelvarin", 300, kHistoryRunSittings);
    std::vector<double> ms, kib;
    bool answered = true;
    for (int i = 0; i < kHistoryRuns; i++) {
        auto start = std::chrono::steady_clock::now();
        pid_t pid = fork();
        if (pid == 0) {
            // Set in the child alone, so the bench's own environment stays as it is. Output goes
            // to /dev/null so that no terminal's drawing is timed.
            setenv("XDG_STATE_HOME", (scratch + "/state").c_str(), 1);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            execl(binary.c_str(), "kelvarin", "--history", static_cast<char*>(nullptr));
            // Reached only if execl fails; _exit skips the exit handlers and stream buffers copied
            // from the parent, and 127 makes `answered` false.
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        // wait4 gives the usage of this one child, so each run has its own peak; Linux counts
        // ru_maxrss in KiB.
        if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return f;
        ms.push_back(MsSince(start));
        kib.push_back(double(usage.ru_maxrss));
        answered = answered && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    f.ms = StatsOf(ms);
    f.peakKib = StatsOf(kib);
    f.answered = answered;
    std::filesystem::remove_all(scratch);
    return f;
}
