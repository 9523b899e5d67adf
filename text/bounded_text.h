// Bounded texts: strings with a fixed maximum length, as the program keeps
// them. A bounded text holds screen text (host_text.h): UTF-8 in which a byte
// below 128 is a code page 437 code. Its bound counts columns: a wide
// character counts two, a combining mark none. It has room for four bytes a
// column, enough for any line of single characters; a line of graphemes with
// many marks may fill the bytes first. Assigning a longer text keeps its
// first whole graphemes that fit; a character is never cut.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

constexpr int kBytesPerColumn = 4;

template <int Bound> struct BoundedText {
    static_assert(Bound >= 1 && Bound <= 255, "a bounded text holds at most 255 columns");
    static constexpr int kColumns = Bound;
    static constexpr int kCapacity = kBytesPerColumn * Bound;
    std::uint16_t length = 0; // bytes
    char chars[kCapacity];
};

// A paced line as it is read: 79 columns, room for 316 bytes.
static_assert(sizeof(BoundedText<79>) == 2 + 4 * 79);

// The bytes of the longest start of `source` that fits `columns` columns and
// `capacity` bytes in whole graphemes (host_text.h).
std::size_t FittingBytes(std::string_view source, int columns, std::size_t capacity);

// Makes `text` hold the first graphemes of `source` that fit its bound.
template <int Bound> void AssignText(BoundedText<Bound>& text, std::string_view source) {
    std::size_t n = FittingBytes(source, Bound, BoundedText<Bound>::kCapacity);
    std::memcpy(text.chars, source.data(), n);
    text.length = std::uint16_t(n);
}

// The characters of `text`, valid while `text` lives and is unchanged.
template <int Bound> std::string_view TextOf(const BoundedText<Bound>& text) {
    return std::string_view(text.chars, text.length);
}

using PathText = BoundedText<255>;

// A copy of `text`, bounded at 255 columns, in Unicode's simple upper case
// (a to A, книга to КНИГА); characters without one, and bytes that are not
// UTF-8, stay.
PathText UpperText(std::string_view text);
