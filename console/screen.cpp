// The cells of the screen, and the table of long glyphs that a cell refers to
// when its grapheme does not fit it. A cell that refers to one holds
// kLongGlyphMark and then where the glyph stands in the table and its length,
// two bytes each. A long glyph is never changed once written: cells that copy
// it within the screen (a scroll) share it, and one that no cell refers to
// any longer is dropped the next time the table needs room.
#include "console/screen.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct LongGlyphPlace {
    std::uint16_t offset, length;
};

LongGlyphPlace PlaceOf(const Cell& cell) {
    LongGlyphPlace place;
    std::memcpy(&place.offset, cell.glyph + 1, 2);
    std::memcpy(&place.length, cell.glyph + 3, 2);
    return place;
}

void ReferTo(Cell& cell, int offset, int length) {
    std::memset(cell.glyph, 0, kCellGlyphBytes);
    cell.glyph[0] = kLongGlyphMark;
    auto place = LongGlyphPlace{std::uint16_t(offset), std::uint16_t(length)};
    std::memcpy(cell.glyph + 1, &place.offset, 2);
    std::memcpy(cell.glyph + 3, &place.length, 2);
}

void HoldInCell(Cell& cell, std::string_view utf8) {
    std::memset(cell.glyph, 0, kCellGlyphBytes);
    std::memcpy(cell.glyph, utf8.data(), utf8.size());
}

// Moves the long glyphs that cells still refer to to the start of the table,
// in the order they stand, and drops the rest. Seldom done, so its list of
// cells is on the heap, not on the stack of every cell written.
void DropUnreferredLongGlyphs(Screen& screen) {
    std::vector<Cell*> holders;
    for (auto& row : screen.cells)
        for (Cell& cell : row)
            if (HoldsLongGlyph(cell)) holders.push_back(&cell);
    int count = int(holders.size());
    std::sort(holders.begin(), holders.end(),
              [](const Cell* a, const Cell* b) { return PlaceOf(*a).offset < PlaceOf(*b).offset; });
    LongGlyphTable& table = screen.longGlyphs;
    int used = 0;
    int movedFrom = -1, movedTo = 0;
    for (int i = 0; i < count; i++) {
        LongGlyphPlace place = PlaceOf(*holders[i]);
        if (place.offset != movedFrom) {
            std::memmove(table.bytes + used, table.bytes + place.offset, place.length);
            movedFrom = place.offset;
            movedTo = used;
            used += place.length;
        }
        ReferTo(*holders[i], movedTo, place.length);
    }
    table.used = used;
}

// The bytes of the longest start of `utf8` (whole characters) that fits a
// cell, without a joiner at its end, which would join nothing.
std::size_t CellFittingPrefix(std::string_view utf8) {
    std::size_t n = std::size_t(kCellGlyphBytes);
    while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) n--;
    while (n > 3 && utf8.substr(n - 3, 3) == "\xE2\x80\x8D") n -= 3;
    return n;
}

} // namespace

LongGlyphTable::LongGlyphTable(const LongGlyphTable& other) : used(other.used) {
    std::memcpy(bytes, other.bytes, std::size_t(used));
}

LongGlyphTable& LongGlyphTable::operator=(const LongGlyphTable& other) {
    if (this != &other) {
        used = other.used;
        std::memcpy(bytes, other.bytes, std::size_t(used));
    }
    return *this;
}

std::string_view CellGlyph(const Screen& screen, const Cell& cell) {
    if (!HoldsLongGlyph(cell))
        return std::string_view(cell.glyph, strnlen(cell.glyph, kCellGlyphBytes));
    LongGlyphPlace place = PlaceOf(cell);
    return std::string_view(screen.longGlyphs.bytes + place.offset, place.length);
}

void SetCellGlyph(Screen& screen, Cell& cell, std::string_view utf8) {
    cell.wide = false;
    if (utf8.size() <= std::size_t(kCellGlyphBytes)) {
        HoldInCell(cell, utf8);
        return;
    }
    LongGlyphTable& table = screen.longGlyphs;
    // Room is made by moving the table's glyphs: one of them is copied first.
    std::string copy;
    if (utf8.data() >= table.bytes && utf8.data() < table.bytes + kLongGlyphRoom) {
        copy = utf8;
        utf8 = copy;
    }
    HoldInCell(cell, " "); // its own long glyph, if it had one, goes
    if (table.used + utf8.size() > std::size_t(kLongGlyphRoom)) DropUnreferredLongGlyphs(screen);
    if (table.used + utf8.size() > std::size_t(kLongGlyphRoom)) {
        HoldInCell(cell, utf8.substr(0, CellFittingPrefix(utf8)));
        return;
    }
    std::memcpy(table.bytes + table.used, utf8.data(), utf8.size());
    ReferTo(cell, table.used, int(utf8.size()));
    table.used += int(utf8.size());
}

void CopyLongGlyphCell(Screen& to, Cell& into, const Screen& from, const Cell& cell) {
    SetCellGlyph(to, into, CellGlyph(from, cell));
    into.attribute = cell.attribute;
    into.wide = cell.wide;
}

bool SameLongGlyphCell(const Screen& a, const Cell& x, const Screen& b, const Cell& y) {
    return x.attribute == y.attribute && x.wide == y.wide && CellGlyph(a, x) == CellGlyph(b, y);
}

Cell BlankCell(Attribute attribute) {
    Cell cell;
    cell.attribute = attribute;
    return cell;
}
