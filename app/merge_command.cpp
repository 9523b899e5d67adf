/*
 * Opens the reader's log, merges the other log into it and closes it again before the outcome is
 * told. Each refusal or failure ends in a warning and exit code 1, so the counts are printed only
 * for a finished merge.
 */
#include "app/merge_command.h"

#include "app/standard_output.h"
#include "log/log_merge.h"
#include "log/reading_log.h"
#include "log/state_folder.h"
#include "text/terminal_safe_name.h"

namespace {

std::string Counted(std::int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

int MergeLogCommand(const std::string& other, bool stateOn) {
    if (!stateOn) {
        WriteWarning("kelvarin: the reading log is turned off (--no-state or "
                     "KELVARIN_STATE=off); nothing is merged");
        return 1;
    }
    ReadingLog log;
    std::string warning;
    if (OpenReadingLog(log, StateFolderPath(), true, warning) != LogOpening::kOpened) {
        WriteWarning(warning);
        return 1;
    }
    MergeCount added;
    bool merged = MergeOtherLog(log, other, added, warning);
    // The path is copied and the log closed before `merged` is looked at, so that success and
    // failure share one close and the message needs no open log.
    std::string path = log.path;
    CloseReadingLog(log);
    if (!merged) {
        WriteWarning(warning);
        return 1;
    }
    WriteToStandardOutput("kelvarin: merged " + NameSafeForTerminal(other) + " into " +
                          NameSafeForTerminal(path) + ": " +
                          Counted(added.sittings, "sitting", "sittings") + " and " +
                          Counted(added.books, "book", "books") + " added\n");
    return 0;
}
