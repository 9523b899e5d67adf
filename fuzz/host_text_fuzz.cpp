// Fuzz target of reading host text: at every position of random bytes,
// DecodeUtf8 and TakeHostCharacter agree with a reference made from the table
// of well-formed UTF-8 sequences (lead byte, range of the second byte, then
// continuation bytes), not from the decoder's arithmetic, and a byte that is
// not UTF-8 reads as its cp437 glyph. The bytes read as a line are valid
// UTF-8 composed to NFC (checked by utf8proc's own NFC of the whole line), with
// nothing that is never shown (but the joiner inside an emoji sequence),
// graphemes that fit a cell, columns counted
// right and kept to the bound; the line reads the same fed in pieces, a
// narrower bound keeps the start of a wider one's line, and the cut falls only
// before a grapheme that does not fit.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include <utf8proc.h>

#include "fuzz/fuzz_support.h"
#include "text/cp437.h"
#include "text/host_text.h"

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
        char32_t taken = 0;
        int size = TakeHostCharacter(bytes, n, moreMayFollow, taken);
        if (bytes[0] < 0x80) {
            FuzzExpect(size == 1 && taken == bytes[0], "an ASCII byte is itself");
        } else if (expected.length > 0) {
            FuzzExpect(size == expected.length, "a whole sequence is taken whole");
            FuzzExpect(taken == expected.c, "a sequence reads as its code point");
        } else if (expected.cut && moreMayFollow) {
            FuzzExpect(size == 0, "a cut sequence waits for more bytes");
        } else {
            FuzzExpect(size == 1 && taken == Cp437Glyph(bytes[0]),
                       "any other byte is the character of its cp437 glyph");
        }
    }
}

// Every code's glyph, written as UTF-8 and read back, is that glyph.
void CheckGlyphRoundTrip(std::uint8_t code) {
    char utf8[4];
    int n = Cp437GlyphUtf8(code, utf8);
    FuzzExpect(n >= 1 && n <= 3, "a glyph takes 1 to 3 bytes");
    char32_t back = 0;
    int taken = TakeHostCharacter(reinterpret_cast<const unsigned char*>(utf8), std::size_t(n),
                                  false, back);
    FuzzExpect(taken == n, "a glyph's UTF-8 is read whole");
    FuzzExpect(code < 128 || back == Cp437Glyph(code), "a glyph reads as itself");
}

struct DecodedLine {
    std::string text;
    int columns;
    bool full;
};

// Decodes `bytes` as one line of at most `columns` columns and 4 bytes a
// column, fed in pieces whose sizes come from `cuts` (the last piece ends the
// input).
DecodedLine DecodeLine(const unsigned char* bytes, std::size_t n, int columns,
                       const std::vector<std::size_t>& cuts) {
    std::string line(std::size_t(4 * columns), '\0');
    HostLineDecoder decoder;
    StartHostLine(decoder, line.data(), columns, line.size());
    // The bytes come as a reader's buffer gives them: what the decoder
    // leaves of a piece (a cut sequence) comes again with the next one.
    std::size_t at = 0;
    std::size_t end = 0;
    std::size_t cut = 0;
    while (at < n && !decoder.full) {
        end = cut < cuts.size() ? std::min(n, end + cuts[cut++]) : n;
        at += FeedHostLine(decoder, bytes + at, end - at, end < n);
    }
    FinishHostLine(decoder);
    line.resize(decoder.length);
    return {line, decoder.columns, decoder.full};
}

// What every decoded line must be: UTF-8 in which every character is shown
// (no format characters, no C1 controls), composed to NFC, its graphemes
// each kept up to their bound, its columns counted as the console counts them.
void CheckLine(const DecodedLine& line, int bound) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(line.text.data());
    int columns = 0;
    for (std::size_t at = 0; at < line.text.size();) {
        int graphemeColumns;
        std::size_t length = NextGrapheme(std::string_view(line.text).substr(at), graphemeColumns);
        FuzzExpect(length <= std::size_t(kLongestGrapheme), "a grapheme is kept up to its bound");
        columns += graphemeColumns;
        for (std::size_t start = at, end = at + length; at < end;) {
            char32_t c;
            bool incomplete;
            if (bytes[at] >= 0x80)
                FuzzExpect(DecodeUtf8(bytes + at, end - at, c, incomplete) > 0,
                           "a line is valid UTF-8");
            bool first = at == start;
            at += std::size_t(TakeHostCharacter(bytes + at, end - at, false, c));
            // The joiner of an emoji sequence is the one such character, and
            // only inside a grapheme, never at its end.
            FuzzExpect(KindOfCharacter(c) != CharacterKind::kIgnored ||
                           (c == 0x200D && !first && at < end),
                       "no character of a line is one never shown");
        }
    }
    FuzzExpect(columns == line.columns, "a line's columns are its graphemes' columns");
    FuzzExpect(columns <= bound, "a line keeps to its bound");
    utf8proc_uint8_t* composed = nullptr;
    utf8proc_ssize_t length = utf8proc_map(bytes, utf8proc_ssize_t(line.text.size()), &composed,
                                           utf8proc_option_t(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    FuzzExpect(length >= 0 && line.text == std::string_view(reinterpret_cast<char*>(composed),
                                                            std::size_t(length)),
               "a line is composed to NFC");
    std::free(composed);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i < size; i++) {
        CheckPosition(data + i, size - i);
        CheckGlyphRoundTrip(data[i]);
    }
    if (size == 0) return 0;
    // The first byte gives the bound and the size of the pieces, the rest is
    // the line.
    int bound = 1 + data[0] % 80;
    std::vector<std::size_t> pieces;
    for (std::size_t i = 1; i < size && pieces.size() < 8; i += 3)
        pieces.push_back(1 + data[i] % 7);
    const unsigned char* line = data + 1;
    std::size_t n = size - 1;
    DecodedLine whole = DecodeLine(line, n, bound, {});
    CheckLine(whole, bound);
    DecodedLine inPieces = DecodeLine(line, n, bound, pieces);
    FuzzExpect(inPieces.text == whole.text, "a line reads the same in pieces as whole");
    // A wider bound keeps more of the same line, and a line is cut only
    // before a grapheme that does not fit.
    DecodedLine wider = DecodeLine(line, n, 255, {});
    CheckLine(wider, 255);
    FuzzExpect(wider.text.compare(0, whole.text.size(), whole.text) == 0,
               "a narrower bound keeps the start of the same line");
    if (whole.full && wider.text.size() > whole.text.size()) {
        int columns;
        std::size_t next =
            NextGrapheme(std::string_view(wider.text).substr(whole.text.size()), columns);
        FuzzExpect(whole.columns + columns > bound ||
                       whole.text.size() + next > std::size_t(4 * bound),
                   "a line is cut only before a grapheme that does not fit");
    }
    return 0;
}
