// The question maker as a pure function over fixture texts: what a missing
// word blanks and offers, where a recognition foil comes from, that a text
// without blanks gets recognition only, and that a seed names a question.
#include <gtest/gtest.h>

#include <set>

#include "pacing/book_words.h"
#include "pacing/comprehension_question.h"
#include "pacing/line_blocks.h"
#include "tests/question_fixtures.h"

namespace {

// Builds small texts in memory, asks for questions over a stretch of their lines and checks each
// question against the text it came from. The text and its word counts are shared state that
// belongs together: the maker takes both, so the counts must come from the text now held. A test
// fills them first, then calls the maker with a first line, a last line and a seed, and within a
// loop over seeds nothing else varies. Line blocks are released before each refill and once more
// at teardown.
struct QuestionMakerTest : ::testing::Test {
    PacedText text{};
    BookWords words;
    void Use(const std::vector<std::string>& lines) {
        ReleaseLineBlocks(text);
        FillPacedText(text, lines);
        words = CountBookWords(text);
    }
    void UseQuiz(int count) {
        std::vector<std::string> lines;
        for (int k = 1; k <= count; k++) lines.push_back(QuizLine(k));
        Use(lines);
    }
    void TearDown() override { ReleaseLineBlocks(text); }
    // Line numbers count from 1 and index Lines directly: the two-line case further down runs from
    // 1 to 2, and 2 is its LineCount.
    std::string Line(int k) const { return std::string(TextOf(text.Lines[k])); }
    // Spans hold byte offsets and lengths, so each word is cut out of the very string that was
    // split, and only then folded.
    std::set<std::string> FoldedWordsOf(const std::string& line) const {
        std::set<std::string> folded;
        for (const WordSpan& w : WordsOfLine(line))
            folded.insert(FoldedWord(line.substr(w.at, w.bytes)));
        return folded;
    }
};

TEST_F(QuestionMakerTest, WordsAreCountedWithoutTheirMarksAndCase) {
    Use({"\"Sea,\" said the sea-bird; the SEA (sea) 1999.", "the end"});
    // The ten words are Sea, said, the, sea-bird, the, SEA, sea, 1999, the and end. The hyphen
    // keeps sea-bird one word, so "sea" counts 3 and not 4.
    EXPECT_EQ(CountOfWord(words, "sea"), 3);
    EXPECT_EQ(CountOfWord(words, "sea-bird"), 1);
    EXPECT_EQ(CountOfWord(words, "the"), 3);
    EXPECT_EQ(CountOfWord(words, "1999"), 1);
    EXPECT_EQ(words.total, 10);
    EXPECT_TRUE(words.spaced);
}

// Over many seeds, every question of both kinds keeps its rules.
TEST_F(QuestionMakerTest, EveryQuestionKeepsTheRulesOfItsKind) {
    UseQuiz(60);
    const int first = 5, last = 27;
    int missing = 0, appeared = 0, foils = 0;
    for (std::uint64_t seed = 0; seed < 300; seed++) {
        Question q = MakeQuestion(text, words, first, last, seed);
        SCOPED_TRACE("seed " + std::to_string(seed) + ": " + q.text);
        ASSERT_NE(q.kind, QuestionKind::kNone);
        if (q.kind == QuestionKind::kMissingWord) {
            missing++;
            ASSERT_GE(q.line, first);
            ASSERT_LE(q.line, last);
            // The answer counts from 1 and indexes choices below; these asserts end the test
            // before a value outside 1 to 4 could read past them.
            ASSERT_GE(q.answer, 1);
            ASSERT_LE(q.answer, 4);
            std::string line = Line(q.line);
            const std::string& answer = q.choices[std::size_t(q.answer - 1)];
            // The blank stands where the word stood, as wide as it.
            std::size_t blank = q.text.find('_');
            ASSERT_NE(blank, std::string::npos);
            // Putting the answer back over the blank must restore the line: with "the ___ rose"
            // and "sea", the blank is at 4, so "the " + "sea" + the rest from byte 7 gives "the
            // sea rose".
            EXPECT_EQ(q.text.substr(0, blank) + answer + q.text.substr(blank + answer.size()),
                      line);
            EXPECT_LE(CountOfWord(words, FoldedWord(answer)), words.rareBound);
            std::set<std::string> inLine = FoldedWordsOf(line), choices;
            for (int c = 1; c <= 4; c++) {
                std::string folded = FoldedWord(q.choices[std::size_t(c - 1)]);
                // The answer goes in before the skip, so a set of 4 below means that all four
                // choices differ even after folding.
                choices.insert(folded);
                if (c == q.answer) continue;
                EXPECT_EQ(inLine.count(folded), 0u) << folded << " stands in the line";
                EXPECT_LE(CountOfWord(words, folded), words.rareBound);
                // Sizes are unsigned, so without the casts 4 - 6 would wrap to a huge number
                // instead of giving -2.
                EXPECT_LE(std::abs(int(folded.size()) - int(answer.size())), 3);
            }
            EXPECT_EQ(choices.size(), 4u);
            EXPECT_EQ(RightKey(q), char('0' + q.answer));
        } else {
            appeared++;
            EXPECT_EQ(q.text, Line(q.line));
            if (q.answer == 1) {
                EXPECT_GE(q.line, first);
                EXPECT_LE(q.line, last);
                EXPECT_EQ(RightKey(q), 'y');
            } else {
                foils++;
                EXPECT_GT(q.line, last) << "a foil comes from the lines not yet read";
                EXPECT_EQ(RightKey(q), 'n');
            }
        }
    }
    // The checks in the loop would also pass if one kind never came up; these bounds rule that
    // out, and fewer foils than recognition questions means that some lines shown were really
    // read.
    EXPECT_GT(missing, 50);
    EXPECT_GT(appeared, 50);
    EXPECT_GT(foils, 20);
    EXPECT_LT(foils, appeared);
}

TEST_F(QuestionMakerTest, TheSameSeedGivesTheSameQuestion) {
    UseQuiz(40);
    std::set<std::string> asked;
    for (std::uint64_t seed = 0; seed < 20; seed++) {
        Question a = MakeQuestion(text, words, 1, 23, seed);
        Question b = MakeQuestion(text, words, 1, 23, seed);
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.line, b.line);
        EXPECT_EQ(a.text, b.text);
        EXPECT_EQ(a.choices, b.choices);
        EXPECT_EQ(a.answer, b.answer);
        // Comparing two calls cannot tell a maker that ignores its seed, so the distinct texts are
        // gathered as well.
        asked.insert(a.text);
    }
    EXPECT_GT(asked.size(), 5u) << "other seeds ask other questions";
}

TEST_F(QuestionMakerTest, TextWithoutBlanksGetsRecognitionOnly) {
    std::vector<std::string> lines;
    for (int k = 1; k <= 30; k++)
        lines.push_back("第" + std::to_string(k) + "章、吾輩は猫である。名前はまだ無い。");
    Use(lines);
    EXPECT_FALSE(words.spaced);
    int foils = 0;
    for (std::uint64_t seed = 0; seed < 100; seed++) {
        Question q = MakeQuestion(text, words, 1, 10, seed);
        ASSERT_EQ(q.kind, QuestionKind::kLineAppeared);
        if (q.answer == 0) {
            foils++;
            EXPECT_GT(q.line, 10);
        } else {
            EXPECT_LE(q.line, 10);
        }
    }
    EXPECT_GT(foils, 20);
}

// Cases where a question cannot be of the kind asked, or of any.
TEST_F(QuestionMakerTest, WhatTheTextLacksDecidesTheKind) {
    struct Case {
        std::vector<std::string> lines;
        int first, last;
        QuestionKind only;
    };
    // In the first case the only line long enough is the fourth, outside the stretch, so it must
    // not be used for a question.
    const Case cases[] = {
        // Lines of under 4 words: nothing to ask.
        {{"One two.", "Three four five.", "six", "more words than four here"},
         1,
         3,
         QuestionKind::kNone},
        // Lines of 4 and 5 words: too short for a missing word.
        {{"alpha beta gamma delta", "epsilon zeta eta theta iota", "kappa lambda mu nu xi"},
         1,
         2,
         QuestionKind::kLineAppeared},
        // The stretch is the last lines: no unread line, so the line shown was read.
        {{"alpha beta gamma delta", "epsilon zeta eta theta iota"},
         1,
         2,
         QuestionKind::kLineAppeared},
    };
    for (const Case& c : cases) {
        Use(c.lines);
        for (std::uint64_t seed = 0; seed < 40; seed++) {
            Question q = MakeQuestion(text, words, c.first, c.last, seed);
            ASSERT_EQ(q.kind, c.only) << c.lines.front() << ", seed " << seed;
            if (q.kind == QuestionKind::kLineAppeared && c.last == text.LineCount) {
                EXPECT_EQ(q.answer, 1);
            }
        }
    }
}

} // namespace
