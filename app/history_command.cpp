#include "app/history_command.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "log/book_identity.h"
#include "log/history.h"
#include "log/reading_log.h"
#include "app/standard_output.h"
#include "log/state_folder.h"
#include "console/console.h"
#include "text/terminal_safe_name.h"

namespace {

int Answer(const std::string& text) {
    if (WriteToStandardOutput(text) || errno == EPIPE) return 0;
    std::fprintf(stderr, "kelvarin: cannot write the history: %s\n", std::strerror(errno));
    return 1;
}

int Fault(const std::string& warning) {
    std::fprintf(stderr, "%s\n", warning.c_str());
    return 1;
}

} // namespace

int ShowHistory(const std::string& file, bool stateOn) {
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
    LogContents contents;
    bool read = ReadLogContents(log, contents, warning);
    std::int64_t bookId = 0;
    BookIdentity book;
    if (read && !file.empty()) {
        IdentifyBookAt(file, book);
        bookId = FindBook(log, book).id;
    }
    CloseReadingLog(log);
    if (!read) return Fault(warning);
    if (contents.sittings.empty()) return Answer(nothingYet);
    const char* noColour = std::getenv("NO_COLOR");
    HistoryView view{NowMs(), StandardOutputColumns(),
                     isatty(1) && (noColour == nullptr || *noColour == '\0')};
    if (file.empty()) return Answer(HistoryText(contents, view));
    if (bookId == 0)
        return Answer("kelvarin: no sitting of " + NameSafeForTerminal(file) + " is recorded\n");
    return Answer(BookHistoryText(contents, bookId, view));
}
