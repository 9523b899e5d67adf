// The summary's lines: the time and the rates, the go-on command with its
// quoting, and names that a terminal must not obey.
#include <gtest/gtest.h>

#include "app/summary.h"

namespace {

ReadingSummary Stopped() {
    ReadingSummary s;
    s.name = "book.txt";
    s.commandFile = "book.txt";
    s.firstLine = 1;
    s.linesShown = 412;
    s.pacedMs = 552000; // 9 min 12 s
    s.startRate = 300;
    s.endPaceUnit = 439; // 180000 div 439 = 410
    s.textRemains = true;
    return s;
}

TEST(Summary, TellsWhatWasReadAndHowToGoOn) {
    EXPECT_EQ(SummaryText(Stopped()),
              "kelvarin: read lines 1 to 412 of book.txt in 9 min 12 s, from 300 to 410 words a\n"
              "minute\ngo on with: kelvarin q --from 413 --rate 410 'book.txt'\n");

    ReadingSummary s = Stopped();
    s.pacedMs = 3725400;
    s.endPaceUnit = 24; // 7500 words a minute: --rate takes at most 2000
    s.constantPace = true;
    s.wrap = true;
    s.steeringKeys = true;
    s.progress = true;
    s.commandFile = "-rare 'name'.txt";
    EXPECT_EQ(SummaryText(s),
              "kelvarin: read lines 1 to 412 of book.txt in 1 h 2 min 5 s, from "
              "300 to 7500\nwords a minute\ngo on with: kelvarin q no --wrap --keys "
              "--progress --from 413 --pace 24 -- '-rare '\\''name'\\''.txt'\n");
}

TEST(Summary, ControlCharactersNeverReachTheTerminal) {
    ReadingSummary s = Stopped();
    s.name = s.commandFile = "a\x1b]0;x\a\xc2\x9b.txt";
    std::string text = SummaryText(s);
    EXPECT_NE(text.find(" of a?]0;x??.txt in "), std::string::npos) << text;
    EXPECT_NE(text.find(" $'a\\033]0;x\\007\\302\\233.txt'\n"), std::string::npos) << text;
    for (char c : text) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 32) << text;
}

// Each line but the go-on command breaks at blanks to fit the width; the
// command stays one line to paste, and names the program as it was started.
TEST(Summary, LinesFitTheWidthButTheGoOnCommandStaysWhole) {
    ReadingSummary s = Stopped();
    s.name = s.commandFile = "a rather long name of a book.txt";
    s.progressLine = "42 % of the text read; about 3 h 10 min left at 450 words a minute";
    s.program = "./build/kelvarin";
    s.goOnLine = 400;
    s.goOnRate = 390;
    struct Case {
        int width;
        const char* text;
    } cases[] = {
        {80, "kelvarin: read lines 1 to 412 of a rather long name of a book.txt in 9 min 12 s,\n"
             "from 300 to 410 words a minute\n"
             "kelvarin: 42 % of the text read; about 3 h 10 min left at 450 words a minute\n"
             "go on with: ./build/kelvarin q --from 400 --rate 390 "
             "'a rather long name of a book.txt'\n"},
        {30, "kelvarin: read lines 1 to 412\nof a rather long name of a\nbook.txt in 9 min 12 s, "
             "from\n300 to 410 words a minute\nkelvarin: 42 % of the text\nread; about 3 h 10 min "
             "left at\n450 words a minute\n"
             "go on with: ./build/kelvarin q --from 400 --rate 390 "
             "'a rather long name of a book.txt'\n"},
    };
    for (const Case& c : cases) {
        s.width = c.width;
        EXPECT_EQ(SummaryText(s), c.text) << c.width;
    }
    EXPECT_EQ(LinesFitted("ab cdefgh ij\n", 4), "ab\ncdefgh\nij\n");
    s.program = "/opt/my kelvarin";
    EXPECT_NE(SummaryText(s).find("go on with: '/opt/my kelvarin' q "), std::string::npos);
}

} // namespace
