// The documentation file as the program's viewer needs it: CR LF line ends,
// no line wider than 79 characters (so none wraps under the command bar),
// plain printable text with form feeds only at the start of a page-break line,
// and a length that pages through in the viewer.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string ReadDoc() {
    std::ifstream in(std::string(KELVARIN_SOURCE_DIR) + "/KELVARIN.DOC", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(KelvarinDoc, IsPlainTextWithCrLfLineEndsAndNarrowLines) {
    std::string doc = ReadDoc();
    ASSERT_FALSE(doc.empty()) << "KELVARIN.DOC is missing from the source directory";
    ASSERT_EQ(doc.substr(doc.size() - 2), "\r\n") << "the last line has no CR LF";

    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < doc.size()) {
        std::size_t end = doc.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        lines.push_back(doc.substr(start, end - start));
        start = end + 2;
    }
    EXPECT_GE(lines.size(), 60u);
    EXPECT_LE(lines.size(), 400u); // well within the viewer's 1000 lines

    int formFeedLines = 0;
    for (std::size_t n = 0; n < lines.size(); n++) {
        const std::string& line = lines[n];
        std::string where = "line " + std::to_string(n + 1);
        EXPECT_LE(line.size(), 79u) << where;
        if (!line.empty() && line[0] == '\f') formFeedLines++;
        for (std::size_t i = 0; i < line.size(); i++) {
            unsigned char c = static_cast<unsigned char>(line[i]);
            bool pageBreak = i == 0 && c == '\f';
            EXPECT_TRUE(pageBreak || (c >= 32 && c < 127))
                << where << " holds character " << int(c) << " at column " << i + 1;
        }
    }
    EXPECT_GT(formFeedLines, 0) << "no section starts a new page";
}

} // namespace
