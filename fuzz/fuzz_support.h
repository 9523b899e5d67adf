// What every fuzz target uses: values taken one by one from the front of the
// fuzzer's input, and a check that ends the run with a message when a
// property does not hold (libFuzzer then keeps the input that broke it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <source_location>

// The input not yet taken.
struct FuzzInput {
    const std::uint8_t* bytes;
    std::size_t size;
};

// The next byte, or 0 once the input is used up.
inline std::uint8_t TakeByte(FuzzInput& input) {
    if (input.size == 0) return 0;
    input.size--;
    return *input.bytes++;
}

// Takes the next `n` bytes (fewer when the input ends first) and gives how many.
inline std::size_t TakeBytes(FuzzInput& input, std::size_t n, const std::uint8_t*& taken) {
    if (n > input.size) n = input.size;
    taken = input.bytes;
    input.bytes += n;
    input.size -= n;
    return n;
}

// Ends the run with `property` as the message unless `holds`.
inline void FuzzExpect(bool holds, const char* property,
                       std::source_location place = std::source_location::current()) {
    if (holds) return;
    std::fprintf(stderr, "%s:%u: does not hold: %s\n", place.file_name(), unsigned(place.line()),
                 property);
    std::abort();
}
