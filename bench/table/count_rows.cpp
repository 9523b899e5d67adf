#include "bench/table/count_rows.h"

#include <archive.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "bench/pty/pty_screen.h"
#include "bench/table/program_run.h"
#include "bench/table/scratch_files.h"
#include "bench/table/timed_command.h"
#include "bench/table/zip_writing.h"
#include "tests/scoped_environment.h"

namespace {

constexpr char kTextLine[] =
    "A line of a large plain text that goes on for a while, as lines do.\n";

// An EPUB of kCountBookChapters chapter files of twelve paragraphs of prose
// (40 to 160 words each).
std::string MakeCountBook() {
    std::string path = ScratchPath("count-book.epub");
    archive* writer = StartEpub(path);
    Words words;
    for (int c = 1; c <= kCountBookChapters; c++) {
        std::string id = "c";
        id += std::to_string(c);
        std::string body = "<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/xhtml\">"
                           "<head><title>" +
                           id + "</title></head><body><h1>Chapter " + std::to_string(c) + "</h1>\n";
        for (int p = 0; p < 12; p++) {
            body += c == 1 && p == 0 ? "<p>The first line of the book" : "<p>";
            int count = 40 + int(words.state % 120);
            for (int w = 0; w < count; w++) {
                body += ' ';
                body += words.Next();
            }
            body += ".</p>\n";
        }
        AddMember(writer, path, "OEBPS/" + id + ".xhtml", body + "</body></html>\n");
    }
    FinishEpub(writer, path, "The Counted Book", kCountBookChapters);
    return path;
}

// Whether the log in `folder` keeps a count of lines for a book.
bool LogHasCount(const std::string& folder) {
    std::string path = folder + "/kelvarin/kelvarin.sqlite3";
    sqlite3* db = nullptr;
    bool found = false;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* row = nullptr;
        found =
            sqlite3_prepare_v2(db, "SELECT 1 FROM line_counts", -1, &row, nullptr) == SQLITE_OK &&
            sqlite3_step(row) == SQLITE_ROW;
        sqlite3_finalize(row);
    }
    sqlite3_close(db);
    return found;
}

// One first sitting of `book`: the display started, stopped with q (--keys)
// once `firstText` shows; the ms from q to the exit.
double TimeSittingEnd(const std::string& binary, const std::string& book,
                      const std::string& firstText, bool withLog) {
    ProgramRun run;
    std::vector<std::string> words{"q", "--keys", "-r", "2000", book};
    if (!withLog) words.push_back("--no-state");
    StartProgram(run, binary, words, "", withLog);
    WaitForText(run.pty, run.screen, "When you tap the space bar", kPromptTimeoutMs);
    SendKeys(run.pty, " ");
    WaitForText(run.pty, run.screen, firstText, kPromptTimeoutMs);
    double stopAt = MonotonicMs();
    SendKeys(run.pty, "q");
    WaitForExit(run.pty);
    return run.pty.endMs - stopAt;
}

// Sittings of `book` in turns with the log and with --no-state. Before each
// run with the log the book's time of change moves on, so that the log takes
// it for a changed book whose count it has forgotten; after it the count made
// apart is waited for, so that no count runs beside the next run.
SittingEndFigures MeasureSittingEnds(const std::string& binary, const std::string& book,
                                     const std::string& firstText) {
    SittingEndFigures f;
    std::vector<double> withLog, noState;
    bool counted = true;
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kelvarin-bench-count-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return f;
    ScopedEnvironment stateHome("XDG_STATE_HOME", pattern);
    // Run -1, untimed, makes the log.
    for (int i = -1; i < kSittingEndRuns; i++) {
        struct timespec changed[2] = {{0, UTIME_OMIT}, {1700000001 + i, 0}};
        utimensat(AT_FDCWD, book.c_str(), changed, 0);
        double ms = TimeSittingEnd(binary, book, firstText, true);
        if (i >= 0) withLog.push_back(ms);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!LogHasCount(pattern) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        counted = counted && LogHasCount(pattern);
        if (i >= 0) noState.push_back(TimeSittingEnd(binary, book, firstText, false));
    }
    std::filesystem::remove_all(pattern);
    f.withLog = StatsOf(withLog);
    f.noState = StatsOf(noState);
    f.counted = counted;
    return f;
}

} // namespace

CountFigures MeasureCounting(const std::string& binary) {
    CountFigures f;
    std::string text = MakeScratchFile("count-large.txt", kLargeTextBytes, kTextLine);
    std::string book = MakeCountBook();
    struct stat info {};
    if (stat(book.c_str(), &info) == 0) f.bookBytes = info.st_size;
    WarmPageCache(text);
    WarmPageCache(book);
    f.text = MeasureSittingEnds(binary, text, "A line of a large plain text");
    f.book = MeasureSittingEnds(binary, book, "The first line of the book");
    std::string unzip = FindInPath("unzip");
    std::vector<double> toc, unzipped;
    for (int i = 0; i < kCountRuns; i++) {
        toc.push_back(TimeCommand({binary, "--toc", book}));
        if (!unzip.empty()) unzipped.push_back(TimeCommand({unzip, "-p", book}));
    }
    f.toc = StatsOf(toc);
    f.unzip = StatsOf(unzipped);
    RemoveScratchFiles();
    return f;
}
