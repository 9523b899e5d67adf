// The cells of the screen.
#include "console/screen.h"

#include <cstring>

std::string_view CellGlyph(const Cell& cell) {
    return std::string_view(cell.glyph, strnlen(cell.glyph, kCellGlyphBytes));
}

bool IsContinuation(const Cell& cell) {
    return cell.glyph[0] == '\0';
}

void SetCellGlyph(Cell& cell, std::string_view utf8) {
    std::size_t n = utf8.size() < std::size_t(kCellGlyphBytes) ? utf8.size() : kCellGlyphBytes;
    std::memset(cell.glyph, 0, kCellGlyphBytes);
    std::memcpy(cell.glyph, utf8.data(), n);
    cell.wide = false;
}

Cell BlankCell(Attribute attribute) {
    Cell cell;
    cell.attribute = attribute;
    return cell;
}
