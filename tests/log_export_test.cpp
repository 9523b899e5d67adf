// --export on a real reading log in a temporary folder, parsed back with
// Python's csv and json modules: titles and paths with commas, quotes, line
// ends and bytes outside UTF-8 come back whole (U+FFFD for the bytes), every
// sitting once, with its figures.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "app/log_export.h"
#include "log/reading_log.h"
#include "log/state_folder.h"
#include "tests/scenario.h"
#include "tests/scoped_environment.h"
#include "tests/standard_output_capture.h"

namespace {

// Records three sittings of two books, exports them and compares what Python's parsers make of the
// output, so the check does not lean on the program's own reading of its formats. The log is
// closed before ExportLog runs, which gets no log object and has to find the records through the
// state folder set in the environment. Both formats are reduced to the same printed rows, so one
// expected text serves for CSV and JSON.
BookIdentity BookAt(const std::string& path, const std::string& title,
                    const std::string& fingerprint) {
    BookIdentity book;
    book.file.path = path;
    book.file.size = 5000;
    book.file.changedSec = 1700000000;
    book.fingerprint = fingerprint;
    book.title = title;
    return book;
}

Sitting ReadSitting(std::int64_t startedMs, std::int64_t wordsRead, std::int64_t readingMs,
                    SittingEnd ending) {
    Sitting s;
    s.startedMs = startedMs;
    // The five extra seconds keep the span of the sitting apart from its reading time: 240000 ms
    // from 05:46:40 ends at 05:50:45.
    s.endedMs = startedMs + readingMs + 5000;
    s.lines = s.linesRead = 40;
    s.linesReread = 3;
    s.linesSkipped = 2;
    s.words = s.wordsRead = wordsRead;
    s.pacedMs = s.readingMs = readingMs;
    s.startRate = 300;
    s.endRate = 330;
    s.questions = 4;
    s.rightAnswers = 3;
    s.ending = ending;
    return s;
}

// What Python reads of `text` (a file written in `format`), one line a row.
std::string ParsedByPython(const std::string& folder, const std::string& format,
                           const std::string& text) {
    std::string file = folder + "/export." + format;
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // Python opens it; binary mode leaves its line ends alone.
    std::ofstream(file, std::ios::binary) << text;
    // newline='' hands line ends inside quoted fields to the csv module untouched, without which
    // the title's CR LF would be changed. The JSON export is read as one object a line.
    std::string script =
        format == "csv"
            ? "import csv,sys\n"
              "rows=list(csv.DictReader(open(sys.argv[1],newline='',encoding='utf-8')))\n"
            : "import json,sys\n"
              "rows=[json.loads(l) for l in open(sys.argv[1],encoding='utf-8')]\n";
    // csv yields every field as a string, so int() makes the figures print alike for both formats,
    // and repr keeps a title with line ends on one row. Of the uid only the length is compared.
    script += "for r in rows: print(repr((r['title'],r['path'],r['started'],r['ended'],"
              "int(r['lines_read']),int(r['lines_reread']),int(r['lines_skipped']),"
              "int(r['words_read']),int(r['reading_ms']),int(r['start_rate']),"
              "int(r['end_rate']),int(r['reading_rate']),int(r['questions']),"
              "int(r['right_answers']),r['ending'],r['kind'],r['counted'],len(r['uid']))))\n";
    std::ofstream(folder + "/parse.py") << script;
    // Python's error output is joined in, so a traceback appears in the failed comparison.
    std::FILE* python =
        popen(("python3 '" + folder + "/parse.py' '" + file + "' 2>&1").c_str(), "r");
    std::string parsed;
    // An int tells EOF from a byte of value 0xFF.
    for (int c; python != nullptr && (c = std::fgetc(python)) != EOF;) parsed += char(c);
    if (python != nullptr) pclose(python);
    return parsed;
}

TEST(LogExport, EverySittingComesBackThroughPythonsCsvAndJson) {
    if (std::system("python3 -c '' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
    std::string home = MakeTemporaryDirectory();
    // Must be set before StateFolderPath is called and stay alive until the last export.
    ScopedEnvironment stateHome("XDG_STATE_HOME", home + "/state");
    ReadingLog log;
    std::string warning;
    ASSERT_EQ(OpenReadingLog(log, StateFolderPath(), true, warning), LogOpening::kOpened);
    BookIdentity plain = BookAt("/books/plain.txt", "", "00000000000000aa");
    BookIdentity odd =
        BookAt("/books/a, \"b\"\nc\xff.epub", "Tom, \"the\" cat\r\n", "00000000000000bb");
    ASSERT_TRUE(RecordSitting(
        log, plain, ReadSitting(1765000000000, 1200, 240000, SittingEnd::kKey), -1, warning));
    ASSERT_TRUE(RecordSitting(log, odd, ReadSitting(1765000900000, 900, 0, SittingEnd::kEndOfText),
                              -1, warning));
    ASSERT_TRUE(RecordSitting(
        log, plain, ReadSitting(1765003600000, 1000, 200000, SittingEnd::kBreak), -1, warning));
    CloseReadingLog(log);

    // Rows are grouped by book, not by time: the 06:46:40 sitting precedes the one of 06:01:40.
    // The reading rate is words a minute, 1200 in 240000 ms giving 300, and is 0 where the reading
    // time is 0.
    std::string expected =
        "('', '/books/plain.txt', '2025-12-06T05:46:40Z', '2025-12-06T05:50:45Z', 40, 3, 2, "
        "1200, 240000, 300, 330, 300, 4, 3, 'key', 'paced', 'read', 32)\n"
        "('', '/books/plain.txt', '2025-12-06T06:46:40Z', '2025-12-06T06:50:05Z', 40, 3, 2, "
        "1000, 200000, 300, 330, 300, 4, 3, 'break', 'paced', 'read', 32)\n"
        "('Tom, \"the\" cat\\r\\n', '/books/a, \"b\"\\nc\xEF\xBF\xBD.epub', "
        "'2025-12-06T06:01:40Z', "
        "'2025-12-06T06:01:45Z', 40, 3, 2, 900, 0, 300, 330, 0, 4, 3, 'end', 'paced', 'read', "
        "32)\n";
    for (auto [format, name] :
         {std::pair{ExportFormat::kCsv, "csv"}, std::pair{ExportFormat::kJson, "json"}}) {
        // Starts at a value that is not success, so the check passes only if ExportLog returned 0.
        int exitCode = -1;
        std::string text = CaptureStandardOutput([&] { exitCode = ExportLog(format, true); });
        EXPECT_EQ(exitCode, 0) << name;
        EXPECT_EQ(ParsedByPython(home, name, text), expected) << name << ":\n" << text;
    }
}

} // namespace
