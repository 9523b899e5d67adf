/*
 * Turns a place in a book into page, per cent and time left, and these into display text.
 * PlaceInText sums the loaded lines after the one shown and takes the whole loaded text as a
 * sample; ProgressOfBook uses that sum as it is and stretches the sample over the lines beyond it.
 * Words stay whole twentieths until the division by the rate, so that rounding does not add up
 * line by line.
 */
#include "pacing/progress.h"

#include <algorithm>
#include <cstdio>

#include "pacing/line_time.h"
#include "text/host_text.h"

namespace {

// A page-end wait, and a line of fewer than 35 columns, stay PaceUnit x 2:
// the time of six words.
constexpr std::int64_t kPageEndTwentieths = 6 * 20;
constexpr std::int64_t kShortLineTwentieths = 6 * 20;

// The paced words, in twentieths, of entries `first` to `last` of `text`.
std::int64_t PacedTwentiethsOfRange(const PacedText& text, int first, int last) {
    std::int64_t twentieths = 0;
    for (int index = first; index <= last; index++)
        twentieths += PacedTwentiethsOfLine(text.Lengths[index]);
    return twentieths;
}

int PageOfBookLine(std::int64_t line) {
    // Capped before the narrowing to int, so that a huge line number cannot wrap.
    return PageOfLine(int(std::min<std::int64_t>(line, INT32_MAX)));
}

} // namespace

ReadingProgress ProgressOfBook(const BookPlace& place) {
    ReadingProgress progress;
    progress.estimated = !place.counted;
    if (place.bookLines <= 0) {
        progress.percent = 100;
        progress.timeKnown = true;
        return progress;
    }
    std::int64_t read = std::clamp<std::int64_t>(place.lineRead, 0, place.bookLines);
    progress.pages = PageOfBookLine(place.bookLines);
    progress.page = read > 0 ? PageOfBookLine(read) : 1;
    // 299 of 300 lines give 99, so a book with lines shows 100 only when its last line is read.
    progress.percent = int(read * 100 / place.bookLines);
    std::int64_t linesLeft = place.bookLines - read;
    // The loaded lines may run past the book's end as given; the surplus must not add time.
    std::int64_t known = std::clamp<std::int64_t>(place.knownLines, 0, linesLeft);
    // Fewer lines left than known: their words in proportion.
    std::int64_t words = known < place.knownLines ? place.knownTwentieths * known / place.knownLines
                                                  : place.knownTwentieths;
    std::int64_t unknown = linesLeft - known;
    if (unknown > 0) {
        if (place.sampleLines <= 0) return progress;
        // Multiplied before dividing, to keep the fraction of the average: 100 unknown lines, with
        // 9000 twentieths in 50 sample lines, add 18000.
        words += unknown * place.sampleTwentieths / place.sampleLines;
        progress.estimated = true;
    }
    if (place.rate <= 0) return progress;
    // Rounded up, as a part page has its end too. One 40-column line left at 200 words a minute
    // makes (120 + 120) * 3000 / 200 = 3600 ms.
    std::int64_t pageEnds = (linesLeft + kPageRows - 1) / kPageRows;
    // A word at `rate` takes 60000 / rate ms, a twentieth 3000 / rate.
    progress.msLeft = (words + pageEnds * kPageEndTwentieths) * 3000 / place.rate;
    progress.timeKnown = true;
    return progress;
}

std::int64_t PacedTwentiethsOfLine(int length) {
    return length >= 35 ? 3 * std::int64_t(length) : kShortLineTwentieths;
}

BookPlace PlaceInText(const PacedText& text, std::int32_t firstLine, int lineShown,
                      std::int64_t bookLines, std::int32_t rate, std::int64_t estimatedLines) {
    BookPlace place;
    int count = text.LineCount;
    // Kept within the loaded entries, since the sums below index Lengths from it.
    lineShown = std::clamp(lineShown, 0, count);
    place.lineRead = std::int64_t(firstLine) - 1 + lineShown;
    place.bookLines = bookLines;
    if (bookLines <= 0) {
        place.bookLines = std::max(std::int64_t(firstLine) - 1 + count, estimatedLines);
        place.counted = false;
    }
    place.knownLines = count - lineShown;
    place.knownTwentieths = PacedTwentiethsOfRange(text, lineShown + 1, count);
    place.sampleLines = count;
    // The two ranges meet at lineShown, so together they cover each loaded line once.
    place.sampleTwentieths = place.knownTwentieths + PacedTwentiethsOfRange(text, 1, lineShown);
    place.rate = rate;
    return place;
}

namespace {

// "42 % · 1:02 left", or "42 %" when the time is not known.
std::string PercentAndTimeLeft(const ReadingProgress& progress) {
    std::int64_t seconds = (progress.msLeft + 999) / 1000;
    char left[32];
    if (seconds >= 3600)
        std::snprintf(left, sizeof left, "%lld:%02lld:%02lld", (long long)(seconds / 3600),
                      (long long)(seconds / 60 % 60), (long long)(seconds % 60));
    else
        std::snprintf(left, sizeof left, "%lld:%02lld", (long long)(seconds / 60),
                      (long long)(seconds % 60));
    std::string percent = std::to_string(progress.percent) + " %";
    if (!progress.timeKnown) return percent;
    return percent + " \xC2\xB7 " + (progress.estimated ? "about " : "") + left + " left";
}

} // namespace

std::string ProgressText(const ReadingProgress& progress) {
    return "page " + std::to_string(progress.page) + " of " + std::to_string(progress.pages) +
           " \xC2\xB7 " + PercentAndTimeLeft(progress);
}

std::string ProgressTextWithin(const ReadingProgress& progress, int columns) {
    std::string whole = ProgressText(progress);
    // Columns are compared, not bytes: the middle dot is two bytes long.
    return ColumnsOfText(whole) <= columns ? whole : PercentAndTimeLeft(progress);
}
