/*
 * Inserts commas into the decimal digits by counting those remaining.
 */
#include "text/grouped_number.h"

std::string GroupedNumberText(std::int64_t n) {
    std::string digits = std::to_string(n), grouped;
    std::size_t first = digits[0] == '-' ? 1 : 0;
    for (std::size_t i = 0; i < digits.size(); i++) {
        // For -120, i > first keeps a comma from following the sign.
        if (i > first && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}
