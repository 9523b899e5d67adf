// Bounded texts: strings with a fixed maximum length, as the program keeps
// them. Every character is a code page 437 code (one byte). Assigning a longer
// text keeps its first characters.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

template <int Bound> struct BoundedText {
    static_assert(Bound >= 1 && Bound <= 255, "a bounded text holds at most 255 characters");
    std::uint8_t length = 0;
    char chars[Bound];
};

// The stored line of the paced text is exactly one 80-byte block.
static_assert(sizeof(BoundedText<79>) == 80);

// Makes `text` hold the first `Bound` characters of `source`.
template <int Bound> void AssignText(BoundedText<Bound>& text, std::string_view source) {
    std::size_t n = source.size() < std::size_t(Bound) ? source.size() : std::size_t(Bound);
    std::memcpy(text.chars, source.data(), n);
    text.length = std::uint8_t(n);
}

// The characters of `text`, valid while `text` lives and is unchanged.
template <int Bound> std::string_view TextOf(const BoundedText<Bound>& text) {
    return std::string_view(text.chars, text.length);
}

using PathText = BoundedText<255>;

// A copy of `text`, bounded at 255 characters, with a to z made A to Z; every
// other character, those above 127 included, stays.
PathText UpperText(std::string_view text);
