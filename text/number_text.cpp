#include "text/number_text.h"

std::string GroupedNumber(std::int64_t n) {
    // The magnitude as unsigned, so that the most negative number has one too.
    std::uint64_t magnitude = n < 0 ? 0 - std::uint64_t(n) : std::uint64_t(n);
    std::string digits = std::to_string(magnitude), grouped = n < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); i++) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}
