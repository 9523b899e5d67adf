/*
 * Turns the report of a finished unpaced test into a sitting for the reading log and a result
 * line. EndOfTest returns early for an unfinished test; otherwise it records first and prints
 * after, and both take their rate from UnpacedRate, so log and line agree.
 */
#include "app/test_end.h"

#include "app/standard_output.h"
#include "log/reading_log.h"

namespace {

Sitting SittingOfTest(const ReadingRecord& reading, const PacedText& text) {
    const TestReport& tested = reading.tested;
    Sitting s;
    s.kind = SittingKind::kTest;
    s.endedMs = NowMs();
    // Reckoned back from the end by the reading time alone, so the sitting's span equals
    // readingMs.
    s.startedMs = s.endedMs - tested.readingMs;
    s.firstLine = reading.loadSettings.firstLine;
    s.lines = tested.linesRead;
    s.lastLine = s.firstLine + s.lines - 1;
    s.words = tested.words;
    s.pacedMs = tested.readingMs;
    s.startRate = s.endRate = std::int32_t(UnpacedRate(tested.words, tested.readingMs));
    s.wrap = reading.loadSettings.wrap || reading.loaded.document;
    // Having read every loaded line is not enough for kEndOfText: textLeftUnread means that
    // loading stopped before the text did.
    s.ending = s.lines < text.LineCount        ? SittingEnd::kKey
               : reading.loaded.textLeftUnread ? SittingEnd::kBound
                                               : SittingEnd::kEndOfText;
    s.linesRead = s.lines;
    s.wordsRead = s.words;
    s.readingMs = tested.readingMs;
    s.furthestLine = s.lines > 0 ? s.lastLine : 0;
    s.finished = s.ending == SittingEnd::kEndOfText;
    s.questions = tested.questions;
    s.rightAnswers = tested.rightAnswers;
    return s;
}

} // namespace

std::int64_t UnpacedRate(std::int64_t words, std::int64_t readingMs) {
    if (readingMs <= 0) return 0;
    // Adding half the divisor rounds to nearest: 1 word in 24000 ms is 2.5, and 144000 / 48000
    // gives 3.
    return (words * 60000 * 2 + readingMs) / (2 * readingMs);
}

std::string TestResultLine(std::int64_t words, std::int64_t readingMs, int questions, int right) {
    std::int64_t rate = UnpacedRate(words, readingMs);
    std::string line = "unpaced: " + std::to_string(rate) + " words a minute";
    if (questions <= 0) return line + ", no question could be made of the text";
    // Rounded the same way, from the already rounded rate: 250 with 3 of 4 right gives 1504 / 8 =
    // 188.
    std::int64_t effective = (rate * right * 2 + questions) / (2 * questions);
    return line + ", " + std::to_string(right) + " of " + std::to_string(questions) +
           " right, effective " + std::to_string(effective);
}

void EndOfTest(const ReadingRecord& reading, const PacedText& text, const ReadingEnd& end) {
    const TestReport& tested = reading.tested;
    if (!tested.completed) {
        WriteToStandardOutput(
            "kelvarin: the reading test was not finished; nothing was recorded\n");
        return;
    }
    std::int32_t lines = -1;
    RecordOneSitting(reading, text, end, SittingOfTest(reading, text), lines);
    WriteToStandardOutput(
        TestResultLine(tested.words, tested.readingMs, tested.questions, tested.rightAnswers) +
        "\n");
}
