// Decodes the bytes a terminal sends for one key into a device key: a
// character's Unicode code point, or kExtendedKey + the PC scan code. Knows the
// sequences of xterm, VT220, the Linux console, rxvt and tmux/screen, with
// their modifiers, and typed UTF-8. Pure: looks only at the bytes it is given.
//
// The answer is one of: a complete key (with the bytes it used), the start of
// a sequence that needs more bytes, or bytes that make no key (with how many
// to drop: an unknown escape sequence is dropped whole).
#pragma once

#include <cstddef>

enum class KeyDecoding { kFound, kPartial, kUnknown };

struct DecodedKey {
    KeyDecoding outcome;
    int key;            // kFound: the device key
    std::size_t length; // kFound: bytes used; kUnknown: bytes to drop; kPartial: 0
};

// Decodes the key at the start of `bytes` (n > 0 bytes available).
//
// A lone ESC, or the start of a sequence, is kPartial. Once the caller's short
// wait for more bytes has run out it asks again with `noMoreBytes` set, and
// then gets a decision: a lone ESC is the Esc key (27), ESC O is Alt-O, the
// lead byte of a cut UTF-8 sequence is the character of its code page 437
// glyph (as every byte that is not UTF-8 is), and any other cut sequence is
// dropped.
DecodedKey DecodeKey(const unsigned char* bytes, std::size_t n, bool noMoreBytes = false);
