// Typed numbers: the first run of characters above code 32 on a typed line,
// read as an optional sign and then decimal digits or $ and hexadecimal
// digits. The value is checked against the 16-bit range, never wrapped.
#include "console/console.h"
#include "console/line_editor.h"
#include "runtime/runtime.h"

namespace {

bool IsBlankOrControl(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

// The value of `c` as a digit of `base` (10 or 16), or -1.
int DigitValue(char c, int base) {
    if (c >= '0' && c <= '9') return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The number written as `word` (sign, then digits), or a result code of 106.
TypedNumber NumberOfWord(std::string_view word) {
    constexpr TypedNumber bad{0, kInvalidNumericFormat};
    bool negative = false;
    if (!word.empty() && (word[0] == '+' || word[0] == '-')) {
        negative = word[0] == '-';
        word.remove_prefix(1);
    }
    int base = 10;
    if (!word.empty() && word[0] == '$') {
        base = 16;
        word.remove_prefix(1);
    }
    if (word.empty()) return bad;
    long magnitude = 0;
    for (char c : word) {
        int digit = DigitValue(c, base);
        if (digit < 0) return bad;
        magnitude = magnitude * base + digit;
        if (magnitude > 32768) return bad;
    }
    long value = negative ? -magnitude : magnitude;
    if (value > 32767) return bad;
    return {std::int16_t(value), 0};
}

} // namespace

TypedNumber ParseTypedNumber(std::string_view line, bool* empty) {
    std::size_t start = 0;
    while (start < line.size() && IsBlankOrControl(line[start])) start++;
    if (empty) *empty = start == line.size();
    if (start == line.size()) return {0, kInvalidNumericFormat};
    std::size_t end = start;
    while (end < line.size() && !IsBlankOrControl(line[end])) end++;
    return NumberOfWord(line.substr(start, end - start));
}

TypedNumber ReadTypedNumber() {
    for (;;) {
        TypedLine line = ReadTypedLine();
        bool empty;
        TypedNumber number = ParseTypedNumber(TextOf(line), &empty);
        if (!empty) return number;
    }
}
