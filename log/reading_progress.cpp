#include "log/reading_progress.h"

#include "text/time_text.h"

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
    Progress progress;
    progress.rate = rate;
    progress.finished = finished;
    if (totalLines <= 0) return progress;
    progress.known = true;
    std::int64_t read = progress.finished ? totalLines : point.nextLine - 1;
    if (read > totalLines) read = totalLines;
    progress.percent = int(read * 100 / totalLines);
    if (lines > 0 && rate > 0)
        progress.msLeft = (totalLines - read) * words * 60000 / (lines * std::int64_t(rate));
    return progress;
}

std::string ProgressLine(const Progress& p) {
    if (p.finished) return "the text is read to its end";
    if (!p.known) return "";
    std::string line = std::to_string(p.percent) + " % of the text read";
    if (p.msLeft > 0)
        line += "; about " + RoughDurationText(p.msLeft) + " left at " + std::to_string(p.rate) +
                " words a minute";
    return line;
}
