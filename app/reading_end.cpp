#include "app/reading_end.h"

#include "app/standard_output.h"
#include "app/summary.h"
#include "console/console.h"
#include "console/program_stop.h"
#include "log/reading_progress.h"
#include "log/resume_rule.h"
#include "log/state_folder.h"
#include "pacing/line_time.h"
#include "pacing/paced_words.h"
#include "text/terminal_safe_name.h"
#include "text/time_text.h"

namespace {

// "chapter N, NAME" of the last line shown, when its chapters are named.
std::string ChapterOfLastLine(const ReadingRecord& reading) {
    const std::vector<Chapter>& chapters = reading.loaded.chapters;
    if (!ChaptersNamed(chapters, reading.loaded.document)) return "";
    int at = ChapterOfLine(chapters, reading.loadSettings.firstLine + reading.shown.linesShown - 1);
    if (at < 0) return "";
    return "chapter " + std::to_string(at + 1) + ", " + chapters[std::size_t(at)].title;
}

ReadingSummary SummaryOf(const ReadingRecord& reading, const PacedText& text,
                         const ReadingEnd& end) {
    const DisplayReport& shown = reading.shown;
    ReadingSummary s;
    s.standardInput = end.standardInput;
    s.name = end.name;
    s.title = reading.loaded.title;
    s.warnings = reading.loaded.warnings;
    s.warningCount = reading.loaded.warningCount;
    s.firstLine = reading.loadSettings.firstLine;
    s.linesShown = shown.linesShown;
    s.furthestRead = shown.furthestRead;
    s.pacedMs = shown.pacedMs;
    s.startRate = shown.startRate;
    // The rate the last line shown was paced at: a page end's speed-up after
    // it was never read at.
    s.endPaceUnit = shown.lastLinePaceUnit;
    s.textRemains = shown.linesShown < text.LineCount || reading.loaded.textLeftUnread;
    s.cutLines = CutLinesAmongFirst(reading.loaded, shown.linesShown);
    s.wrap = reading.loadSettings.wrap;
    s.constantPace = reading.displaySettings.constantPace;
    s.steeringKeys = reading.displaySettings.steeringKeys;
    s.progress = reading.displaySettings.progress;
    s.check = reading.displaySettings.check;
    s.adapt = reading.displaySettings.adapt;
    s.questions = reading.shown.questions;
    s.rightAnswers = reading.shown.rightAnswers;
    s.commandFile = end.commandFile;
    s.note = end.note;
    s.chapter = ChapterOfLastLine(reading);
    s.program = end.program;
    s.width = StandardOutputColumns();
    return s;
}

Sitting SittingOf(const ReadingRecord& reading, const PacedText& text,
                  const ReadingSummary& summary, bool broken) {
    Sitting s;
    s.endedMs = NowMs();
    s.startedMs = s.endedMs - summary.pacedMs;
    s.firstLine = summary.firstLine;
    s.lines = summary.linesShown;
    s.lastLine = s.firstLine + s.lines - 1;
    s.words = WordsOfPacedLines(text, s.lines);
    s.pacedMs = summary.pacedMs;
    s.startRate = summary.startRate;
    s.endRate = EndRate(summary);
    s.constantPace = summary.constantPace;
    // A document is wrapped whatever was asked: its line numbers count so.
    s.wrap = reading.loadSettings.wrap || reading.loaded.document;
    s.ending = broken                          ? SittingEnd::kBreak
               : s.lines < text.LineCount      ? SittingEnd::kKey
               : reading.loaded.textLeftUnread ? SittingEnd::kBound
                                               : SittingEnd::kEndOfText;
    // What was read, as the display counted it.
    const DisplayReport& shown = reading.shown;
    s.linesRead = shown.linesRead;
    s.linesReread = shown.linesReread;
    s.linesSkipped = shown.linesSkipped;
    s.wordsRead = shown.wordsRead;
    s.readingMs = shown.readingMs;
    s.furthestLine = shown.furthestRead > 0 ? s.firstLine + shown.furthestRead - 1 : 0;
    s.steeringKeys = summary.steeringKeys;
    s.finished = s.ending == SittingEnd::kEndOfText;
    s.questions = reading.shown.questions;
    s.rightAnswers = reading.shown.rightAnswers;
    return s;
}

// The book's lines worth pacing, with the sitting's --wrap: known from the
// loading when it read the whole text, else the count of the child that
// counts it when that has come (never waited for), or with
// LineCounting::kAtTheEnd counted by reading it again; -1 when not known, or
// when a stop (Ctrl-C) ends the count, which is then kept in `recorded`.
std::int64_t TextLinesOf(const ReadingRecord& reading, const PacedText& text, const ReadingEnd& end,
                         RecordedReading& recorded) {
    if (!reading.loaded.textLeftUnread) return reading.loaded.passedOver + text.LineCount;
    if (end.counting == LineCounting::kInChild) return CountIfArrived(end.countFd);
    try {
        return CountPacedLines(end.book.file.path, reading.loadSettings.wrap);
    } catch (const ProgramStop& stop) {
        recorded.stopped = true;
        recorded.stop = stop;
        return -1;
    }
}

// Records the sitting in `recorded`; keeps where the book stands since its
// identity holds (StandingOfBook), or nothing when it was not recorded, and its
// lines.
void Record(const ReadingRecord& reading, const PacedText& text, const ReadingEnd& end, bool broken,
            RecordedReading& recorded) {
    const Sitting& sitting = recorded.sitting;
    if (!end.identified || !reading.options.rememberPositions || sitting.lines == 0) return;
    ReadingLog log;
    std::string warning;
    LogOpening opening = OpenReadingLog(log, StateFolderPath(), true, warning);
    if (!warning.empty()) recorded.warnings.push_back(warning);
    if (opening != LogOpening::kOpened) return;
    std::int32_t lines = CachedLineCount(log, end.book, sitting.wrap);
    std::int32_t counted = -1;
    if (lines < 0 && !broken && !BreakPending()) {
        std::int64_t found = TextLinesOf(reading, text, end, recorded);
        if (found >= 0 && found <= INT32_MAX) counted = lines = std::int32_t(found);
    }
    recorded.lines = lines;
    BookIdentity book = end.book;
    book.title = reading.loaded.title;
    if (RecordSitting(log, book, sitting, counted, warning)) {
        BookMatch match = FindBook(log, end.book);
        BookStanding standing = StandingOfBook(log, match.id, match.sinceMs);
        recorded.sittings = standing.sittings;
        recorded.wordsSoFar = standing.words;
        recorded.linesSoFar = standing.lines;
    } else {
        recorded.warnings.push_back(warning);
    }
    CloseReadingLog(log);
}

} // namespace

void RecordReading(const ReadingRecord& reading, const PacedText& text, const ReadingEnd& end,
                   bool broken, RecordedReading& recorded) {
    if (recorded.done) return;
    recorded.done = true;
    recorded.sitting = SittingOf(reading, text, SummaryOf(reading, text, end), broken);
    Record(reading, text, end, broken, recorded);
}

void EndOfReading(const ReadingRecord& reading, const PacedText& text, const ReadingEnd& end,
                  bool broken, RecordedReading& recorded) {
    RecordReading(reading, text, end, broken, recorded);
    for (const std::string& warning : recorded.warnings) WriteWarning(warning);
    ReadingSummary summary = SummaryOf(reading, text, end);
    bool wasRecorded = !recorded.sittings.empty();
    std::vector<Sitting> sittings =
        wasRecorded ? recorded.sittings : std::vector<Sitting>{recorded.sitting};
    // The go-on command by the resume rule, over the sitting that tells where
    // the book stands (as over all since its identity holds) when it was
    // recorded, else over this one.
    ResumePoint point = ResumeRule(sittings);
    summary.goOnLine = point.nextLine;
    summary.goOnRate = point.rate;
    summary.wrap = point.wrap;
    if (wasRecorded && point.placeFromEarlier)
        summary.placeLine = "your place in " + NameSafeForTerminal(end.name) + " is line " +
                            std::to_string(point.place) + ", reached on " +
                            DayAndMonthText(LocalDay(point.placeEndedMs));
    // The time left at the rate the go-on command goes on at, counted as the
    // progress row counts it over the text loaded.
    if (wasRecorded)
        summary.progressLine = ProgressLine(
            ProgressInText(point.finished, point, recorded.lines, point.rate, recorded.wordsSoFar,
                           recorded.linesSoFar, text, reading.loadSettings.firstLine,
                           reading.loaded.estimatedLines));
    WriteToStandardOutput(broken ? BreakLine(summary) : SummaryText(summary));
}

std::vector<Sitting> RecordOneSitting(const ReadingRecord& reading, const PacedText& text,
                                      const ReadingEnd& end, const Sitting& sitting,
                                      std::int32_t& lines) {
    RecordedReading recorded;
    recorded.done = true;
    recorded.sitting = sitting;
    Record(reading, text, end, false, recorded);
    for (const std::string& warning : recorded.warnings) WriteWarning(warning);
    lines = recorded.lines;
    return recorded.sittings;
}
