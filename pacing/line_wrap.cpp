#include "pacing/line_wrap.h"

#include <algorithm>
#include <cstring>

#include "text/host_text.h"

WrapPiece NextWrapPiece(std::string_view text, bool lineGoesOn) {
    const int size = int(text.size());
    int columns = 0; // of the graphemes before `at`
    int at = 0;      // the next grapheme
    int fit = 0;     // bytes of the graphemes that fit kWrapWidth columns
    int blank = -1;  // the last blank that starts within kWrapWidth + 1 columns
    while (at < size && columns <= kWrapWidth) {
        // A run of one-column graphemes: taken up to kWrapWidth + 1 columns.
        int run = int(SingleColumnGraphemes(text.substr(std::size_t(at))));
        if (run > 0) {
            int taken = std::min(run, kWrapWidth + 1 - columns);
            const void* space = memrchr(text.data() + at, ' ', std::size_t(taken));
            if (space) blank = int(static_cast<const char*>(space) - text.data());
            columns += taken;
            at += taken;
            fit = columns <= kWrapWidth ? at : at - (columns - kWrapWidth);
            continue;
        }
        int width;
        int length = int(NextGrapheme(text.substr(std::size_t(at)), width));
        if (length == 1 && text[std::size_t(at)] == ' ') blank = at;
        columns += width;
        at += length;
        if (columns <= kWrapWidth) fit = at;
    }
    if (at == size && columns <= kWrapWidth && !lineGoesOn) return {size, size};
    int length = blank;
    while (length > 0 && text[std::size_t(length - 1)] == ' ') length--;
    if (length <= 0) length = fit; // one word (or blanks) wider than a line
    int next = length;
    int width;
    while (next < size && text[std::size_t(next)] == ' ' &&
           NextGrapheme(text.substr(std::size_t(next)), width) == 1)
        next++;
    return {length, next};
}
