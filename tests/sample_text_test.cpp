// The sample text that a new user paces first: LF line ends, plain printable
// ASCII, no line so wide that the loader would cut it, paragraphs between
// blank lines, and pages enough to show the speed-up but far below the
// loader's bound of 1999 lines.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

TEST(SampleText, PlainLfTextThatThePacingShowsWhole) {
    std::ifstream in(std::string(KELVARIN_SOURCE_DIR) + "/samples/reading.txt", std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(text.empty()) << "samples/reading.txt is missing";
    ASSERT_EQ(text.back(), '\n') << "the last line has no line end";

    int lines = 0, shown = 0, shortLines = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end - start);
        start = end + 1;
        lines++;
        std::string where = "line " + std::to_string(lines);
        EXPECT_LE(line.size(), 79u) << where;
        for (char c : line) EXPECT_TRUE(c >= 32 && c < 127) << where << " holds " << int(c);
        if (line.empty()) continue;
        shown++;
        if (line.size() < 35) shortLines++;
    }
    EXPECT_GE(shown, 8 * 23) << "fewer than eight pages";
    EXPECT_LE(lines, 1999);
    EXPECT_GT(lines - shown, 20) << "paragraphs are not divided by blank lines";
    EXPECT_GT(shortLines, 0) << "no short line to show the six-word time";
}

} // namespace
