/*
 * Answers a history request as one text. The text is built while the log is open, the log is
 * closed, and only then is anything written, so a slow reader of the output does not keep the log
 * open. Faults of the log go to the standard error, while a name that fits no book or several is
 * answered on the standard output, with its own exit code.
 */
#include "app/history_command.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "app/standard_output.h"
#include "console/console.h"
#include "log/book_identity.h"
#include "log/history.h"
#include "log/history_data.h"
#include "log/reading_log.h"
#include "log/state_folder.h"
#include "text/terminal_safe_name.h"

namespace {

int Answer(const std::string& text) {
    // A reader that closed the pipe has seen enough, so that counts as success. The test relies on
    // errno as the failed write left it.
    if (WriteToStandardOutput(text) || errno == EPIPE) return 0;
    std::fprintf(stderr, "kelvarin: cannot write the history: %s\n", std::strerror(errno));
    return 1;
}

int Fault(const std::string& warning) {
    std::fprintf(stderr, "%s\n", warning.c_str());
    return 1;
}

// The book `name` stands for (see ShowHistory); one of id 0, with `answer`
// and `code` set, when there is none or more than one.
NamedBook BookOfName(ReadingLog& log, const std::string& name, std::string& answer, int& code) {
    BookIdentity book;
    IdentifyBookAt(name, book);
    // The path shown is the one just identified from `name`. Only when the log has no such book is
    // `name` tried as a file name or title.
    if (std::int64_t id = FindBook(log, book).id; id != 0) return {id, book.file.path, ""};
    std::vector<NamedBook> named = BooksNamed(log, name);
    if (named.size() == 1) return named[0];
    if (named.empty()) {
        answer = "kelvarin: no sitting of " + NameSafeForTerminal(name) + " is recorded\n";
        code = 0;
        return {};
    }
    answer = "kelvarin: " + std::to_string(named.size()) + " books are named " +
             NameSafeForTerminal(name) + "; name one by its path:\n";
    for (const NamedBook& candidate : named)
        answer += "  " + NameSafeForTerminal(candidate.path) + "\n";
    code = 1;
    return {};
}

} // namespace

int ShowHistory(const std::string& name, bool effective, bool stateOn) {
    if (!stateOn)
        return Answer("kelvarin: the reading log is turned off (--no-state or "
                      "KELVARIN_STATE=off); no history is read\n");
    std::string folder = StateFolderPath();
    ReadingLog log;
    std::string warning;
    LogOpening opening = OpenReadingLog(log, folder, false, warning);
    if (opening == LogOpening::kFailed) return Fault(warning);
    std::string nothingYet = "kelvarin: nothing is recorded yet: every display that shows a line "
                             "is kept in " +
                             NameSafeForTerminal(ReadingLogPath(folder)) + "\n";
    if (opening == LogOpening::kMissing) return Answer(nothingYet);
    // NO_COLOR set to an empty value counts as not set.
    const char* noColour = std::getenv("NO_COLOR");
    HistoryView view{NowMs(), StandardOutputColumns(),
                     isatty(1) && (noColour == nullptr || *noColour == '\0'), effective};
    std::string text;
    int code = 0;
    bool read = true;
    if (name.empty()) {
        HistoryData data;
        read = ReadHistoryData(log, view.nowMs, RecentDaysFor(view.width), data, warning);
        // Sittings that were left out still count as recorded, so a log holding nothing else is
        // not reported as empty.
        bool any = !data.books.empty() || data.leftOutForTime + data.leftOutForRate > 0;
        text = !read ? "" : any ? HistoryText(data, view) : nothingYet;
    } else if (NamedBook book = BookOfName(log, name, text, code); book.id != 0) {
        text = BookHistoryText(book.path, SittingsOfBook(log, book.id, INT64_MIN), view);
    }
    CloseReadingLog(log);
    if (!read) return Fault(warning);
    int written = Answer(text);
    // A failed write decides the exit code. Otherwise an ambiguous name still gives 1, although
    // its list was written.
    return written != 0 ? written : code;
}
