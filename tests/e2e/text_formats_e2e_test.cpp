// Texts that are not plain, in the real binary: a compressed text piped into
// the standard input is paced as its lines, and a book that cannot be read
// ends with exit code 1, its reason below the screen and the terminal as it
// was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/e2e_checks.h"
#include "tests/e2e/tmux_session.h"
#include "tests/text_fixtures.h"

namespace {

// The fixture is written once the session has made its directory; the
// program waits for it.
std::string WaitFor(const std::string& name) {
    return "until [ -e '" + name + "' ]; do sleep 0.02; done";
}

// Writes with `write` under another name, then gives the file its own, so
// that the program never reads it half written.
template <typename Write> void WriteWhole(const std::string& path, Write write) {
    write(path + ".part");
    std::filesystem::rename(path + ".part", path);
}

// The text written from the row that starts with `prefix`: that row and the
// rows after it that a full row ran on into.
std::string RowStartingWith(TmuxSession& session, const std::string& prefix) {
    std::vector<std::string> rows = session.Rows();
    for (std::size_t i = 0; i < rows.size(); i++) {
        if (rows[i].rfind(prefix, 0) != 0) continue;
        std::string text = rows[i];
        while (rows[i].size() == 80 && ++i < rows.size()) text += rows[i];
        return text;
    }
    return "";
}

TEST(TextFormatsE2e, AGzippedTextThroughAPipeIsPacedAsItsLines) {
    // As `gzip < text | kelvarin -`: the standard input is a pipe.
    SessionSetup setup{.beforeStart =
                           WaitFor("text.gz") + "; mkfifo pipe; cat text.gz > pipe & exec < pipe"};
    TmuxSession session({"q", "--rate", "2000", "-"}, setup);
    WriteWhole(session.PathOf("text.gz"), [](const std::string& path) {
        WriteCompressed(path, "gzip", "line 1\nline 2\nline 3\n");
    });
    ASSERT_TRUE(session.WaitForText(10, 8, "When you tap the space bar")) << session.Row(8);
    session.Type(" ");
    ASSERT_TRUE(session.WaitFor([&] {
        return !RowStartingWith(session, "kelvarin: read").empty();
    })) << "no summary";
    ExpectEndsWith(session, 0);
    EXPECT_EQ(RowStartingWith(session, "kelvarin: read"),
              "kelvarin: read lines 1 to 3 of the standard input in 1 s, from 2000 to 2068 words "
              "a minute");
}

TEST(TextFormatsE2e, ABookThatCannotBeReadEndsWithItsReasonAndExit1) {
    std::vector<ZipMember> book = BookMembers("T", {{"one.xhtml", "<p>one</p>"}});
    struct Case {
        std::vector<ZipMember> members;
        std::string reason;
    } cases[] = {
        {{book[0], book[2], book[3]},
         "META-INF/container.xml is missing: this zip is no EPUB book"},
        {{book[0], book[1], book[3]},
         "the package OEBPS/content.opf named in META-INF/container.xml is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        TmuxSession session({"q", "book.epub"}, SessionSetup{.beforeStart = WaitFor("book.epub")});
        WriteWhole(session.PathOf("book.epub"),
                   [&](const std::string& path) { WriteZip(path, c.members); });
        ExpectEndsWith(session, 1);
        // The loading screen stays; the reason stands below it.
        EXPECT_FALSE(RowStartingWith(session, Blanks(9) + "Loading the file").empty());
        EXPECT_EQ(RowStartingWith(session, "kelvarin: book.epub: "),
                  "kelvarin: book.epub: " + c.reason);
    }
}

} // namespace
