/*
 * Builds the number digit by digit in `value`, which a refused non-empty text leaves overwritten.
 */
#include "text/whole_number.h"

bool ParseWholeNumber(std::string_view text, std::int64_t min, std::int64_t max,
                      std::int64_t& value) {
    if (text.empty()) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        int digit = c - '0';
        if (value > (max - digit) / 10) return false; // past max: stop before overflow
        value = value * 10 + digit;
    }
    // Checked last, since a prefix may be smaller: with min 10, "12" passes through 1.
    return value >= min;
}
