// Fuzz target of the typed-number parsing: any typed line gives result 0 with
// a value in -32768..32767, or 106 with 0, and agrees with a plain reading of
// the rule done in wide integers that cannot overflow.
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "runtime/runtime.h"

namespace {

struct ReferenceNumber {
    bool empty; // nothing but characters up to code 32
    bool valid; // a sign, then decimal digits or $ and hex digits
    long long value;
};

bool IsWordCharacter(char c) {
    return static_cast<unsigned char>(c) > 32;
}

// Reads the first word of `line` by the rule. Magnitudes stop growing once far
// outside 16 bits, so no word is too long to judge.
ReferenceNumber ReferenceParse(std::string_view line) {
    std::size_t start = 0;
    while (start < line.size() && !IsWordCharacter(line[start])) start++;
    if (start == line.size()) return {true, false, 0};
    std::size_t end = start;
    while (end < line.size() && IsWordCharacter(line[end])) end++;
    std::string_view word = line.substr(start, end - start);

    long long sign = 1;
    if (word[0] == '-' || word[0] == '+') {
        if (word[0] == '-') sign = -1;
        word.remove_prefix(1);
    }
    int base = 10;
    if (!word.empty() && word[0] == '$') {
        base = 16;
        word.remove_prefix(1);
    }
    if (word.empty()) return {false, false, 0};
    long long magnitude = 0;
    for (char c : word) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return {false, false, 0};
        magnitude = magnitude * base + digit;
        if (magnitude > 1000000) magnitude = 1000000;
    }
    long long value = sign * magnitude;
    return {false, value >= -32768 && value <= 32767, value};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view line(reinterpret_cast<const char*>(data), size);
    bool empty = false;
    TypedNumber number = ParseTypedNumber(line, &empty);
    ReferenceNumber expected = ReferenceParse(line);

    FuzzExpect(number.resultCode == 0 || number.resultCode == 106, "the result is 0 or 106");
    FuzzExpect(number.resultCode == 0 || number.value == 0, "a bad number reads as 0");
    FuzzExpect(empty == expected.empty, "a line of blanks and control codes is empty");
    FuzzExpect((number.resultCode == 0) == expected.valid, "the same numbers are valid");
    FuzzExpect(!expected.valid || number.value == expected.value, "the same value");
    return 0;
}
