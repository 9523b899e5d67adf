#include "pacing/progress.h"

#include <cstdio>

#include "pacing/line_time.h"

ReadingProgress ProgressAt(const PacedText& text, int lineShown, bool atPageEnd,
                           std::int32_t paceUnit) {
    ReadingProgress progress;
    int count = text.LineCount;
    if (count <= 0) {
        progress.percent = 100;
        return progress;
    }
    progress.pages = PageOfLine(count);
    progress.page = lineShown > 0 ? PageOfLine(lineShown) : 1;
    progress.percent = int(std::int64_t(lineShown) * 100 / count);
    for (int index = lineShown + 1; index <= count; index++)
        progress.msLeft += LineTimeMs(paceUnit, text.Lengths[index]);
    int pageEndsToCome = progress.pages - progress.page + (atPageEnd ? 0 : 1);
    progress.msLeft += std::int64_t(pageEndsToCome) * PageEndTimeMs(paceUnit);
    return progress;
}

std::string ProgressText(const ReadingProgress& progress) {
    std::int64_t seconds = (progress.msLeft + 999) / 1000;
    char left[32];
    if (seconds >= 3600)
        std::snprintf(left, sizeof left, "%lld:%02lld:%02lld", (long long)(seconds / 3600),
                      (long long)(seconds / 60 % 60), (long long)(seconds % 60));
    else
        std::snprintf(left, sizeof left, "%lld:%02lld", (long long)(seconds / 60),
                      (long long)(seconds % 60));
    return "page " + std::to_string(progress.page) + " of " + std::to_string(progress.pages) +
           " \xC2\xB7 " + std::to_string(progress.percent) + " % \xC2\xB7 " + left + " left";
}
