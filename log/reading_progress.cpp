#include "log/reading_progress.h"

#include <algorithm>

#include "pacing/progress.h"
#include "text/time_text.h"

namespace {

// The progress at `place` (its line read set here, its book's lines set by
// the caller), as the log tells it.
Progress ProgressAtPlace(bool finished, const ResumePoint& point, BookPlace place) {
    Progress progress;
    progress.rate = place.rate;
    progress.finished = finished;
    if (place.bookLines <= 0) return progress;
    progress.known = true;
    progress.estimated = !place.counted;
    place.lineRead = finished ? place.bookLines : point.nextLine - 1;
    ReadingProgress found = ProgressOfBook(place);
    progress.percent = found.percent;
    if (found.timeKnown) progress.msLeft = found.msLeft;
    return progress;
}

} // namespace

Progress ProgressOf(const std::vector<Sitting>& sittings, const ResumePoint& point,
                    std::int32_t totalLines, std::int32_t rate) {
    if (sittings.empty()) {
        Progress progress;
        progress.rate = rate;
        return progress;
    }
    std::int64_t words = 0, lines = 0;
    for (const Sitting& s : sittings) {
        words += s.words;
        lines += s.lines;
    }
    return ProgressOfCounts(point.finished, point, totalLines, rate, words, lines);
}

Progress ProgressOfCounts(bool finished, const ResumePoint& point, std::int32_t totalLines,
                          std::int32_t rate, std::int64_t words, std::int64_t lines) {
    BookPlace place;
    // The log keeps words, not columns: its words stand for the paced ones.
    place.sampleTwentieths = words * 20;
    place.sampleLines = lines;
    place.rate = rate;
    place.bookLines = totalLines;
    return ProgressAtPlace(finished, point, place);
}

Progress ProgressInText(bool finished, const ResumePoint& point, std::int32_t totalLines,
                        std::int32_t rate, std::int64_t words, std::int64_t lines,
                        const PacedText& text, std::int32_t firstLine,
                        std::int64_t estimatedLines) {
    std::int64_t shown = std::int64_t(point.nextLine) - firstLine;
    if (finished || text.LineCount == 0 || shown < 0 || shown > text.LineCount)
        return ProgressOfCounts(finished, point, totalLines, rate, words, lines);
    // Lines not counted yet: the estimate, or the lines up to the text's end,
    // stand for them.
    return ProgressAtPlace(
        finished, point,
        PlaceInText(text, firstLine, int(shown), std::max(totalLines, 0), rate, estimatedLines));
}

std::string ProgressLine(const Progress& p) {
    if (p.finished) return "the text is read to its end";
    if (!p.known) return "";
    std::string line =
        (p.estimated ? "about " : "") + std::to_string(p.percent) + " % of the text read";
    if (p.msLeft > 0)
        line += "; about " + RoughDurationText(p.msLeft) + " left at " + std::to_string(p.rate) +
                " words a minute";
    return line;
}
