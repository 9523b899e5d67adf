// The key decoder: a table of the unmodified sequences, and the modifiers of
// xterm ("ESC [ 1 ; m A", "ESC [ n ; m ~") and rxvt ("ESC [ n ^", "$", "@",
// and an ESC in front for Alt) applied to a table row's key through the PC's
// own codes for modified keys. Everything is decided from the bytes alone;
// the caller feeds them one at a time and asks again while the answer is
// kPartial.
#include "terminal/key_decoder.h"

#include <cstdio>
#include <cstring>

#include "console/device.h"
#include "console/key_codes.h"
#include "text/cp437.h"

namespace {

constexpr unsigned char kEsc = 27;
constexpr std::size_t kMouseReportLength = 6;

constexpr int Ext(int scanCode) {
    return kExtendedKey + scanCode;
}

struct KeySequence {
    const char* bytes;
    int key;
};

// Every unmodified sequence. No row is the start of another, so the first row
// that matches is the only one.
const KeySequence kSequences[] = {
    // Cursor keys: CSI in normal mode (xterm, VT100, Linux console,
    // tmux/screen), SS3 in application mode.
    {"\x1b[A", Ext(kUp)},
    {"\x1b[B", Ext(kDown)},
    {"\x1b[C", Ext(kRight)},
    {"\x1b[D", Ext(kLeft)},
    {"\x1bOA", Ext(kUp)},
    {"\x1bOB", Ext(kDown)},
    {"\x1bOC", Ext(kRight)},
    {"\x1bOD", Ext(kLeft)},
    // Home and End in every form: xterm's letters, VT220's Find and Select
    // (also the Linux console's and tmux's), rxvt's 7 and 8.
    {"\x1b[H", Ext(kHome)},
    {"\x1b[F", Ext(kEnd)},
    {"\x1bOH", Ext(kHome)},
    {"\x1bOF", Ext(kEnd)},
    {"\x1b[1~", Ext(kHome)},
    {"\x1b[4~", Ext(kEnd)},
    {"\x1b[7~", Ext(kHome)},
    {"\x1b[8~", Ext(kEnd)},
    // The editing keys.
    {"\x1b[2~", Ext(kInsert)},
    {"\x1b[3~", Ext(kDelete)},
    {"\x1b[5~", Ext(kPageUp)},
    {"\x1b[6~", Ext(kPageDown)},
    // Function keys: PF1-PF4 (xterm, tmux), VT220's numbered keys (all of
    // them; rxvt and old xterm also for F1-F4), the Linux console's F1-F5.
    {"\x1bOP", Ext(kF1)},
    {"\x1bOQ", Ext(kF2)},
    {"\x1bOR", Ext(kF3)},
    {"\x1bOS", Ext(kF4)},
    {"\x1b[11~", Ext(kF1)},
    {"\x1b[12~", Ext(kF2)},
    {"\x1b[13~", Ext(kF3)},
    {"\x1b[14~", Ext(kF4)},
    {"\x1b[15~", Ext(kF5)},
    {"\x1b[17~", Ext(kF6)},
    {"\x1b[18~", Ext(kF7)},
    {"\x1b[19~", Ext(kF8)},
    {"\x1b[20~", Ext(kF9)},
    {"\x1b[21~", Ext(kF10)},
    {"\x1b[23~", Ext(kF11)},
    {"\x1b[24~", Ext(kF12)},
    {"\x1b[[A", Ext(kF1)},
    {"\x1b[[B", Ext(kF2)},
    {"\x1b[[C", Ext(kF3)},
    {"\x1b[[D", Ext(kF4)},
    {"\x1b[[E", Ext(kF5)},
    // VT220's F13-F20, which the Linux console and rxvt send for Shift-F3 to
    // Shift-F10.
    {"\x1b[25~", Ext(kShiftF1 + 2)},
    {"\x1b[26~", Ext(kShiftF1 + 3)},
    {"\x1b[28~", Ext(kShiftF1 + 4)},
    {"\x1b[29~", Ext(kShiftF1 + 5)},
    {"\x1b[31~", Ext(kShiftF1 + 6)},
    {"\x1b[32~", Ext(kShiftF1 + 7)},
    {"\x1b[33~", Ext(kShiftF1 + 8)},
    {"\x1b[34~", Ext(kShiftF1 + 9)},
    // rxvt: Shift+arrow as CSI and a small letter (the PC has no code of its
    // own for it), Ctrl+arrow as SS3 and a small letter.
    {"\x1b[a", Ext(kUp)},
    {"\x1b[b", Ext(kDown)},
    {"\x1b[c", Ext(kRight)},
    {"\x1b[d", Ext(kLeft)},
    {"\x1bOa", Ext(kCtrlUp)},
    {"\x1bOb", Ext(kCtrlDown)},
    {"\x1bOc", Ext(kCtrlRight)},
    {"\x1bOd", Ext(kCtrlLeft)},
    // Shift-Tab.
    {"\x1b[Z", Ext(kShiftTab)},
    // The numeric keypad in application mode gives its characters.
    {"\x1bOM", 13},
    {"\x1bOX", '='},
    {"\x1bOj", '*'},
    {"\x1bOk", '+'},
    {"\x1bOl", ','},
    {"\x1bOm", '-'},
    {"\x1bOn", '.'},
    {"\x1bOo", '/'},
    {"\x1bOp", '0'},
    {"\x1bOq", '1'},
    {"\x1bOr", '2'},
    {"\x1bOs", '3'},
    {"\x1bOt", '4'},
    {"\x1bOu", '5'},
    {"\x1bOv", '6'},
    {"\x1bOw", '7'},
    {"\x1bOx", '8'},
    {"\x1bOy", '9'},
};

// The PC's codes for a key held with Shift, Ctrl or Alt. A key not listed
// here, or a modifier whose code is the plain one, gives the plain key.
struct ModifiedCodes {
    int plain, shift, ctrl, alt; // scan codes
};
const ModifiedCodes kModifiedCodes[] = {
    {kHome, kHome, kCtrlHome, 151},
    {kUp, kUp, kCtrlUp, 152},
    {kPageUp, kPageUp, kCtrlPageUp, 153},
    {kLeft, kLeft, kCtrlLeft, 155},
    {kRight, kRight, kCtrlRight, 157},
    {kEnd, kEnd, kCtrlEnd, 159},
    {kDown, kDown, kCtrlDown, 160},
    {kPageDown, kPageDown, kCtrlPageDown, 161},
    {kInsert, kInsert, 146, 162},
    {kDelete, kDelete, 147, 163},
    {kF1, kShiftF1, kCtrlF1, kAltF1},
    {kF2, kShiftF1 + 1, kCtrlF1 + 1, kAltF1 + 1},
    {kF3, kShiftF1 + 2, kCtrlF1 + 2, kAltF1 + 2},
    {kF4, kShiftF1 + 3, kCtrlF1 + 3, kAltF1 + 3},
    {kF5, kShiftF1 + 4, kCtrlF1 + 4, kAltF1 + 4},
    {kF6, kShiftF1 + 5, kCtrlF1 + 5, kAltF1 + 5},
    {kF7, kShiftF1 + 6, kCtrlF1 + 6, kAltF1 + 6},
    {kF8, kShiftF1 + 7, kCtrlF1 + 7, kAltF1 + 7},
    {kF9, kShiftF1 + 8, kCtrlF1 + 8, kAltF1 + 8},
    {kF10, kShiftF1 + 9, kCtrlF1 + 9, kAltF1 + 9},
    {kF11, 135, 137, 139},
    {kF12, 136, 138, 140},
};

// Modifier bits as xterm counts them (its parameter is 1 + these bits).
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;
constexpr int kMeta = 8;

// The scan codes of Alt+letter, A to Z, as the PC keyboard gives them.
const int kLetterScanCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                  49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

DecodedKey Found(int key, std::size_t length) {
    return {KeyDecoding::kFound, key, length};
}
DecodedKey Partial() {
    return {KeyDecoding::kPartial, 0, 0};
}
DecodedKey Unknown(std::size_t length) {
    return {KeyDecoding::kUnknown, 0, length};
}

// The key with its modifiers, by the PC's rule: Alt first, then Ctrl, then
// Shift.
int ApplyModifiers(int key, int modifiers) {
    if (key < kExtendedKey) return key;
    for (const ModifiedCodes& codes : kModifiedCodes) {
        if (Ext(codes.plain) != key) continue;
        if (modifiers & (kAlt | kMeta)) return Ext(codes.alt);
        if (modifiers & kCtrl) return Ext(codes.ctrl);
        if (modifiers & kShift) return Ext(codes.shift);
        return key;
    }
    return key;
}

enum class TableMatch { kNone, kStart, kWhole };

// Looks for the table row at the start of `bytes`: kWhole (with the row's key
// and length) when a whole row is there, kStart when the bytes are the start
// of a row, else kNone.
TableMatch MatchSequence(const unsigned char* bytes, std::size_t n, int& key, std::size_t& length) {
    TableMatch match = TableMatch::kNone;
    for (const KeySequence& row : kSequences) {
        std::size_t rowLength = std::strlen(row.bytes);
        std::size_t common = n < rowLength ? n : rowLength;
        if (std::memcmp(bytes, row.bytes, common) != 0) continue;
        if (common == rowLength) {
            key = row.key;
            length = rowLength;
            return TableMatch::kWhole;
        }
        match = TableMatch::kStart;
    }
    return match;
}

// The key of a table row that is exactly `text`, or -1.
int KeyOfSequence(const char* text) {
    int key;
    std::size_t length;
    std::size_t n = std::strlen(text);
    if (MatchSequence(reinterpret_cast<const unsigned char*>(text), n, key, length) ==
            TableMatch::kWhole &&
        length == n)
        return key;
    return -1;
}

// Reads "a" or "a;b" (decimal, a may be empty) from the parameter bytes of a
// CSI sequence. False for anything else.
bool ParseParameters(const unsigned char* p, std::size_t n, int& first, int& second,
                     bool& hasSecond) {
    first = 0, second = 0, hasSecond = false;
    int* value = &first;
    for (std::size_t i = 0; i < n; i++) {
        if (p[i] >= '0' && p[i] <= '9') {
            *value = *value * 10 + (p[i] - '0');
            if (*value > 9999) return false;
        } else if (p[i] == ';' && !hasSecond) {
            hasSecond = true;
            value = &second;
        } else {
            return false;
        }
    }
    return true;
}

// The key of a complete CSI sequence that is not a table row itself: a table
// row's key with xterm's or rxvt's modifiers. -1 when it is no key.
int ModifiedCsiKey(const unsigned char* parameters, std::size_t n, unsigned char final) {
    int first, second;
    bool hasSecond;
    if (!ParseParameters(parameters, n, first, second, hasSecond)) return -1;
    int modifiers = hasSecond && second >= 1 ? second - 1 : 0;
    char base[16];
    int key = -1;
    if (final == '~' || final == '^' || final == '$' || final == '@') {
        if (n == 0) return -1;
        if (final != '~') {
            if (hasSecond) return -1;
            modifiers = final == '^' ? kCtrl : final == '$' ? kShift : kCtrl | kShift;
        }
        std::snprintf(base, sizeof base, "\x1b[%d~", first);
        key = KeyOfSequence(base);
    } else if (hasSecond && first <= 1) {
        std::snprintf(base, sizeof base, "\x1b[%c", final);
        key = KeyOfSequence(base);
        if (key < 0) {
            std::snprintf(base, sizeof base, "\x1bO%c", final);
            key = KeyOfSequence(base);
        }
    }
    if (key < 0) return -1;
    return ApplyModifiers(key, modifiers);
}

// ESC [ parameters, intermediates, final byte (0x40-0x7E). rxvt ends a
// modified key with '$', which is an intermediate byte elsewhere: after a
// plain number it is taken as the end.
DecodedKey DecodeCsi(const unsigned char* bytes, std::size_t n, bool noMoreBytes) {
    std::size_t i = 2;
    while (i < n && bytes[i] >= 0x30 && bytes[i] <= 0x3F) i++;
    std::size_t parametersEnd = i;
    bool plainNumber = parametersEnd > 2;
    for (std::size_t j = 2; j < parametersEnd; j++) {
        if (bytes[j] < '0' || bytes[j] > '9') plainNumber = false;
    }
    if (!(plainNumber && i < n && bytes[i] == '$')) {
        while (i < n && bytes[i] >= 0x20 && bytes[i] <= 0x2F) i++;
    }
    if (i == n) return noMoreBytes ? Unknown(n) : Partial();
    if (bytes[i] < 0x20 || bytes[i] > 0x7E) return Unknown(i); // cut short by another key
    if (i != parametersEnd) return Unknown(i + 1);             // intermediates: no key
    int key = ModifiedCsiKey(bytes + 2, parametersEnd - 2, bytes[i]);
    if (key < 0) return Unknown(i + 1);
    return Found(key, i + 1);
}

// ESC, then the start of another escape sequence: rxvt's Alt+key.
DecodedKey DecodeAltPrefixed(const unsigned char* bytes, std::size_t n, bool noMoreBytes) {
    if (n == 2) return noMoreBytes ? Found(kEsc, 1) : Partial();
    if (bytes[2] != '[' && bytes[2] != 'O') return Found(kEsc, 1);
    DecodedKey inner = DecodeKey(bytes + 1, n - 1, noMoreBytes);
    switch (inner.outcome) {
    case KeyDecoding::kPartial: return inner;
    case KeyDecoding::kUnknown: return Unknown(1 + inner.length);
    case KeyDecoding::kFound: break;
    }
    if (inner.key < kExtendedKey) return Found(kEsc, 1);
    return Found(ApplyModifiers(inner.key, kAlt), 1 + inner.length);
}

DecodedKey DecodeEscape(const unsigned char* bytes, std::size_t n, bool noMoreBytes) {
    if (n == 1) return noMoreBytes ? Found(kEsc, 1) : Partial();
    int key;
    std::size_t length;
    switch (MatchSequence(bytes, n, key, length)) {
    case TableMatch::kWhole: return Found(key, length);
    case TableMatch::kStart:
        if (!noMoreBytes) return Partial();
        if (n == 2 && bytes[1] == 'O') return Found(Ext(kLetterScanCodes['O' - 'A']), 2);
        return Unknown(n);
    case TableMatch::kNone: break;
    }
    unsigned char second = bytes[1];
    if (second == '[') {
        // The Linux console's F-keys are ESC [ [ and one letter.
        if (n >= 3 && bytes[2] == '[') return Unknown(4);
        // An X10 mouse report, ESC [ M and three bytes of any value: no key,
        // and none of its bytes a typed character.
        if (n >= 3 && bytes[2] == 'M') {
            if (n >= kMouseReportLength) return Unknown(kMouseReportLength);
            return noMoreBytes ? Unknown(n) : Partial();
        }
        return DecodeCsi(bytes, n, noMoreBytes);
    }
    if (second == 'O') return Unknown(3); // SS3 and one byte
    if (second == kEsc) return DecodeAltPrefixed(bytes, n, noMoreBytes);
    if (second >= 'a' && second <= 'z') return Found(Ext(kLetterScanCodes[second - 'a']), 2);
    if (second >= 'A' && second <= 'Z') return Found(Ext(kLetterScanCodes[second - 'A']), 2);
    if (second >= '1' && second <= '9') return Found(Ext(kAltDigit1 + (second - '1')), 2);
    if (second == '0') return Found(Ext(kAltDigit1 + 9), 2);
    return Found(kEsc, 1);
}

} // namespace

DecodedKey DecodeKey(const unsigned char* bytes, std::size_t n, bool noMoreBytes) {
    if (n == 0) return Partial();
    unsigned char first = bytes[0];
    if (first == kEsc) return DecodeEscape(bytes, n, noMoreBytes);
    if (first == 127 || first == 8) return Found(8, 1);
    if (first == 0) return Found(Ext(kCtrlAt), 1);
    if (first >= 0x80) {
        char32_t c;
        bool incomplete;
        int length = DecodeUtf8(bytes, n, c, incomplete);
        if (length > 0) return Found(int(c), std::size_t(length));
        if (incomplete && !noMoreBytes) return Partial();
        return Found(int(Cp437Glyph(first)), 1); // not UTF-8: a cp437 code
    }
    return Found(first, 1);
}
