#include "runtime/host_text.h"

#include "console/cp437.h"

int TakeHostCharacter(const unsigned char* bytes, std::size_t n, bool moreMayFollow,
                      std::uint8_t& code) {
    if (bytes[0] < 0x80) {
        code = bytes[0];
        return 1;
    }
    char32_t c;
    bool incomplete;
    int length = DecodeUtf8(bytes, n, c, incomplete);
    if (length > 0) {
        code = Cp437FromUnicode(c);
        return length;
    }
    if (incomplete && moreMayFollow) return 0;
    code = bytes[0];
    return 1;
}
