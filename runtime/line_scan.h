// The reader's scans over the bytes of a text, each a single pass: where the
// current line stops (CR, LF or character 26), and whether a line's bytes are
// UTF-8 throughout. The stop is looked for in 64 bytes at a time where the
// processor has AVX2, else with memchr.
#pragma once

#include <cstddef>

// The first CR, LF or character 26 among `n` bytes, or null.
const unsigned char* FindLineStop(const unsigned char* bytes, std::size_t n);

// Whether `n` bytes are valid UTF-8 throughout (each sequence well formed, no
// overlong form, no surrogate, nothing above U+10FFFF). When `mayGoOn`, a
// sequence cut short by the end of the bytes counts as valid: its rest has not
// been read.
bool IsUtf8Text(const unsigned char* bytes, std::size_t n, bool mayGoOn);
