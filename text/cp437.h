// Code page 437 and UTF-8: the glyph of every cp437 code as a Unicode code
// point, the program's own character set for its strings, the glyphs of
// control codes and the bytes of host text that are not UTF-8; and the
// decoding of one UTF-8 sequence.
#pragma once

#include <cstddef>
#include <cstdint>

// The Unicode code point of the glyph that code page 437 shows for `code`.
// Codes 0-31 and 127 are the PC's graphic glyphs (1 a smiling face, 24 and 25
// the arrows up and down, 0 a blank).
char32_t Cp437Glyph(std::uint8_t code);

// Appends the UTF-8 bytes of `code`'s glyph to `out` (at most 3 bytes) and
// gives how many were written.
int Cp437GlyphUtf8(std::uint8_t code, char* out);

// Writes the UTF-8 of `c` (below 0x110000) to `out` and gives its length, 1-4.
int EncodeUtf8(char32_t c, char* out);

// Decodes one well-formed UTF-8 sequence of 2 to 4 bytes at `bytes` (n bytes
// available). Gives its length and sets `c`, or 0 when the bytes do not start a
// complete valid sequence (an ASCII byte also gives 0). Sets `incomplete` when
// the bytes are a valid start cut short by the end of the buffer.
int DecodeUtf8(const unsigned char* bytes, std::size_t n, char32_t& c, bool& incomplete);
