#include "pacing/line_wrap.h"

WrapPiece NextWrapPiece(std::string_view text) {
    const int size = int(text.size());
    if (size <= kWrapWidth) return {size, size};
    int blank = kWrapWidth; // the blank right after a full piece still splits there
    while (blank >= 0 && text[std::size_t(blank)] != ' ') blank--;
    int length = blank;
    while (length > 0 && text[std::size_t(length - 1)] == ' ') length--;
    if (length <= 0) length = kWrapWidth; // one word (or blanks) longer than a line
    int next = length;
    while (next < size && text[std::size_t(next)] == ' ') next++;
    return {length, next};
}
