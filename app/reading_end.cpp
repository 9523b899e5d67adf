#include "app/reading_end.h"

#include "pacing/line_time.h"
#include "pacing/paced_words.h"
#include "log/reading_progress.h"
#include "log/resume_rule.h"
#include "app/standard_output.h"
#include "log/state_folder.h"
#include "app/summary.h"
#include "console/console.h"
#include "console/program_stop.h"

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
    // A line counts as shown once its time has run: every line shown was read.
    s.linesRead = s.lines;
    s.wordsRead = s.words;
    s.readingMs = s.pacedMs;
    s.furthestLine = s.lines > 0 ? s.lastLine : 0;
    s.steeringKeys = summary.steeringKeys;
    s.finished = s.ending == SittingEnd::kEndOfText;
    return s;
}

// The book's lines worth pacing, with the sitting's --wrap: known from the
// loading when it read the whole text, else counted by reading it again;
// -1 when that cannot be done (or Ctrl-C ends it).
std::int64_t TextLinesOf(const ReadingRecord& reading, const PacedText& text,
                         const ReadingEnd& end) {
    if (!reading.loaded.textLeftUnread) return reading.loaded.passedOver + text.LineCount;
    try {
        return CountPacedLines(end.book.file.path, reading.loadSettings.wrap);
    } catch (const ProgramStop&) {
        return -1;
    }
}

// Records `sitting`; gives the book's sittings since its identity holds
// (this one last), or none when it was not recorded, and its lines.
std::vector<Sitting> Record(const ReadingRecord& reading, const PacedText& text,
                            const ReadingEnd& end, const Sitting& sitting, bool broken,
                            std::int32_t& lines) {
    lines = -1;
    if (!end.identified || !reading.options.rememberPositions || sitting.lines == 0) return {};
    ReadingLog log;
    std::string warning;
    LogOpening opening = OpenReadingLog(log, StateFolderPath(), true, warning);
    WriteWarning(warning);
    if (opening != LogOpening::kOpened) return {};
    std::vector<Sitting> sittings;
    lines = CachedLineCount(log, end.book, sitting.wrap);
    std::int32_t counted = -1;
    if (lines < 0 && !broken) {
        std::int64_t found = TextLinesOf(reading, text, end);
        if (found >= 0 && found <= INT32_MAX) counted = lines = std::int32_t(found);
    }
    BookIdentity book = end.book;
    book.title = reading.loaded.title;
    if (RecordSitting(log, book, sitting, counted, warning)) {
        BookMatch match = FindBook(log, end.book);
        sittings = SittingsOfBook(log, match.id, match.sinceMs);
    } else {
        WriteWarning(warning);
    }
    CloseReadingLog(log);
    return sittings;
}

} // namespace

void EndOfReading(const ReadingRecord& reading, const PacedText& text, const ReadingEnd& end,
                  bool broken) {
    ReadingSummary summary = SummaryOf(reading, text, end);
    Sitting sitting = SittingOf(reading, text, summary, broken);
    std::int32_t lines = -1;
    std::vector<Sitting> sittings = Record(reading, text, end, sitting, broken, lines);
    bool recorded = !sittings.empty();
    if (!recorded) sittings = {sitting};
    // The go-on command by the resume rule, over every sitting since the
    // book's identity holds when they are known, else this one.
    ResumePoint point = ResumeRule(sittings);
    summary.goOnLine = point.nextLine;
    summary.goOnRate = ClampedRate(point.rate);
    summary.wrap = point.wrap;
    if (recorded)
        summary.progressLine = ProgressLine(ProgressOf(sittings, point, lines, EndRate(summary)));
    WriteToStandardOutput(broken ? BreakLine(summary) : SummaryText(summary));
}
