// The documentation viewer in a real terminal, with the real KELVARIN.DOC: the
// command bar's text and colours on row 25, the paging keys as the terminal
// sends them, Esc leading to the file-name prompt; and the run that ends when
// KELVARIN.DOC is missing.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/e2e_checks.h"
#include "tests/e2e/tmux_session.h"

namespace {

const std::string kBar = "COMMANDS:  \u2191  \u2193  PgUp  PgDn  Home  End        ESC to Quit "
                         "Viewing KELVARIN.DOC";

// The documentation's lines, without their trailing blanks.
std::vector<std::string> DocLines() {
    std::ifstream in(std::string(KELVARIN_SOURCE_DIR) + "/KELVARIN.DOC", std::ios::binary);
    std::string doc(std::istreambuf_iterator<char>(in), {});
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = doc.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
        std::string line = doc.substr(start, end - start);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Rows 1 to 24 of the page whose top line is `top`: its 22 lines but the
// form-feed ones, then blank rows.
std::vector<std::string> PageRows(const std::vector<std::string>& lines, int top) {
    std::vector<std::string> rows;
    for (int n = top; n < top + 22 && n <= int(lines.size()); n++)
        if (lines[std::size_t(n - 1)].empty() || lines[std::size_t(n - 1)][0] != '\f')
            rows.push_back(lines[std::size_t(n - 1)]);
    rows.resize(24);
    return rows;
}

std::vector<std::string> ShownRows(TmuxSession& session) {
    std::vector<std::string> rows = session.Rows();
    rows.resize(24);
    return rows;
}

bool ShowsPage(TmuxSession& session, const std::vector<std::string>& lines, int top) {
    return ShownRows(session) == PageRows(lines, top) && session.Row(25) == kBar &&
           session.Cursor() == PaneCursor{79, 25};
}

// Waits for `shown`; where the title plays first, the space bar ends it.
bool WaitPastTheTitle(TmuxSession& session, const std::function<bool()>& shown) {
    auto titleWaits = [&] {
        return session.Row(24).find("Hit the space bar to continue.") != std::string::npos;
    };
    if (!session.WaitFor([&] { return shown() || titleWaits(); })) return false;
    if (!shown()) session.Press({"Space"});
    return session.WaitFor(shown);
}

// The SGR parameters of the escape sequences at the start of `text`; `rest`
// gets what follows them.
std::set<std::string> LeadingSgr(const std::string& text, std::string* rest) {
    static const std::regex sgr("^\x1b\\[([0-9;]*)m");
    std::set<std::string> parameters;
    std::string remaining = text;
    std::smatch match;
    while (std::regex_search(remaining, match, sgr)) {
        std::string list = match[1];
        for (std::size_t start = 0;;) {
            std::size_t end = list.find(';', start);
            parameters.insert(list.substr(start, end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        remaining = match.suffix();
    }
    *rest = remaining;
    return parameters;
}

TEST(TextViewerE2e, ShowsTheDocUnderItsBarPagesThroughItAndEscLeadsToThePrompt) {
    std::vector<std::string> lines = DocLines();
    ASSERT_GE(lines.size(), 60u);
    int lastTop = int(lines.size()) - 21;
    TmuxSession session({}, KELVARIN_SOURCE_DIR);
    ASSERT_TRUE(WaitPastTheTitle(session, [&] { return ShowsPage(session, lines, 1); }))
        << session.Row(1) << "\n"
        << session.Row(25);

    // The bar in black on light grey (grey 248 of the 256 colours that
    // tmux-256color has); the pages and the rest of row 25 in the terminal's
    // own colours.
    std::string screen = session.RowsWithAttributes();
    std::size_t barStart = screen.find("COMMANDS:");
    ASSERT_NE(barStart, std::string::npos);
    std::size_t rowStart = screen.rfind('\n', barStart) + 1;
    EXPECT_EQ(screen.substr(0, rowStart).find('\x1b'), std::string::npos);
    std::string afterSgr;
    EXPECT_EQ(LeadingSgr(screen.substr(rowStart), &afterSgr),
              (std::set<std::string>{"38", "5", "16", "48", "248"}));
    ASSERT_EQ(afterSgr.substr(0, kBar.size()), kBar);
    std::string rest;
    std::set<std::string> restSgr = LeadingSgr(afterSgr.substr(kBar.size()), &rest);
    for (const std::string& p : restSgr)
        EXPECT_TRUE(p == "0" || p == "" || p == "39" || p == "49") << p;
    EXPECT_EQ(rest.find_first_not_of(" \n"), std::string::npos) << rest;

    struct Step {
        const char* key;
        int top;
    } steps[] = {
        {"NPage", 23},    {"NPage", 45},           {"Down", 46}, {"Up", 45},
        {"End", lastTop}, {"PPage", lastTop - 23}, {"Home", 1},
    };
    for (const Step& step : steps) {
        session.Press({step.key});
        EXPECT_TRUE(session.WaitFor([&] { return ShowsPage(session, lines, step.top); }))
            << step.key << " should show the page from line " << step.top << "; row 1 is "
            << session.Row(1);
    }

    session.Press({"Escape"});
    ASSERT_TRUE(session.WaitForText(10, 10, "Path and Name of text file to display :"))
        << session.Row(10);
    EXPECT_EQ(session.Row(25), "");
    EXPECT_EQ(session.Row(3), "");
    EXPECT_TRUE(session.WaitFor([&] { return session.Cursor() == PaneCursor{10, 12}; }));
    session.Press({"C-c"});
    std::optional<int> code = session.WaitForExit();
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 255);
    EXPECT_EQ(session.ModesAfter(), session.ModesBefore());
}

// The paging keys as other terminals send them, with TERM set to match: the
// program takes every form whatever TERM says.
TEST(TextViewerE2e, ThePagingKeysOfOtherTerminals) {
    std::vector<std::string> lines = DocLines();
    int lastTop = int(lines.size()) - 21;
    struct Terminal {
        const char* term;
        const char *home, *end, *pageUp, *pageDown, *up, *down;
    } terminals[] = {
        {"xterm-256color", "\x1b[H", "\x1b[F", "\x1b[5~", "\x1b[6~", "\x1b[A", "\x1b[B"},
        {"screen", "\x1b[1~", "\x1b[4~", "\x1b[5~", "\x1b[6~", "\x1bOA", "\x1bOB"},
        {"linux", "\x1b[1~", "\x1b[4~", "\x1b[5~", "\x1b[6~", "\x1b[A", "\x1b[B"},
        {"rxvt-unicode", "\x1b[7~", "\x1b[8~", "\x1b[5~", "\x1b[6~", "\x1b[A", "\x1b[B"},
    };
    // The titles play side by side.
    std::vector<std::unique_ptr<TmuxSession>> sessions;
    for (const Terminal& t : terminals) {
        sessions.push_back(std::make_unique<TmuxSession>(
            std::vector<std::string>{},
            SessionSetup{.workingDirectory = KELVARIN_SOURCE_DIR,
                         .environment = {std::string("TERM=") + t.term}}));
    }
    for (std::size_t i = 0; i < std::size(terminals); i++) {
        const Terminal& t = terminals[i];
        TmuxSession& session = *sessions[i];
        SCOPED_TRACE(t.term);
        ASSERT_TRUE(WaitPastTheTitle(session, [&] { return ShowsPage(session, lines, 1); }));
        struct Step {
            const char* name;
            const char* bytes;
            int top;
        } steps[] = {
            {"PgDn", t.pageDown, 23},
            {"Down", t.down, 24},
            {"Up", t.up, 23},
            {"End", t.end, lastTop},
            {"PgUp", t.pageUp, lastTop - 23},
            {"Home", t.home, 1},
        };
        for (const Step& step : steps) {
            session.Type(step.bytes);
            EXPECT_TRUE(session.WaitFor([&] { return ShowsPage(session, lines, step.top); }))
                << step.name << " should show the page from line " << step.top << "; row 1 is "
                << session.Row(1);
        }
        session.Press({"Escape"});
        ASSERT_TRUE(session.WaitForText(10, 10, "Path and Name of text file to display :"));
        session.Press({"C-c"});
        EXPECT_EQ(session.WaitForExit(), 255);
        EXPECT_EQ(session.ModesAfter(), session.ModesBefore());
    }
}

// The program in its build folder, started in a folder without the guide,
// finds the one in the source tree it was built from.
TEST(TextViewerE2e, TheProgramInItsBuildFolderFindsTheGuideOfItsSourceTree) {
    TmuxSession session({}); // a fresh directory without KELVARIN.DOC
    ASSERT_TRUE(WaitPastTheTitle(session, [&] {
        return session.Row(25).rfind("COMMANDS:", 0) == 0;
    })) << session.Row(25);
    session.Press({"Escape"});
    ASSERT_TRUE(session.WaitForText(10, 10, "Path and Name of text file to display :"));
    session.Press({"C-c"});
    EXPECT_EQ(session.WaitForExit(), 255);
}

// The screen stays whole; below it the standard error says why, and the
// exit code is 1.
TEST(TextViewerE2e, AMissingDocEndsTheRunWithItsScreenSaysWhyAndExitCode1) {
    // A fresh directory without KELVARIN.DOC, and a copy of the program
    // outside the build folder.
    TmuxSession session({}, SessionSetup{.beforeStart = StartCopyOutsideTheBuild()});
    const std::string report = "kelvarin: KELVARIN.DOC: No such file or directory";
    auto reported = [&] { return session.Row(24) == report; };
    ASSERT_TRUE(WaitPastTheTitle(session, reported)) << session.Row(24);
    std::optional<int> code = session.WaitForExit();
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 1);
    EXPECT_EQ(session.Row(8), std::string(14, ' ') + "Can't find file:  KELVARIN.DOC");
    EXPECT_EQ(session.Row(10), std::string(14, ' ') + "KELVARIN.DOC must be in this directory.");
    EXPECT_EQ(session.Cursor(), (PaneCursor{1, 25}));
    EXPECT_EQ(session.ModesAfter(), session.ModesBefore());
}

} // namespace
