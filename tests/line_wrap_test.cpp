// The wrap rule: where a long line is split, and that every character but the
// blanks at a split is kept, in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pacing/line_wrap.h"
#include "text/host_text.h"

namespace {

// The pieces of a whole line, by the rule applied again to what is left.
std::vector<std::string> Pieces(std::string line) {
    std::vector<std::string> pieces;
    // Blanks at the front of the whole line belong to its first piece, so they are dropped only
    // from the second round on. Each round must erase at least one byte, so the loop ends only if
    // next is above zero.
    for (bool first = true; !line.empty(); first = false) {
        if (!first)
            line.erase(0, line.find_first_not_of(' ') == std::string::npos
                              ? line.size()
                              : line.find_first_not_of(' '));
        // What was left may have been blanks alone; stopping here keeps an empty piece out of the
        // result.
        if (line.empty()) break;
        // Both numbers are used as byte counts: length is what the piece keeps, next is where the
        // rest of the line begins.
        WrapPiece piece = NextWrapPiece(line);
        pieces.push_back(line.substr(0, std::size_t(piece.length)));
        line.erase(0, std::size_t(piece.next));
    }
    return pieces;
}

std::string Word(int length, char c = 'w') {
    return std::string(std::size_t(length), c);
}

// The string constructor that Word uses repeats a single char, while a letter such as "ж" takes
// several bytes and has to be appended whole.
std::string Repeated(const std::string& character, int count) {
    std::string text;
    for (int i = 0; i < count; i++) text += character;
    return text;
}

// Each row is worked out against 79 columns. Words of 40 and 39 with a blank between them take 80,
// one too many, so the line splits at the blank. With a mark on that blank the line is cut inside
// the second word instead: 40 + 1 + 38 fill the 79 columns and one "w" goes on.
TEST(LineWrap, SplitsAtTheLastBlankBeforeTheCut) {
    struct Case {
        const char* name;
        std::string line;
        std::vector<std::string> pieces;
    } cases[] = {
        {"79 characters are one piece", Word(79), {Word(79)}},
        {"80 characters of one word: 79 and 1", Word(80), {Word(79), "w"}},
        {"a 200-character word: pieces of 79", Word(200), {Word(79), Word(79), Word(42)}},
        {"80 characters with a blank: split there",
         Word(40) + " " + Word(39),
         {Word(40), Word(39)}},
        {"a blank right after 79 characters", Word(79) + " " + Word(10), {Word(79), Word(10)}},
        {"a blank as the 81st character is past the cut",
         Word(10) + " " + Word(69) + " x",
         {Word(10), Word(69) + " x"}},
        {"several blanks at the split are dropped",
         Word(70) + "     " + Word(20),
         {Word(70), Word(20)}},
        {"a long word after a short one", "a " + Word(100), {"a", Word(79), Word(21)}},
        {"words of a paragraph",
         "The quick brown fox jumps over the lazy dog and keeps on running through the "
         "field until the sun goes down.",
         {"The quick brown fox jumps over the lazy dog and keeps on running through the",
          "field until the sun goes down."}},
        {"leading blanks of the line stay with its first piece",
         "   " + Word(50) + " " + Word(50),
         {"   " + Word(50), Word(50)}},
        // Widths count columns: two bytes of Cyrillic or three of Japanese
        // take one or two columns, and a wide character is never cut.
        {"80 Cyrillic letters of one word: 79 and 1", Repeated("ж", 80), {Repeated("ж", 79), "ж"}},
        {"Cyrillic words split at the last blank",
         Repeated("ж", 40) + " " + Repeated("ж", 39),
         {Repeated("ж", 40), Repeated("ж", 39)}},
        {"a wide character that would reach column 80 starts the next piece",
         Word(78) + "日本",
         {Word(78), "日本"}},
        {"a flag that would reach column 80 starts the next piece whole",
         Word(78) + "🇩🇪",
         {Word(78), "🇩🇪"}},
        {"an emoji with its selector is never split from it",
         Word(78) + "\u2764\uFE0F",
         {Word(78), "\u2764\uFE0F"}},
        {"wide characters fill 78 columns, the 40th goes on",
         Repeated("日", 40),
         {Repeated("日", 39), "日"}},
        // A mark joins the character before it, a blank too: the blank is
        // then no place to split.
        {"a letter with a mark in column 79", Word(78) + "e\u0301x", {Word(78) + "e\u0301", "x"}},
        {"a blank with a mark is no blank",
         Word(40) + " \u0301" + Word(39),
         {Word(40) + " \u0301" + Word(38), "w"}},
        {"a blank after wide characters in column 80 still splits",
         Repeated("日", 39) + "a x",
         {Repeated("日", 39) + "a", "x"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> pieces = Pieces(c.line);
        EXPECT_EQ(pieces, c.pieces) << c.name;
        // Measured in columns, not bytes: 39 of "日" are 117 bytes but only 78 columns.
        for (const std::string& piece : pieces)
            EXPECT_LE(ColumnsOfText(piece), kWrapWidth) << c.name;
    }
}

TEST(LineWrap, KeepsEveryCharacterButTheBlanksAtASplit) {
    std::string line;
    // Lengths run from 1 to 23 (1, 8, 15, 22, 6 and so on), so splits fall at varied places and no
    // word is long enough to be cut inside. Neighbouring words have different letters, which makes
    // a lost or swapped word show.
    for (int i = 0; i < 60; i++) line += Word(1 + i * 7 % 23, char('a' + i % 26)) + " ";
    // A blank at the very end would not come back from the pieces, so the line must end in a word.
    line.pop_back();
    std::string joined;
    // Words stand one blank apart, so each split drops exactly one and joining the pieces with one
    // blank must rebuild the line.
    for (const std::string& piece : Pieces(line)) joined += (joined.empty() ? "" : " ") + piece;
    EXPECT_EQ(joined, line);
}

} // namespace
