// Chapters through the whole program on the scripted device: --toc lists
// them for each kind of text, --chapter starts at one by its number or its
// title's words and --resume goes on from there, the summary names the
// chapter a sitting ended in, and the progress row names the chapter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_sequence.h"
#include "pacing/line_blocks.h"
#include "tests/scenario.h"
#include "tests/text_fixtures.h"

namespace {

// A plain text of three form-feed pages: lines 1-2, 3 and 4-5. The line of
// a form feed is never paced; what follows the form feed names the page.
const char kPagedText[] = "Foreword\nfirst words\n\fChapter Two\nbody two\n\f\n"
                          "The Third One\nbody three\n";

// A navigation document whose toc names `links` ({href, name}), with a
// second <nav> (landmarks) that is no table of contents.
std::string NavDocument(const std::vector<std::pair<std::string, std::string>>& links) {
    std::string items;
    for (const auto& [href, name] : links)
        items += "<li><a href=\"" + href + "\"><span>" + name + "</span></a></li>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html "
           "xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\">"
           "<body><nav epub:type=\"landmarks\"><ol><li><a href=\"one.xhtml\">Begin</a></li></ol>"
           "</nav><nav epub:type=\"toc\"><ol>" +
           items + "</ol></nav></body></html>";
}

std::string NcxDocument(const std::vector<std::pair<std::string, std::string>>& points) {
    std::string map;
    for (const auto& [src, name] : points)
        map += "<navPoint><navLabel><text>" + name + "</text></navLabel><content src=\"" + src +
               "\"/></navPoint>";
    return "<?xml version=\"1.0\"?>\n<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" "
           "version=\"2005-1\"><navMap>" +
           map +
           "</navMap><pageList><pageTarget><navLabel><text>7</text></navLabel>"
           "<content src=\"two.xhtml\"/></pageTarget></pageList></ncx>";
}

// A book of three chapter files (one.xhtml with a heading the table of
// contents overrides, two.xhtml, three.xhtml), with a navigation document
// and an NCX as given (empty: none), neither of them in the spine.
std::vector<ZipMember> BookWithContents(const std::string& nav, const std::string& ncx) {
    std::vector<ZipMember> members =
        BookMembers("Contents", {{"one.xhtml", "<h1>Heading</h1><p>one a</p><p>one b</p>"},
                                 {"two.xhtml", "<p>two a</p>"},
                                 {"three.xhtml", "<h2>Not named</h2><p>three a</p>"}});
    std::string items;
    if (!nav.empty()) {
        items += "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" "
                 "properties=\"nav\"/>";
        members.push_back({"OEBPS/nav.xhtml", nav});
    }
    if (!ncx.empty()) {
        items += "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>";
        members.push_back({"OEBPS/toc.ncx", ncx});
    }
    std::string& package = members[2].bytes;
    package.replace(package.find("</manifest>"), 0, items);
    return members;
}

struct TocCase {
    const char* what;
    std::string file;
    std::vector<ZipMember> book; // written as `file` when not empty
    std::string text;            // else the text written as `file`
    std::string output;
};

TEST(Chapters, TocListsNumberTitleFirstLineAndShareOfEachKindOfText) {
    const TocCase cases[] = {
        {"form-feed pages; the first page is a chapter, a page is named by its first line",
         "paged.txt",
         {},
         kPagedText,
         "1  Foreword       line 1    0 %\n"
         "2  Chapter Two    line 3   40 %\n"
         "3  The Third One  line 4   60 %\n"},
        {"<h1> and <h2> start chapters, <h3> does not; text before the first is in none",
         "page.html",
         {},
         "<html><body><p>before</p><h1>Part  One</h1><p>a</p><h3>small</h3><h2>Part Two</h2>"
         "<p>b</p></body></html>",
         "1  Part One  line 2   16 %\n"
         "2  Part Two  line 5   66 %\n"},
        {"the nav document's toc names the files it points into, fragments and all; a file "
         "it does not name goes on the chapter before",
         "nav.epub",
         BookWithContents(NavDocument({{"one.xhtml#start", "The Start"},
                                       {"one.xhtml#later", "Later"},
                                       {"three.xhtml", "The End"}}),
                          ""),
         "",
         "1  The Start  line 1    0 %\n"
         "2  The End    line 5   66 %\n"},
        {"without a nav document, the NCX's navMap; its page list is no chapter", "ncx.epub",
         BookWithContents("", NcxDocument({{"one.xhtml", "Uno"}, {"two.xhtml", "Dos"}})), "",
         "1  Uno  line 1    0 %\n"
         "2  Dos  line 4   50 %\n"},
        {"the nav document wins over the NCX", "both.epub",
         BookWithContents(NavDocument({{"two.xhtml", "From the nav"}}),
                          NcxDocument({{"two.xhtml", "From the NCX"}})),
         "", "1  From the nav  line 4   50 %\n"},
        {"without a table of contents, a book's headings", "plain.epub", BookWithContents("", ""),
         "",
         "1  Heading    line 1    0 %\n"
         "2  Not named  line 5   66 %\n"},
        {"a page without headings",
         "flat.html",
         {},
         "<html><body><p>just text</p></body></html>",
         "kelvarin: flat.html has no chapters\n"},
    };
    for (const TocCase& c : cases) {
        std::string directory = MakeTemporaryDirectory();
        if (c.book.empty())
            WriteFile(directory + "/" + c.file, c.text);
        else
            WriteZip(directory + "/" + c.file, c.book);
        ScenarioResult r =
            RunScenario({.words = {"--toc", c.file}, .keys = {}, .directory = directory});
        EXPECT_EQ(r.exitCode, 0) << c.what << "\n" << r.standardError;
        EXPECT_EQ(r.standardOutput, c.output) << c.what;
        EXPECT_TRUE(r.recording.frames.empty()) << c.what << ": the terminal is not touched";
    }
}

TEST(Chapters, TocOfAFileThatCannotBeOpenedSaysWhy) {
    ScenarioResult r = RunScenario(
        {.words = {"--toc", "missing.txt"}, .keys = {}, .directory = MakeTemporaryDirectory()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.standardOutput, "");
    EXPECT_EQ(r.standardError, "kelvarin: cannot open missing.txt: No such file or directory\n");
}

struct ChapterCase {
    const char* chapter;
    std::int32_t firstLine; // 0: no such chapter
    const char* firstStored;
};

TEST(Chapters, ChapterStartsAtItsFirstLineByNumberOrTitleWords) {
    const ChapterCase cases[] = {
        {"1", 1, "Foreword"},
        {"2", 3, "body two"},
        {"3", 4, "The Third One"},
        {"the  THIRD", 4, "The Third One"}, // leading words, case and blanks aside
        {"chap", 3, "body two"},
        {"4", 0, ""},
        {"third", 0, ""}, // a title's start, not any of its words
    };
    std::string directory = MakeTemporaryDirectory();
    WriteFile(directory + "/book.txt", kPagedText);
    for (const ChapterCase& c : cases) {
        ScenarioResult r = RunScenario({.words = {"q", "--chapter", c.chapter, "book.txt"},
                                        .keys = SkipPacingKeys(0),
                                        .directory = directory});
        if (c.firstLine == 0) {
            EXPECT_EQ(r.exitCode, 1) << c.chapter;
            EXPECT_EQ(r.standardError, "kelvarin: book.txt has no chapter '" +
                                           std::string(c.chapter) +
                                           "' (3 chapters; --toc lists them)\n");
            continue;
        }
        EXPECT_EQ(r.exitCode, 0) << c.chapter << r.standardError;
        EXPECT_EQ(r.reading.loadSettings.firstLine, c.firstLine) << c.chapter;
        ASSERT_GT(ThePacedText.LineCount, 0) << c.chapter;
        EXPECT_EQ(TextOf(ThePacedText.Lines[1]), c.firstStored) << c.chapter;
    }
}

TEST(Chapters, TheSummaryNamesTheChapterAndResumeGoesOnAfterAChapterStart) {
    std::string directory = MakeTemporaryDirectory();
    std::string state = MakeTemporaryDirectory();
    WriteFile(directory + "/book.txt", kPagedText);
    // At 2000 words a minute a line of two words takes 90 ms: the key at 100
    // stops the display after "body two", the chapter's one line.
    ScenarioResult r = RunScenario({.words = {"q", "-r", "2000", "--chapter", "2", "book.txt"},
                                    .keys = {Key(' ', 0), Key(' ', 100)},
                                    .directory = directory,
                                    .stateHome = state});
    EXPECT_EQ(r.exitCode, 0) << r.standardError;
    EXPECT_EQ(r.standardOutput.substr(0, r.standardOutput.find('\n', 80) + 1),
              "kelvarin: read line 3 of book.txt in 0 s, at 2000 words a minute\n"
              "kelvarin: ended in chapter 2, Chapter Two\n")
        << r.standardOutput;
    EXPECT_NE(r.standardOutput.find("go on with: kelvarin q --from 4 --rate 2000 'book.txt'\n"),
              std::string::npos)
        << r.standardOutput;

    ScenarioResult next = RunScenario({.words = {"q", "-r", "2000", "--resume", "book.txt"},
                                       .keys = SkipPacingKeys(0),
                                       .directory = directory,
                                       .stateHome = state});
    EXPECT_EQ(next.exitCode, 0) << next.standardError;
    EXPECT_EQ(next.reading.loadSettings.firstLine, 4);
    EXPECT_EQ(TextOf(ThePacedText.Lines[1]), "The Third One");
}

// A book of two chapters in one page: "Part One" (lines 1-5) and a chapter
// named `second` (lines 6-30).
std::string TwoPartPage(const std::string& second) {
    std::string body = "<html><body><h1>Part One</h1>";
    for (int i = 1; i <= 4; i++) body += "<p>one " + std::to_string(i) + "</p>";
    body += "<h1>" + second + "</h1>";
    for (int i = 1; i <= 24; i++) body += "<p>two " + std::to_string(i) + "</p>";
    return body + "</body></html>";
}

TEST(Chapters, TheProgressRowNamesTheChapterWhenItFits) {
    struct Case {
        std::string second;
        std::string row;
    };
    const Case cases[] = {
        {"Part Two",
         "    ==> GO TO TOP OF SCREEN           Part Two · page 1 of 2 · 40 % · 0:04 left "},
        // Too long to stand beside the message: the progress alone.
        {std::string(40, 'x'),
         "    ==> GO TO TOP OF SCREEN                      page 1 of 2 · 40 % · 0:04 left "},
    };
    for (const Case& c : cases) {
        std::string directory = MakeTemporaryDirectory();
        WriteFile(directory + "/page.html", TwoPartPage(c.second));
        ScenarioResult r = RunScenario({.words = {"q", "--progress", "-r", "2000", "page.html"},
                                        .keys = {Key(' ', 0), Key(' ', 2100)},
                                        .directory = directory});
        EXPECT_EQ(r.exitCode, 0) << r.standardError;
        bool seen = false;
        for (const RecordedFrame& frame : r.recording.frames) {
            if (RowText(frame.screen, 25).find("GO TO TOP") == std::string::npos) continue;
            seen = true;
            EXPECT_EQ(RowText(frame.screen, 25), c.row);
            break;
        }
        EXPECT_TRUE(seen) << c.second;
    }
}

} // namespace
