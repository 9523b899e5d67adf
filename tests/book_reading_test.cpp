// Books and HTML through the whole program on the scripted device: a book's
// paragraphs are wrapped with no word lost, its title names it in the
// summary, its skipped parts are told there, --from counts the wrapped
// pieces, and a book that cannot be read ends with exit code 1.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/main_sequence.h"
#include "pacing/line_blocks.h"
#include "tests/scenario.h"
#include "tests/text_fixtures.h"
#include "text/host_text.h"

namespace {

// Copies the lines out of the global paced text, so it shows the latest run and must be called
// after it. The lines count from 1, hence the inclusive end.
std::vector<std::string> StoredLines() {
    std::vector<std::string> lines;
    for (int k = 1; k <= ThePacedText.LineCount; k++)
        lines.emplace_back(TextOf(ThePacedText.Lines[k]));
    return lines;
}

// Splits at any run of white space, so the trailing space the tests leave on their joined text
// adds no empty word.
std::vector<std::string> WordsOf(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// One book in its own directory, with a separate one for the program's state. Both last as long as
// the object, so a second run on it would meet the first one's state.
struct BookRun {
    std::string directory = MakeTemporaryDirectory();
    std::string state = MakeTemporaryDirectory();
    ScenarioResult Run(const std::vector<ZipMember>& members, std::vector<std::string> words) {
        WriteZip(directory + "/book.epub", members);
        words.push_back("book.epub");
        // The book is named without its path, so it is found through the scenario's directory.
        return RunScenario(
            {.words = words, .keys = {Key(' ', 0)}, .directory = directory, .stateHome = state});
    }
};

TEST(BookReading, ParagraphsAreWrappedWithNoWordLostAndTheTitleNamesTheBook) {
    std::string paragraph;
    // The 60 words make 410 characters without the last space. Five lines of 79 hold at most 399
    // with the spaces between them, so at least six pieces must come out.
    for (int i = 1; i <= 60; i++) paragraph += "word" + std::to_string(i) + " ";
    std::vector<ZipMember> members =
        BookMembers("War and Peace", {{"one.xhtml", "<h1>Book One</h1><p>" + paragraph + "</p>"},
                                      {"two.xhtml", "<p>the end</p>"},
                                      {"three.xhtml", "<p>after</p>"}});
    // The package is member 2 and the chapters follow it, so index 4 is the second one. The
    // package still lists it, which makes it a skipped part with a warning, not a failure: the
    // exit code stays 0.
    members.erase(members.begin() + 4); // two.xhtml is missing
    BookRun book;
    ScenarioResult r = book.Run(members, {"q", "no", "-r", "2000"});
    EXPECT_EQ(r.exitCode, 0) << r.standardError;

    std::vector<std::string> lines = StoredLines();
    // Guards the accesses below: heading, last chapter and at least two pieces between them.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines.front(), "Book One");
    EXPECT_EQ(lines.back(), "after");
    std::string joined;
    // Leaves out the heading and the last chapter, so that only the pieces of the long paragraph
    // are joined.
    for (std::size_t k = 1; k + 1 < lines.size(); k++) {
        EXPECT_LE(ColumnsOfText(lines[k]), 79) << lines[k];
        joined += lines[k] + " ";
    }
    // Comparing words leaves the places of the breaks open, yet a word cut in two would count as
    // two and fail.
    EXPECT_EQ(WordsOf(joined), WordsOf(paragraph)) << "every word, whole and in order";
    EXPECT_EQ(r.reading.loaded.cutLines, 0);

    std::string summary =
        "kelvarin: read lines 1 to " + std::to_string(lines.size()) + " of War and Peace in ";
    // A match at position 0 means the output starts with this text; the time that follows it
    // varies and is not compared.
    EXPECT_EQ(r.standardOutput.rfind(summary, 0), 0u) << r.standardOutput;
    EXPECT_NE(r.standardOutput.find(
                  "\nkelvarin: warning: OEBPS/two.xhtml: skipped: it is missing from the zip\n"),
              std::string::npos)
        << r.standardOutput;
}

TEST(BookReading, FromCountsTheWrappedPiecesSoThatTheNextSittingGoesOn) {
    // A paragraph of three pieces, then 2100 short ones: "para k" is line k + 3.
    std::string body = "<p>" + std::string(70, 'a') + " " + std::string(70, 'b') + " " +
                       std::string(70, 'c') + "</p>";
    for (int i = 1; i <= 2100; i++) body += "<p>para " + std::to_string(i) + "</p>";
    BookRun book;
    ScenarioResult r = book.Run(BookMembers("T", {{"one.xhtml", body}}),
                                {"q", "-r", "2000", "--from", "2000", "--no-state"});
    EXPECT_EQ(r.exitCode, 0) << r.standardError;
    std::vector<std::string> lines = StoredLines();
    ASSERT_EQ(lines.size(), 2100u + 3 - 2000 + 1);
    EXPECT_EQ(lines.front(), "para 1997");
    EXPECT_EQ(lines.back(), "para 2100");
}

TEST(BookReading, AnEncryptedBookEndsWithItsReasonOnTheLoadingScreen) {
    std::vector<ZipMember> members = BookMembers("T", {{"one.xhtml", "<p>secret</p>"}});
    // The chapter's own bytes are plain text; being named in this list is enough to have the book
    // refused.
    members.push_back(
        {"META-INF/encryption.xml",
         "<encryption xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\" "
         "xmlns:enc=\"http://www.w3.org/2001/04/xmlenc#\"><enc:EncryptedData>"
         "<enc:EncryptionMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#aes128-cbc\"/>"
         "<enc:CipherData><enc:CipherReference URI=\"OEBPS/one.xhtml\"/></enc:CipherData>"
         "</enc:EncryptedData></encryption>"});
    BookRun book;
    ScenarioResult r = book.Run(members, {"q", "-r", "2000"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.standardError, "kelvarin: book.epub: the book is encrypted (DRM): "
                               "OEBPS/one.xhtml is named in META-INF/encryption.xml\n");
    // The loading text is still on the last screen, so the run ended before any later screen
    // replaced it.
    EXPECT_EQ(TextAt(r.LastScreen(), 10, 10, 31), "Loading the file...please wait.");
    EXPECT_TRUE(r.recording.cursorBelowScreen);
    // Nothing was read, so no summary may appear.
    EXPECT_EQ(r.standardOutput, "");
}

// A book with no text (chapters of pictures, or empty) says so with its
// title on the loading screen and ends with exit code 1: no rate is asked.
TEST(BookReading, ABookWithNoTextSaysSoBeforeTheStartScreen) {
    struct Case {
        const char* what;
        std::vector<ZipMember> members;
        const char* title;
    };
    // An image with an empty alt text, and a drawing followed by bare spaces: neither may count as
    // a line of text.
    std::vector<ZipMember> pictures = BookMembers(
        "Picture Book", {{"one.xhtml", "<div><img src='p1.png' alt=''/></div>"},
                         {"two.xhtml", "<svg xmlns='http://www.w3.org/2000/svg'></svg>  "}});
    // With an empty title the message must say just "the book", without a pair of empty quotes.
    std::vector<ZipMember> untitled = BookMembers("", {{"one.xhtml", "<p>  </p>"}});
    const Case cases[] = {
        {"pictures", pictures, "the book \"Picture Book\""},
        {"untitled and empty", untitled, "the book"},
    };
    for (const Case& c : cases) {
        // A new object for each case keeps the book and state of one from reaching the next.
        BookRun book;
        ScenarioResult r = book.Run(c.members, {"q", "-r", "2000"});
        EXPECT_EQ(r.exitCode, 1) << c.what;
        EXPECT_EQ(r.standardError, "kelvarin: book.epub: " + std::string(c.title) +
                                       " has no text to pace: its chapters hold none (pictures "
                                       "only?)\n")
            << c.what;
        EXPECT_EQ(TextAt(r.LastScreen(), 10, 10, 31), "Loading the file...please wait.") << c.what;
        EXPECT_EQ(r.standardOutput, "") << c.what;
    }
}

} // namespace
