// Where --resume goes on and how far through a book the reader is, from the
// book's sittings: a table of sitting histories and what each gives.
#include <gtest/gtest.h>

#include "log/reading_progress.h"
#include "log/resume_rule.h"

namespace {

Sitting S(std::int32_t first, std::int32_t last, std::int32_t endRate, bool wrap = false,
          SittingEnd ending = SittingEnd::kKey) {
    Sitting s;
    s.firstLine = first;
    s.lastLine = last;
    s.lines = last - first + 1;
    s.words = 10 * s.lines;
    s.startRate = 300;
    s.endRate = endRate;
    s.wrap = wrap;
    s.ending = ending;
    s.furthestLine = last;
    s.finished = ending == SittingEnd::kEndOfText;
    return s;
}

// `s` as an unpaced reading test, its rates the reader's own.
Sitting T(Sitting s) {
    s.kind = SittingKind::kTest;
    return s;
}

TEST(ResumeRule, GoesOnFromTheFurthestLineSinceTheTextWasLastReadToItsEnd) {
    struct Case {
        const char* what;
        std::vector<Sitting> sittings;
        bool known;
        std::int32_t next, rate;
        bool wrap;
    } cases[] = {
        {"no sitting", {}, false, 1, 0, false},
        {"one sitting", {S(1, 6, 300)}, true, 7, 300, false},
        {"sittings one after another",
         {S(1, 6, 300), S(7, 23, 300), S(24, 40, 312)},
         true,
         41,
         312,
         false},
        {"an accidental run from the start keeps the place, at the rate now",
         {S(1, 33, 584, true), S(1, 1, 300)},
         true,
         34,
         300,
         true},
        {"a sitting with --wrap counts its lines with --wrap",
         {S(1, 10, 300), S(11, 50, 350, true)},
         true,
         51,
         350,
         true},
        {"the latest of two that reached as far",
         {S(1, 20, 300), S(1, 20, 330, true)},
         true,
         21,
         330,
         true},
        {"read to its end: from the start again at its rate",
         {S(1, 20, 300), S(21, 90, 410, false, SittingEnd::kEndOfText)},
         true,
         1,
         410,
         false},
        {"only what came after the end counts",
         {S(1, 90, 300, false, SittingEnd::kEndOfText), S(1, 12, 320), S(13, 14, 330)},
         true,
         15,
         330,
         false},
        {"a reading test moves the place on; the rate is the last paced one",
         {S(1, 20, 330), T(S(21, 43, 264)), T(S(44, 60, 250, false, SittingEnd::kEndOfText)),
          T(S(1, 23, 270))},
         true,
         24,
         330,
         false},
        {"Ctrl-C keeps the place",
         {S(1, 5, 300), S(6, 9, 300, false, SittingEnd::kBreak)},
         true,
         10,
         300,
         false},
        {"a position taken over",
         {S(412, 412, 410, false, SittingEnd::kImported)},
         true,
         413,
         410,
         false},
    };
    for (const Case& c : cases) {
        ResumePoint point = ResumeRule(c.sittings);
        EXPECT_EQ(point.known, c.known) << c.what;
        EXPECT_EQ(point.nextLine, c.next) << c.what;
        EXPECT_EQ(point.rate, c.rate) << c.what;
        EXPECT_EQ(point.wrap, c.wrap) << c.what;
    }
}

TEST(Progress, TellsHowMuchIsReadAndHowLongTheRestWouldTake) {
    // 40 lines read of 400, 10 words a line: 3600 words and 16 page ends of
    // six words' time left, at 450 words a minute 8 min.
    std::vector<Sitting> sittings = {S(1, 40, 450)};
    Progress p = ProgressOf(sittings, ResumeRule(sittings), 400, 450);
    EXPECT_EQ(ProgressLine(p), "10 % of the text read; about 8 min left at 450 words a minute");
    EXPECT_EQ(ProgressLine(ProgressOf(sittings, ResumeRule(sittings), -1, 450)), "");
    sittings.push_back(S(41, 400, 500, false, SittingEnd::kEndOfText));
    EXPECT_EQ(ProgressLine(ProgressOf(sittings, ResumeRule(sittings), 400, 500)),
              "the text is read to its end");
    // Seconds under a minute: 30 words and a page end at 600, 3.6 s.
    std::vector<Sitting> quick = {S(1, 9, 600)};
    EXPECT_EQ(ProgressLine(ProgressOf(quick, ResumeRule(quick), 12, 600)),
              "75 % of the text read; about 4 s left at 600 words a minute");
    // Hours and minutes, rounded to the minute: 19000 words and 83 page ends
    // at 100.
    std::vector<Sitting> one = {S(1, 1, 100)};
    EXPECT_EQ(ProgressLine(ProgressOf(one, ResumeRule(one), 1901, 100)),
              "0 % of the text read; about 3 h 15 min left at 100 words a minute");
}

} // namespace
