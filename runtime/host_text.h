// Host text, as files and the command line hold it, taken one character at a
// time as a code page 437 code: a valid UTF-8 sequence becomes its cp437
// character (the nearest look-alike, else '?'), and any other byte is a cp437
// code as it stands, so that old PC text reads as it always did.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Takes the character at `bytes` (n >= 1 bytes available), sets `code` and
// gives how many bytes it took (1 to 4). When the bytes are a valid start of a
// sequence cut short at n and `moreMayFollow`, takes nothing and gives 0: the
// caller reads on and asks again. At the very end a cut sequence's first byte
// is taken as it stands.
int TakeHostCharacter(const unsigned char* bytes, std::size_t n, bool moreMayFollow,
                      std::uint8_t& code);

// The whole of the host text `text` taken character by character as above.
std::string Cp437OfHostText(std::string_view text);

// The host text (UTF-8) of the code page 437 text `text`: a code below 128
// stands as it is, any other becomes the UTF-8 of its glyph, as a path is
// given to the system.
std::string HostTextOfCp437(std::string_view text);
