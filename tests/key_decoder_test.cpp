#include <gtest/gtest.h>

#include <string>

#include "console/device.h"
#include "terminal/key_decoder.h"
#include "text/cp437.h"

namespace {

constexpr int X = kExtendedKey; // X + scan code: a key without a character

DecodedKey Decode(const std::string& bytes, bool noMoreBytes = false) {
    return DecodeKey(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                     noMoreBytes);
}

struct KeyCase {
    std::string bytes;
    int key;
};

// What the terminals send, and the PC key each one is.
const KeyCase kKeys[] = {
    // Arrows, CSI and SS3.
    {"\x1b[A", X + 72},
    {"\x1b[B", X + 80},
    {"\x1b[C", X + 77},
    {"\x1b[D", X + 75},
    {"\x1bOA", X + 72},
    {"\x1bOB", X + 80},
    {"\x1bOC", X + 77},
    {"\x1bOD", X + 75},
    // Home and End, every form.
    {"\x1b[H", X + 71},
    {"\x1b[F", X + 79},
    {"\x1bOH", X + 71},
    {"\x1bOF", X + 79},
    {"\x1b[1~", X + 71},
    {"\x1b[4~", X + 79},
    {"\x1b[7~", X + 71},
    {"\x1b[8~", X + 79},
    // Editing keys.
    {"\x1b[2~", X + 82},
    {"\x1b[3~", X + 83},
    {"\x1b[5~", X + 73},
    {"\x1b[6~", X + 81},
    // Function keys: PF1-4, VT220 numbers, the Linux console's F1-F5.
    {"\x1bOP", X + 59},
    {"\x1bOS", X + 62},
    {"\x1b[11~", X + 59},
    {"\x1b[15~", X + 63},
    {"\x1b[17~", X + 64},
    {"\x1b[21~", X + 68},
    {"\x1b[23~", X + 133},
    {"\x1b[24~", X + 134},
    {"\x1b[[A", X + 59},
    {"\x1b[[E", X + 63},
    {"\x1b[25~", X + 86}, // VT220 F13: Shift-F3 on the Linux console and rxvt
    {"\x1b[34~", X + 93},
    // xterm modifiers: 2 Shift, 3 Alt, 5 Ctrl, 6 Ctrl-Shift, 7 Ctrl-Alt.
    {"\x1b[1;5D", X + 115},
    {"\x1b[1;5C", X + 116},
    {"\x1b[1;5F", X + 117},
    {"\x1b[6;5~", X + 118},
    {"\x1b[1;5H", X + 119},
    {"\x1b[5;5~", X + 132},
    {"\x1b[1;5A", X + 141},
    {"\x1b[1;5B", X + 145},
    {"\x1b[1;6D", X + 115},
    {"\x1b[1;2A", X + 72}, // Shift-Up: the PC has no code of its own
    {"\x1b[4;5~", X + 117},
    {"\x1b[3;5~", X + 147},
    {"\x1b[1;3A", X + 152},
    {"\x1b[1;7D", X + 155}, // Alt before Ctrl
    {"\x1b[1;2P", X + 84},
    {"\x1b[1;5P", X + 94},
    {"\x1b[1;3P", X + 104},
    {"\x1b[15;2~", X + 88},
    {"\x1b[21;5~", X + 103},
    {"\x1b[21;3~", X + 113},
    {"\x1b[23;2~", X + 135},
    {"\x1b[23;5~", X + 137},
    {"\x1b[23;3~", X + 139},
    {"\x1b[24;2~", X + 136},
    {"\x1b[24;5~", X + 138},
    {"\x1b[24;3~", X + 140},
    // rxvt.
    {"\x1b[a", X + 72},
    {"\x1b[d", X + 75},
    {"\x1bOa", X + 141},
    {"\x1bOb", X + 145},
    {"\x1bOc", X + 116},
    {"\x1bOd", X + 115},
    {"\x1b[7^", X + 119},
    {"\x1b[8^", X + 117},
    {"\x1b[5^", X + 132},
    {"\x1b[6^", X + 118},
    {"\x1b[2^", X + 146},
    {"\x1b[7$", X + 71},
    {"\x1b[11^", X + 94},
    {"\x1b[12$", X + 85},
    {"\x1b[23$", X + 135},
    {"\x1b[24^", X + 138},
    {"\x1b[24@", X + 138},
    {"\x1b\x1b[A", X + 152}, // Alt as an ESC in front
    {"\x1b\x1b[5~", X + 153},
    {"\x1b\x1bOP", X + 104},
    // Shift-Tab, keypad in application mode.
    {"\x1b[Z", X + 15},
    {"\x1bOM", 13},
    {"\x1bOp", '0'},
    {"\x1bOk", '+'},
    // Alt+letter and Alt+digit.
    {"\x1b"
     "a",
     X + 30},
    {"\x1b"
     "q",
     X + 16},
    {"\x1b"
     "M",
     X + 50},
    {"\x1b"
     "1",
     X + 120},
    {"\x1b"
     "0",
     X + 129},
    // Single bytes.
    {"\x7f", 8},
    {"\x08", 8},
    {"\r", 13},
    {"\n", 10},
    {"\t", 9},
    {"a", 'a'},
    {"~", '~'},
    {std::string(1, '\0'), X + 3},
    {"\x13", 19}, // Ctrl-S reaches the line editor
    // Typed UTF-8 gives the character's code point.
    {"\xc3\xa9", 0xE9},            // é
    {"\xd0\xba", 0x43A},           // к
    {"\xe2\x96\x91", 0x2591},      // light shade
    {"\xe2\x80\x99", 0x2019},      // right single quote
    {"\xe6\x97\xa5", 0x65E5},      // 日
    {"\xf0\x9f\x98\x80", 0x1F600}, // an emoji
};

TEST(DecodeKey, EveryKnownSequenceGivesItsKeyAndUsesAllItsBytes) {
    for (const KeyCase& c : kKeys) {
        DecodedKey d = Decode(c.bytes);
        EXPECT_EQ(d.outcome, KeyDecoding::kFound) << testing::PrintToString(c.bytes);
        EXPECT_EQ(d.key, c.key) << testing::PrintToString(c.bytes);
        EXPECT_EQ(d.length, c.bytes.size()) << testing::PrintToString(c.bytes);
    }
}

TEST(DecodeKey, UsesOnlyTheBytesOfTheFirstKey) {
    for (const KeyCase& c : kKeys) {
        for (const char* next : {"x", "\x1b[B", "\x1b"}) {
            DecodedKey d = Decode(c.bytes + next);
            EXPECT_EQ(d.outcome, KeyDecoding::kFound) << testing::PrintToString(c.bytes + next);
            EXPECT_EQ(d.key, c.key) << testing::PrintToString(c.bytes + next);
            EXPECT_EQ(d.length, c.bytes.size()) << testing::PrintToString(c.bytes + next);
        }
    }
}

TEST(DecodeKey, TheStartOfEveryMultiByteKeyWaitsForMore) {
    for (const KeyCase& c : kKeys) {
        for (std::size_t n = 1; n < c.bytes.size(); n++) {
            DecodedKey d = Decode(c.bytes.substr(0, n));
            EXPECT_EQ(d.outcome, KeyDecoding::kPartial)
                << testing::PrintToString(c.bytes.substr(0, n));
        }
    }
}

TEST(DecodeKey, AfterTheWaitACutSequenceIsDecided) {
    struct Case {
        std::string bytes;
        KeyDecoding outcome;
        int key;
        std::size_t length;
    } cases[] = {
        {"\x1b", KeyDecoding::kFound, 27, 1},      // the Esc key
        {"\x1b\x1b", KeyDecoding::kFound, 27, 1},  // Esc twice: the first one now
        {"\x1bO", KeyDecoding::kFound, X + 24, 2}, // Alt-Shift-O
        {"\x1b[", KeyDecoding::kUnknown, 0, 2},
        {"\x1b[1;5", KeyDecoding::kUnknown, 0, 5},
        {"\x1b[[", KeyDecoding::kUnknown, 0, 3},
        {"\x1b[M a", KeyDecoding::kUnknown, 0, 5},    // a mouse report cut short
        {"\xc3", KeyDecoding::kFound, 0x251C, 1},     // not UTF-8 after all: cp437's ├
        {"\xe2\x96", KeyDecoding::kFound, 0x0393, 1}, // and Γ
    };
    for (const Case& c : cases) {
        DecodedKey d = Decode(c.bytes, true);
        EXPECT_EQ(d.outcome, c.outcome) << testing::PrintToString(c.bytes);
        EXPECT_EQ(d.key, c.key) << testing::PrintToString(c.bytes);
        EXPECT_EQ(d.length, c.length) << testing::PrintToString(c.bytes);
    }
}

TEST(DecodeKey, AfterTheWaitNothingIsLeftUndecided) {
    for (const KeyCase& c : kKeys) {
        for (std::size_t n = 1; n <= c.bytes.size(); n++) {
            DecodedKey d = Decode(c.bytes.substr(0, n), true);
            EXPECT_NE(d.outcome, KeyDecoding::kPartial)
                << testing::PrintToString(c.bytes.substr(0, n));
            EXPECT_GT(d.length, 0u) << testing::PrintToString(c.bytes.substr(0, n));
        }
    }
}

TEST(DecodeKey, UnknownSequencesAreDroppedWhole) {
    struct Case {
        std::string bytes;
        std::size_t dropped;
    } cases[] = {
        {"\x1b[99z", 5},            // CSI up to its final byte
        {"\x1b[50~", 5},            // a number no key has
        {"\x1b[?1;2c", 7},          // a terminal's report
        {"\x1b[9;5~x", 6},          // modifiers on a number no key has
        {"\x1b[1;2;3A", 8},         // three parameters
        {"\x1b[2 q", 5},            // an intermediate byte
        {"\x1bOz", 3},              // SS3 and one byte
        {"\x1b[[Z", 4},             // the Linux console's form, unknown letter
        {"\x1b[1\x1b[A", 3},        // cut short by the next key, which stays
        {"\x1b\x1b[99z", 6},        // Alt in front of an unknown sequence
        {"\x1b[M !!", 6},           // an X10 mouse report: ESC [ M and three bytes
        {"\x1b[M\xff\x80\x1bx", 6}, // of any value, the key after it staying
    };
    for (const Case& c : cases) {
        DecodedKey d = Decode(c.bytes);
        EXPECT_EQ(d.outcome, KeyDecoding::kUnknown) << testing::PrintToString(c.bytes);
        EXPECT_EQ(d.length, c.dropped) << testing::PrintToString(c.bytes);
    }
}

TEST(DecodeKey, EscBeforeAByteThatStartsNoSequenceIsTheEscKeyAlone) {
    for (const std::string bytes : {"\x1b,", "\x1b\r", "\x1b\x1bx", "\x1b\xc3\xa9"}) {
        DecodedKey d = Decode(bytes);
        EXPECT_EQ(d.outcome, KeyDecoding::kFound) << testing::PrintToString(bytes);
        EXPECT_EQ(d.key, 27) << testing::PrintToString(bytes);
        EXPECT_EQ(d.length, 1u) << testing::PrintToString(bytes);
    }
}

TEST(DecodeKey, InvalidUtf8GivesTheByteAsCodePage437) {
    // A start that no more bytes can make valid is decided at once.
    for (const std::string bytes : {"\xc3(", "\xff", "\x80", "\xe0\x80\x80", "\xe0\x99"}) {
        DecodedKey d = Decode(bytes);
        EXPECT_EQ(d.outcome, KeyDecoding::kFound) << testing::PrintToString(bytes);
        EXPECT_EQ(char32_t(d.key), Cp437Glyph((unsigned char)bytes[0]))
            << testing::PrintToString(bytes);
        EXPECT_EQ(d.length, 1u) << testing::PrintToString(bytes);
    }
}

} // namespace
