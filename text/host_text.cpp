// Host text read with utf8proc: widths and categories for the columns, its
// canonical decomposition and composition for NFC, its simple upper case.
// Composition works on one grapheme at a time, in a buffer on the stack, so a
// line costs no allocation; a grapheme of plain ASCII never reaches utf8proc.
#include "text/host_text.h"

#include <algorithm>
#include <cstring>
#include <utf8proc.h>

#include "text/cp437.h"

CharacterKind KindOfCharacter(char32_t c) {
    if (c < 32 || c == 127) return CharacterKind::kControl;
    if (c < 127) return CharacterKind::kNarrow;
    if (c >= 0x110000) return CharacterKind::kIgnored;
    auto codePoint = static_cast<utf8proc_int32_t>(c);
    int width = utf8proc_charwidth(codePoint);
    if (width >= 2) return CharacterKind::kWide;
    if (width == 1) return CharacterKind::kNarrow;
    switch (utf8proc_category(codePoint)) {
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME: return CharacterKind::kMark;
    default: return CharacterKind::kIgnored;
    }
}

int ColumnsOf(CharacterKind kind) {
    switch (kind) {
    case CharacterKind::kControl:
    case CharacterKind::kNarrow: return 1;
    case CharacterKind::kWide: return 2;
    default: return 0;
    }
}

int TakeHostCharacter(const unsigned char* bytes, std::size_t n, bool moreMayFollow, char32_t& c) {
    if (bytes[0] < 0x80) {
        c = bytes[0];
        return 1;
    }
    bool incomplete;
    int length = DecodeUtf8(bytes, n, c, incomplete);
    if (length > 0) return length;
    if (incomplete && moreMayFollow) return 0;
    c = Cp437Glyph(bytes[0]);
    return 1;
}

namespace {

// A grapheme's characters as far as its columns depend on them.
constexpr int kMostLookedAt = 16;

bool IsRegionalIndicator(char32_t c) {
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

bool IsSkinToneModifier(char32_t c) {
    return c >= 0x1F3FB && c <= 0x1F3FF;
}

bool IsPictograph(char32_t c) {
    return c < 0x110000 && utf8proc_get_property(static_cast<utf8proc_int32_t>(c))->boundclass ==
                               UTF8PROC_BOUNDCLASS_EXTENDED_PICTOGRAPHIC;
}

constexpr char32_t kVariationSelector16 = 0xFE0F; // shown as an emoji
constexpr char32_t kZeroWidthJoiner = 0x200D;
constexpr char kJoinerUtf8[] = "\xE2\x80\x8D";

// The columns of the grapheme of `n` characters `c`, and whether terminals
// disagree on them.
int ClusterColumns(const char32_t* c, int n, bool& disputed) {
    disputed = false;
    if (n == 0) return 0;
    int columns = ColumnsOf(KindOfCharacter(c[0]));
    bool emoji = false;
    if (IsRegionalIndicator(c[0])) {
        disputed = true;
        emoji = n >= 2 && IsRegionalIndicator(c[1]);
    }
    for (int i = 1; i < n; i++) {
        // A joiner makes a sequence only with a pictograph after it.
        if ((c[i] == kVariationSelector16 && c[0] != ' ') ||
            (c[i] == kZeroWidthJoiner && i + 1 < n && IsPictograph(c[i + 1])) ||
            IsSkinToneModifier(c[i]))
            emoji = true;
    }
    if (!emoji) return columns;
    disputed = true;
    return 2;
}

} // namespace

int GraphemeColumns(std::string_view grapheme, bool& disputed) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(grapheme.data());
    char32_t characters[kMostLookedAt];
    int n = 0;
    for (std::size_t at = 0; at < grapheme.size() && n < kMostLookedAt;)
        at += std::size_t(
            TakeHostCharacter(bytes + at, grapheme.size() - at, false, characters[n++]));
    return ClusterColumns(characters, n, disputed);
}

std::size_t SingleColumnGraphemes(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t n = text.size();
    std::size_t at = 0;
    for (; at + 8 <= n; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + at, 8);
        if ((word & 0x8080808080808080ULL) != 0) break;
    }
    while (at < n && bytes[at] < 0x80) at++;
    if (at == n) return n;
    return at > 0 ? at - 1 : 0;
}

std::size_t FittingPrefix(std::string_view text, int columns, std::size_t bytes,
                          int& columnsTaken) {
    std::size_t at = 0;
    int used = 0;
    while (at < text.size()) {
        // A run of one-column graphemes is taken whole, as far as it fits.
        std::size_t run = SingleColumnGraphemes(text.substr(at));
        if (run > 0) {
            std::size_t room = std::min({run, columns > used ? std::size_t(columns - used) : 0,
                                         bytes > at ? bytes - at : 0});
            used += int(room);
            at += room;
            if (room < run) break;
            continue;
        }
        int width;
        std::size_t length = NextGrapheme(text.substr(at), width);
        if (used + width > columns || at + length > bytes) break;
        used += width;
        at += length;
    }
    columnsTaken = used;
    return at;
}

int ColumnsOfText(std::string_view text) {
    int columns;
    FittingPrefix(text, 1 << 30, text.size(), columns);
    return columns;
}

char32_t SimpleUpperCase(char32_t c) {
    if (c < 128) return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
    if (c >= 0x110000) return c;
    return char32_t(utf8proc_toupper(static_cast<utf8proc_int32_t>(c)));
}

namespace {

constexpr int kTabStop = 8; // tabs stop at every 8th column

// Composes the pending grapheme to NFC in place and gives its columns after.
// Marks beyond kLongestGrapheme after it are dropped; a grapheme whose
// decomposition is longer than the buffer stays as it is.
void ComposePending(HostLineDecoder& decoder) {
    constexpr int kMostCodePoints = kLongestGrapheme;
    utf8proc_int32_t buffer[kMostCodePoints];
    auto options = utf8proc_option_t(UTF8PROC_STABLE | UTF8PROC_COMPOSE);
    utf8proc_ssize_t n = utf8proc_decompose_custom(
        reinterpret_cast<const utf8proc_uint8_t*>(decoder.pending), decoder.pendingLength, buffer,
        kMostCodePoints, options, nullptr, nullptr);
    if (n < 0 || n > kMostCodePoints) return; // left as it stands
    n = utf8proc_normalize_utf32(buffer, n, options);
    if (n < 0) return;
    char composed[kLongestGrapheme];
    int length = 0;
    for (utf8proc_ssize_t i = 0; i < n; i++) {
        char utf8[4];
        int size = EncodeUtf8(static_cast<char32_t>(buffer[i]), utf8);
        if (length + size > kLongestGrapheme) break;
        std::memcpy(composed + length, utf8, std::size_t(size));
        length += size;
    }
    std::memcpy(decoder.pending, composed, std::size_t(length));
    decoder.pendingLength = length;
    bool disputed;
    decoder.pendingColumns =
        GraphemeColumns(std::string_view(composed, std::size_t(length)), disputed);
}

// Writes the pending grapheme to the line, or marks the line full when it no
// longer fits after its composition.
void FlushPending(HostLineDecoder& decoder) {
    if (decoder.pendingLength == 0) return;
    // A joiner that ends a grapheme joins nothing: it goes.
    bool joinerDropped = false;
    while (decoder.pendingLength > 3 &&
           std::memcmp(decoder.pending + decoder.pendingLength - 3, kJoinerUtf8, 3) == 0) {
        decoder.pendingLength -= 3;
        joinerDropped = true;
    }
    if (joinerDropped) {
        bool disputed;
        decoder.pendingColumns = GraphemeColumns(
            std::string_view(decoder.pending, std::size_t(decoder.pendingLength)), disputed);
    }
    // A single ASCII character stays as it is; everything else is composed.
    if (decoder.pendingLength > 1 || static_cast<unsigned char>(decoder.pending[0]) >= 0x80)
        ComposePending(decoder);
    if (decoder.length + std::size_t(decoder.pendingLength) > decoder.byteBound ||
        decoder.columns + decoder.pendingColumns > decoder.columnBound) {
        decoder.full = true;
    } else {
        std::memcpy(decoder.line + decoder.length, decoder.pending,
                    std::size_t(decoder.pendingLength));
        decoder.length += std::size_t(decoder.pendingLength);
        decoder.columns += decoder.pendingColumns;
    }
    decoder.pendingLength = 0;
}

// Starts a new grapheme with base `c` after writing the one before; false
// when it cannot fit the line, which is then full.
bool StartGrapheme(HostLineDecoder& decoder, char32_t c, int width) {
    FlushPending(decoder);
    char utf8[4];
    int size = EncodeUtf8(c, utf8);
    if (decoder.full || decoder.columns + width > decoder.columnBound ||
        decoder.length + std::size_t(size) > decoder.byteBound) {
        decoder.full = true;
        return false;
    }
    std::memcpy(decoder.pending, utf8, std::size_t(size));
    decoder.pendingLength = size;
    decoder.pendingColumns = width;
    decoder.pendingCut = false;
    decoder.lastCharacter = c;
    decoder.breakState = 0;
    return true;
}

// Whether `c` stays in the grapheme of `last` (0: none), `state` being the
// segmentation's state after `last`, which it updates: never to or from a
// control code, which the console acts on or shows alone.
bool JoinsAfter(char32_t last, char32_t c, std::int32_t& state) {
    // No character, and two ASCII characters, never join (CR LF is two
    // controls): the common case, answered without the segmentation.
    if (last == 0 || (last < 0x80 && c < 0x80)) {
        state = 0;
        return false;
    }
    bool breaks = utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(last),
                                                   static_cast<utf8proc_int32_t>(c), &state);
    if (KindOfCharacter(last) == CharacterKind::kControl ||
        KindOfCharacter(c) == CharacterKind::kControl)
        breaks = true;
    if (breaks) state = 0;
    return !breaks;
}

// Sets the segmentation's last character and state to those after the
// characters the pending grapheme holds now.
void ReplayPending(HostLineDecoder& decoder) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(decoder.pending);
    std::size_t n = std::size_t(decoder.pendingLength);
    utf8proc_int32_t state = 0;
    char32_t last = 0;
    for (std::size_t at = 0; at < n;) {
        char32_t c;
        at += std::size_t(TakeHostCharacter(bytes + at, n - at, false, c));
        if (last != 0)
            utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(last),
                                             static_cast<utf8proc_int32_t>(c), &state);
        last = c;
    }
    decoder.lastCharacter = last;
    decoder.breakState = state;
}

// Joins `c` to the pending grapheme; false, with the line full, when that
// would make the grapheme too wide or too long for the rest of the line (the
// character is then not taken). A character beyond kLongestGrapheme, or
// beyond a line that the grapheme alone fills, is dropped, with the rest of
// the grapheme.
bool JoinPending(HostLineDecoder& decoder, char32_t c) {
    char utf8[4];
    int size = EncodeUtf8(c, utf8);
    if (decoder.pendingCut) return true;
    std::size_t joinedLength = std::size_t(decoder.pendingLength + size);
    if (joinedLength > std::size_t(kLongestGrapheme) ||
        (decoder.length == 0 && joinedLength > decoder.byteBound)) {
        // A ZWJ sequence too long to keep keeps its first emoji alone.
        std::string_view pending(decoder.pending, std::size_t(decoder.pendingLength));
        std::size_t joiner = pending.find(kJoinerUtf8);
        if (joiner != std::string_view::npos) {
            decoder.pendingLength = int(joiner);
            bool disputed;
            decoder.pendingColumns = GraphemeColumns(pending.substr(0, joiner), disputed);
            ReplayPending(decoder);
        }
        decoder.pendingCut = true;
        return true;
    }
    char joined[kLongestGrapheme];
    std::memcpy(joined, decoder.pending, std::size_t(decoder.pendingLength));
    std::memcpy(joined + decoder.pendingLength, utf8, std::size_t(size));
    bool disputed;
    int columns = GraphemeColumns(std::string_view(joined, joinedLength), disputed);
    if ((columns > decoder.pendingColumns && decoder.columns + columns > decoder.columnBound) ||
        decoder.length + joinedLength > decoder.byteBound) {
        // The line ends before the grapheme; read in parts, with what of it
        // came so far, and the rest begins the next part.
        decoder.full = true;
        if (!decoder.partsFollow) decoder.pendingLength = 0;
        return false;
    }
    std::memcpy(decoder.pending, joined, std::size_t(decoder.pendingLength + size));
    decoder.pendingLength += size;
    decoder.pendingColumns = columns;
    ReplayPending(decoder);
    return true;
}

// Takes a run of printable ASCII from `bytes` (n of them) while the last
// character kept and read were ASCII too, and gives how many it took: each
// such character is a grapheme of its own, taken as the general path of
// FeedHostLine would take it (the pending one written, this one pending),
// without its segmentation and composition, which it cannot need.
std::size_t TakeAsciiRun(HostLineDecoder& decoder, const unsigned char* bytes, std::size_t n) {
    if (decoder.full || decoder.cp437 || decoder.pendingCut || decoder.lastCharacter >= 0x80 ||
        decoder.lastRead >= 0x80 ||
        (decoder.pendingLength > 0 &&
         (decoder.pendingLength > 1 || static_cast<unsigned char>(decoder.pending[0]) >= 0x80)))
        return 0;
    auto printable = [](unsigned char b) { return b >= 0x20 && b < 0x7F; };
    if (n == 0 || !printable(bytes[0])) return 0;
    FlushPending(decoder);
    // The j-th character of the run fits while the line has room for j more
    // columns and bytes; all but the last taken are written, the last pends.
    std::size_t columnsLeft = decoder.full || decoder.columns >= decoder.columnBound
                                  ? 0
                                  : std::size_t(decoder.columnBound - decoder.columns);
    std::size_t bytesLeft =
        decoder.length >= decoder.byteBound ? 0 : decoder.byteBound - decoder.length;
    // The run is looked at only as far as the line has room, and one more.
    std::size_t room = std::min(columnsLeft, bytesLeft);
    std::size_t looked = std::min(n, room + 1);
    std::size_t run = 1;
    while (run < looked && printable(bytes[run])) run++;
    std::size_t taken = std::min(run, room);
    if (taken > 0) {
        std::memcpy(decoder.line + decoder.length, bytes, taken - 1);
        decoder.length += taken - 1;
        decoder.columns += int(taken - 1);
        decoder.pending[0] = static_cast<char>(bytes[taken - 1]);
        decoder.pendingLength = 1;
        decoder.pendingColumns = 1;
        decoder.lastCharacter = bytes[taken - 1];
        decoder.breakState = 0;
    }
    // The character that did not fit was read all the same.
    decoder.lastRead = bytes[taken < run ? taken : taken - 1];
    decoder.readState = 0;
    if (taken < run) decoder.full = true;
    return taken;
}

} // namespace

void StartHostLine(HostLineDecoder& decoder, char* line, int columnBound, std::size_t byteBound) {
    decoder.line = line;
    decoder.columnBound = columnBound;
    decoder.byteBound = byteBound;
    decoder.length = 0;
    decoder.columns = 0;
    decoder.full = false;
    decoder.cp437 = false;
    decoder.partsFollow = false;
    decoder.firstColumn = 0;
    decoder.pendingLength = 0;
    decoder.pendingColumns = 0;
    decoder.pendingCut = false;
    decoder.lastCharacter = 0;
    decoder.breakState = 0;
    decoder.lastRead = 0;
    decoder.readState = 0;
}

std::size_t FeedHostLine(HostLineDecoder& decoder, const unsigned char* bytes, std::size_t n,
                         bool moreMayFollow) {
    std::size_t taken = 0;
    while (taken < n && !decoder.full) {
        taken += TakeAsciiRun(decoder, bytes + taken, n - taken);
        if (taken == n || decoder.full) break;
        char32_t c;
        int length = 1;
        if (decoder.cp437)
            c = bytes[taken] < 0x80 ? bytes[taken] : Cp437Glyph(bytes[taken]);
        else
            length = TakeHostCharacter(bytes + taken, n - taken, moreMayFollow, c);
        if (length == 0) break; // the rest of a cut sequence is still to come
        CharacterKind kind = KindOfCharacter(c);
        // Whether `c` goes on the pending grapheme: as Unicode's segmentation
        // says, over the characters kept in it (so that the line, read again
        // grapheme by grapheme, falls apart the same way), but never in a code
        // page 437 line, where every byte is a cell of its own, and never to
        // or from a control code, which the console acts on or shows alone.
        // (The state is kept only with the character: JoinPending and
        // StartGrapheme set it.)
        std::int32_t state = decoder.breakState;
        bool joins = !decoder.cp437 && decoder.pendingLength > 0 &&
                     JoinsAfter(decoder.lastCharacter, c, state);
        // The rest of a grapheme cut for a cell's room goes, up to where the
        // text read says it ends.
        bool continuesRead = !decoder.cp437 && JoinsAfter(decoder.lastRead, c, decoder.readState);
        decoder.lastRead = c;
        if (decoder.pendingCut && continuesRead) {
            taken += std::size_t(length);
            continue;
        }
        decoder.pendingCut = false;
        if (c == '\t') {
            int column = decoder.firstColumn + decoder.columns + decoder.pendingColumns;
            int blanks = kTabStop - column % kTabStop;
            for (int i = 0; i < blanks && StartGrapheme(decoder, ' ', 1); i++) {
            }
            if (decoder.full) break;
        } else if (joins) {
            // Of the characters never shown, only the joiner of an emoji
            // sequence is kept.
            if ((kind != CharacterKind::kIgnored || c == kZeroWidthJoiner) &&
                !JoinPending(decoder, c))
                break;
        } else if (kind == CharacterKind::kMark) {
            // A mark with nothing before it stands on a blank of its own.
            if (!StartGrapheme(decoder, ' ', 1)) break;
            if (!JoinPending(decoder, c)) break;
        } else if (kind != CharacterKind::kIgnored) {
            if (!StartGrapheme(decoder, c, ColumnsOf(kind))) break;
        }
        taken += std::size_t(length);
    }
    return taken;
}

void FinishHostLine(HostLineDecoder& decoder) {
    FlushPending(decoder);
}

std::size_t NextGrapheme(std::string_view text, int& columns) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    char32_t characters[kMostLookedAt];
    std::size_t at = std::size_t(TakeHostCharacter(bytes, text.size(), false, characters[0]));
    // Two ASCII characters never join (CR LF aside, which screen text acts on).
    if (characters[0] < 0x80 && (at == text.size() || bytes[at] < 0x80)) {
        columns = ColumnsOf(KindOfCharacter(characters[0]));
        return at;
    }
    int n = 1;
    char32_t last = characters[0];
    utf8proc_int32_t state = 0;
    while (at < text.size()) {
        char32_t c;
        int length = TakeHostCharacter(bytes + at, text.size() - at, false, c);
        if (utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(last),
                                             static_cast<utf8proc_int32_t>(c), &state))
            break;
        if (n < kMostLookedAt) characters[n++] = c;
        last = c;
        at += std::size_t(length);
    }
    bool disputed;
    columns = ClusterColumns(characters, n, disputed);
    if (KindOfCharacter(characters[0]) == CharacterKind::kMark) columns = 0;
    return at;
}
