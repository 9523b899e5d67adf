// Fuzz target of reading host text as code page 437: at every position of
// random bytes, DecodeUtf8 and TakeHostCharacter agree with a reference made
// from the table of well-formed UTF-8 sequences (lead byte, range of the
// second byte, then continuation bytes), not from the decoder's arithmetic.
// A decoded character is its cp437 glyph's code when cp437 has that glyph,
// and never a control code; every glyph read back gives its code again.
#include <cstdint>
#include <initializer_list>

#include "console/cp437.h"
#include "fuzz/fuzz_support.h"
#include "runtime/host_text.h"

namespace {

struct SequenceForm {
    unsigned char leadFirst, leadLast;
    int length;
    unsigned char secondFirst, secondLast;
};

// The well-formed UTF-8 byte sequences, as the Unicode standard tables them.
const SequenceForm kForms[] = {
    {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF}, {0xE1, 0xEC, 3, 0x80, 0xBF},
    {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},
    {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
};

struct ReferenceSequence {
    int length; // of a whole well-formed sequence at the start, else 0
    bool cut;   // a well-formed start that the end of the bytes cuts short
    char32_t c; // the code point of a whole sequence
};

ReferenceSequence ReferenceDecode(const unsigned char* bytes, std::size_t n) {
    for (const SequenceForm& form : kForms) {
        if (bytes[0] < form.leadFirst || bytes[0] > form.leadLast) continue;
        for (int i = 1; i < form.length; i++) {
            if (std::size_t(i) == n) return {0, true, 0};
            unsigned char low = i == 1 ? form.secondFirst : 0x80;
            unsigned char high = i == 1 ? form.secondLast : 0xBF;
            if (bytes[i] < low || bytes[i] > high) return {0, false, 0};
        }
        // The payload: the lead byte's low bits, then six bits a byte.
        char32_t c = bytes[0] & (0x7F >> form.length);
        for (int i = 1; i < form.length; i++) c = c * 64 + (bytes[i] & 0x3F);
        return {form.length, false, c};
    }
    return {0, false, 0};
}

// The code that a cp437 glyph of codes 32-126 or 128-255 has, or -1.
int PrintableCodeOfGlyph(char32_t c) {
    static int codes[0x10000];
    static bool built = false;
    if (!built) {
        for (int& code : codes) code = -1;
        for (int code = 255; code >= 32; code--) {
            char32_t glyph = Cp437Glyph(std::uint8_t(code));
            if (code != 127 && glyph < 0x10000) codes[glyph] = code;
        }
        built = true;
    }
    return c < 0x10000 ? codes[c] : -1;
}

bool IsControlCode(std::uint8_t code) {
    return code < 32 || code == 127;
}

void CheckPosition(const unsigned char* bytes, std::size_t n) {
    ReferenceSequence expected = ReferenceDecode(bytes, n);
    char32_t c = 0;
    bool incomplete = false;
    int length = DecodeUtf8(bytes, n, c, incomplete);
    FuzzExpect(length == expected.length, "DecodeUtf8 takes exactly the well-formed sequences");
    FuzzExpect(length == 0 || c == expected.c, "DecodeUtf8 gives the sequence's code point");
    FuzzExpect(length > 0 || incomplete == expected.cut,
               "DecodeUtf8 calls incomplete exactly a well-formed start cut short");

    for (bool moreMayFollow : {false, true}) {
        std::uint8_t code = 0;
        int taken = TakeHostCharacter(bytes, n, moreMayFollow, code);
        if (bytes[0] < 0x80) {
            FuzzExpect(taken == 1 && code == bytes[0], "an ASCII byte is itself");
        } else if (expected.length > 0) {
            FuzzExpect(taken == expected.length, "a whole sequence is taken whole");
            FuzzExpect(code == Cp437FromUnicode(expected.c), "a sequence reads as its cp437 code");
            FuzzExpect(!IsControlCode(code), "no character reads as a control code");
            int exact = PrintableCodeOfGlyph(expected.c);
            FuzzExpect(exact < 0 || code == exact, "a cp437 glyph reads as its own code");
        } else if (expected.cut && moreMayFollow) {
            FuzzExpect(taken == 0, "a cut sequence waits for more bytes");
        } else {
            FuzzExpect(taken == 1 && code == bytes[0],
                       "any other byte is a cp437 code as it stands");
        }
    }
}

// Every code's glyph, written as UTF-8 and read back, gives that code, except
// the control codes, whose glyphs read as look-alikes.
void CheckGlyphRoundTrip(std::uint8_t code) {
    char utf8[4];
    int n = Cp437GlyphUtf8(code, utf8);
    FuzzExpect(n >= 1 && n <= 3, "a glyph takes 1 to 3 bytes");
    std::uint8_t back = 0;
    int taken = TakeHostCharacter(reinterpret_cast<const unsigned char*>(utf8), std::size_t(n),
                                  false, back);
    FuzzExpect(taken == n, "a glyph's UTF-8 is read whole");
    FuzzExpect(IsControlCode(code) || back == code, "a printable glyph reads as its own code");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i < size; i++) {
        CheckPosition(data + i, size - i);
        CheckGlyphRoundTrip(data[i]);
    }
    return 0;
}
