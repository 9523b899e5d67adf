// The command line's options: what each fills in, and the faults, told on the
// standard error with exit code 2 before the terminal is touched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"
#include "tests/scenario.h"
#include "tests/standard_output_capture.h"

namespace {

// Shared by all the tests here and filled anew by each Read. A value left from an earlier command
// line would show up as a failure, since the tables put rows without an option after rows that set
// it.
ProgramOptions Options;

// Runs the parser on `words` as if they followed the program's name, and hands back its verdict.
// What it writes to the standard error is captured either way, and given to the caller only when
// `errors` is not null. The pointers in `argv` borrow from `words`, which lives through the call.
CommandLineVerdict Read(const std::vector<std::string>& words, std::string* errors = nullptr) {
    std::vector<const char*> argv{"kelvarin"};
    for (const std::string& w : words) argv.push_back(w.c_str());
    // A real argv ends with a null pointer that its count leaves out, so the call below passes the
    // size less one.
    argv.push_back(nullptr);
    CommandLineVerdict verdict = CommandLineVerdict::Run;
    std::string written = CaptureOutput(
        2, [&] { verdict = ReadCommandLine(int(argv.size()) - 1, argv.data(), Options); });
    if (errors != nullptr) *errors = written;
    return verdict;
}

// Each row is a command line that must be accepted, in the spellings an option can take: value
// apart, after an equals sign or joined to the letter, letters run together as in -wr 500, and
// abbreviations. After a bare -- even -w is a file name.
TEST(Options, TheTableFillsTheRecord) {
    struct Case {
        std::vector<std::string> words;
        std::string file; // "" when none
        // 0 means that the option was not given. It cannot be mistaken for a value, because rates
        // start at 100 and lines at 1.
        int rate, from;
        bool wrap, resume;
    } cases[] = {
        {{}, "", 0, 0, false, false},
        {{"Q", "NO"}, "", 0, 0, false, false},
        {{"q", "book.txt"}, "book.txt", 0, 0, false, false},
        {{"book.txt", "q"}, "book.txt", 0, 0, false, false}, // Q as word 2
        {{"-r", "300", "b"}, "b", 300, 0, false, false},
        {{"--rate", "100", "b"}, "b", 100, 0, false, false},
        {{"--rate=2000", "b"}, "b", 2000, 0, false, false},
        {{"-r2000", "-f", "7", "b"}, "b", 2000, 7, false, false},
        {{"b", "--from", "2000"}, "b", 0, 2000, false, false}, // options after FILE
        {{"--from=1", "-w", "-"}, "-", 0, 1, true, false},
        {{"--wrap", "--resume", "b"}, "b", 0, 0, true, true},
        {{"-wr", "500", "b"}, "b", 500, 0, true, false},
        {{"--ra", "300", "b"}, "b", 300, 0, false, false}, // an unambiguous abbreviation
        {{"--", "-w"}, "-w", 0, 0, false, false},
        {{"my book.txt"}, "my book.txt", 0, 0, false, false},
        // Only the first two words are looked at for Q and NO, as always.
        {{"-r", "300", "q"}, "q", 300, 0, false, false},
        {{"quick"}, "quick", 0, 0, false, false},
    };
    // The same whatever POSIXLY_CORRECT says: options may follow FILE.
    for (bool posix : {false, true})
        for (const Case& c : cases) {
            // With this variable set, getopt by its usual rule stops at the first word that is no
            // option. The row with --from after b would then fail, as --from would be read as
            // another FILE.
            if (posix) setenv("POSIXLY_CORRECT", "1", 1);
            std::string errors;
            std::string name =
                (posix ? "POSIXLY_CORRECT " : "") + (c.words.empty() ? "(none)" : c.words[0]);
            // Stops at a refused row, because the record's fields say nothing useful about a
            // command line that was not accepted.
            ASSERT_EQ(Read(c.words, &errors), CommandLineVerdict::Run) << name << errors;
            EXPECT_EQ(Options.fileGiven, !c.file.empty()) << name;
            EXPECT_EQ(Options.file, c.file) << name;
            EXPECT_EQ(Options.rate, c.rate) << name;
            EXPECT_EQ(Options.fromLine, c.from) << name;
            EXPECT_EQ(Options.wrap, c.wrap) << name;
            EXPECT_EQ(Options.resume, c.resume) << name;
            EXPECT_EQ(errors, "") << name;
            unsetenv("POSIXLY_CORRECT");
        }
}

// Each switch must set its own field and leave the other alone, whether spelt in full, abbreviated
// or joined as -kp. The last row also checks that options after q and no do not disturb what those
// words set.
TEST(Options, TheSteeringKeysAndTheProgressAreAskedForApart) {
    struct Case {
        std::vector<std::string> words;
        bool keys, progress;
    } cases[] = {
        {{"b"}, false, false},
        {{"--keys", "b"}, true, false},
        {{"b", "-p"}, false, true},
        {{"-kp", "b"}, true, true},
        {{"--key", "--pro"}, true, true}, // unambiguous abbreviations
        {{"q", "no", "-k"}, true, false},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Read(c.words), CommandLineVerdict::Run) << c.words[0];
        EXPECT_EQ(Options.steeringKeys, c.keys) << c.words[0];
        EXPECT_EQ(Options.progress, c.progress) << c.words[0];
        // Only the last row starts with q, so this expects a constant pace there and the opposite
        // in all the others.
        EXPECT_EQ(Options.constantPace, c.words[0] == "q") << c.words[0];
    }
}

TEST(Options, FaultsAreToldOnTheStandardError) {
    const std::string rate = "kelvarin: the rate must be a whole number from 100 to 2000\n";
    // The upper limit is 1999 below the largest signed 32-bit number: 2147481648 + 1999 =
    // 2147483647. A start at 2147483647 itself is a valid number, yet is refused.
    const std::string from =
        "kelvarin: the line to start from must be a whole number from 1 to 2147481648\n";
    // The messages are compared word for word, so a changed text has to be changed here too. They
    // name an option without its value (--bogus=3 is told as --bogus), a short option that lacks
    // its value by its long name, and only the faulty letter of a group, as the x of -wx.
    struct Case {
        std::vector<std::string> words;
        std::string message;
    } cases[] = {
        {{"--bogus"}, "kelvarin: unknown option '--bogus'\n"},
        {{"q", "--bogus=3", "b"}, "kelvarin: unknown option '--bogus'\n"},
        {{"-x"}, "kelvarin: unknown option '-x'\n"},
        {{"-wx"}, "kelvarin: unknown option '-x'\n"},
        {{"--HELP"}, "kelvarin: unknown option '--HELP'\n"},
        {{"--r", "300"}, "kelvarin: option '--r' is ambiguous (--rate, --resume)\n"},
        {{"--wrap=yes"}, "kelvarin: option '--wrap' takes no value\n"},
        {{"--keys=on"}, "kelvarin: option '--keys' takes no value\n"},
        {{"--rate"}, "kelvarin: option '--rate' needs a value\n"},
        {{"-r"}, "kelvarin: option '--rate' needs a value\n"},
        {{"--rate="}, rate},
        {{"--rate", "99"}, rate},
        {{"--rate", "2001"}, rate},
        {{"-r", "3OO"}, rate},
        {{"-r", "-300"}, rate},
        {{"-r", "99999999999999999999"}, rate},
        {{"--from"}, "kelvarin: option '--from' needs a value\n"},
        {{"--from", "2147483647", "b"}, from}, // its last line would not fit 32 bits
        {{"--from", "0"}, from},
        {{"-f", "x"}, from},
        {{"a.txt", "b.txt"}, "kelvarin: only one FILE can be paced, not 'a.txt' and 'b.txt'\n"},
        {{"-r", "300", "q", "book.txt"},
         "kelvarin: the words Q and NO go first, before any option or FILE ('q' was taken for a "
         "FILE)\n"},
        {{""}, "kelvarin: an empty FILE names no file\n"},
        {{"--resume", "--from", "3", "b"}, "kelvarin: --from and --resume do not go together\n"},
        {{"--resume", "-"}, "kelvarin: --resume needs a FILE by name, not the standard input\n"},
        {{"--export", "xml"}, "kelvarin: the export format must be csv or json\n"},
        {{"--export=CSV"}, "kelvarin: the export format must be csv or json\n"},
        {{"--export"}, "kelvarin: option '--export' needs a value\n"},
        {{"--merge="}, "kelvarin: --merge needs the path of another reading log\n"},
        {{"--chapter", "2", "--from", "3", "b"},
         "kelvarin: --chapter and --from do not go together\n"},
        {{"--resume", "--chapter", "2", "b"},
         "kelvarin: --chapter and --resume do not go together\n"},
        {{"--chapter", " ", "b"},
         "kelvarin: --chapter needs a chapter's number or its title's words\n"},
        {{"--toc"}, "kelvarin: --toc needs a FILE by name\n"},
        {{"--toc", "-"}, "kelvarin: --toc needs a FILE by name\n"},
    };
    // The closing hint is the same for every fault, so it is added here and the table holds just
    // the first line.
    for (const Case& c : cases) {
        std::string errors;
        EXPECT_EQ(Read(c.words, &errors), CommandLineVerdict::Refused) << c.words[0];
        EXPECT_EQ(errors, c.message + "Try 'kelvarin --help'.\n") << c.words[0];
    }
}

// KELVARIN's options come before the command line's, which win; the
// variable holds options only, and its faults say so.
TEST(Options, TheKelvarinVariableGoesFirstAndTheCommandLineWins) {
    // --from and --resume are both ways to choose the start, and one on the command line replaces
    // the other from the variable. The same two on one command line are refused, as the faults
    // above show. Likewise --resume from the variable gives way quietly when the file is the
    // standard input.
    struct Case {
        const char* variable;
        std::vector<std::string> words;
        int rate, from;
        bool wrap, resume;
    } cases[] = {
        {"--wrap -r 300", {"b"}, 300, 0, true, false},
        {"--wrap -r 300", {"-r", "400", "b"}, 400, 0, true, false},
        {"--resume", {"--from", "3", "b"}, 0, 3, false, false},
        {"--from 3", {"--resume", "b"}, 0, 0, false, true},
        {"--resume", {"-"}, 0, 0, false, false},
        {"'--rate=250'", {"q", "no", "b"}, 250, 0, false, false},
    };
    for (const Case& c : cases) {
        // The last argument lets each row overwrite the value that the row before it set.
        setenv("KELVARIN", c.variable, 1);
        std::string errors;
        ASSERT_EQ(Read(c.words, &errors), CommandLineVerdict::Run) << c.variable << errors;
        EXPECT_EQ(Options.rate, c.rate) << c.variable;
        EXPECT_EQ(Options.fromLine, c.from) << c.variable;
        EXPECT_EQ(Options.wrap, c.wrap) << c.variable;
        EXPECT_EQ(Options.resume, c.resume) << c.variable;
    }
    // The command line is a plain b in each of these, so the fault can come only from the
    // variable. A value wrong in itself gets the usual message with "in KELVARIN:" put before it;
    // a word that is no option, even q, is refused, and so is an open quote.
    struct Fault {
        const char* variable;
        std::string message;
    } faults[] = {
        {"--wrap book.txt", "kelvarin: KELVARIN may hold only options, not 'book.txt'\n"},
        {"q", "kelvarin: KELVARIN may hold only options, not 'q'\n"},
        {"--bogus", "kelvarin: in KELVARIN: unknown option '--bogus'\n"},
        {"-r 9", "kelvarin: in KELVARIN: the rate must be a whole number from 100 to 2000\n"},
        {"--wrap 'open", "kelvarin: KELVARIN has a quote that is not closed\n"},
    };
    for (const Fault& f : faults) {
        setenv("KELVARIN", f.variable, 1);
        std::string errors;
        EXPECT_EQ(Read({"b"}, &errors), CommandLineVerdict::Refused) << f.variable;
        EXPECT_EQ(errors, f.message + "Try 'kelvarin --help'.\n") << f.variable;
    }
    // The environment belongs to the whole process, so a value left here would reach every later
    // test that reads a command line.
    unsetenv("KELVARIN");
}

// The options that print and exit are the command line's alone: in KELVARIN
// they are passed over and the variable's other options still apply.
TEST(Options, OptionsThatPrintAndExitAreTakenFromTheCommandLineOnly) {
    // The row with -wh shows that passing over goes letter by letter: h is dropped while w still
    // applies. In the last row --history stands on the command line and counts, but as a field of
    // its own: `ask` stays at kRun and the file is kept.
    struct Case {
        const char* variable;
        std::vector<std::string> words;
        bool history, wrap;
        ProgramOptions::Ask ask;
    } cases[] = {
        {"--history", {"q", "--rate", "2000", "book.txt"}, false, false, ProgramOptions::kRun},
        {"--wrap --history -h --version", {"book.txt"}, false, true, ProgramOptions::kRun},
        {"-wh", {"book.txt"}, false, true, ProgramOptions::kRun},
        {"--wrap", {"--history", "book.txt"}, true, true, ProgramOptions::kRun},
    };
    for (const Case& c : cases) {
        setenv("KELVARIN", c.variable, 1);
        std::string errors;
        ASSERT_EQ(Read(c.words, &errors), CommandLineVerdict::Run) << c.variable << errors;
        EXPECT_EQ(Options.history, c.history) << c.variable;
        EXPECT_EQ(Options.wrap, c.wrap) << c.variable;
        EXPECT_EQ(Options.ask, c.ask) << c.variable;
        EXPECT_EQ(Options.file, "book.txt") << c.variable;
    }
    // Options waiting in the variable do not keep --version from being answered. Its verdict is
    // Answered, unlike that of --history, which is Run.
    setenv("KELVARIN", "--wrap", 1);
    EXPECT_EQ(Read({"--version"}), CommandLineVerdict::Answered);
    EXPECT_EQ(Options.ask, ProgramOptions::kVersion);
    unsetenv("KELVARIN");
}

// This goes through the whole program, where the tests above call only the parser. The q is valid,
// so --bogus alone stops the run, and the message must come out while the device is still unopened
// and the standard output empty.
TEST(Options, AFaultEndsTheRunWithExitCode2AndTheDeviceUntouched) {
    ScenarioResult r = RunScenario({.words = {"q", "--bogus"}});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_FALSE(r.recording.opened);
    EXPECT_EQ(r.standardOutput, "");
    EXPECT_EQ(r.standardError, "kelvarin: unknown option '--bogus'\nTry 'kelvarin --help'.\n");
}

TEST(Options, KelvarinStateOffTurnsTheRecordingOff) {
    setenv("KELVARIN_STATE", "off", 1);
    Read({"b"});
    EXPECT_FALSE(Options.rememberPositions);
    // The second reading must remember positions again, which shows that "off" was not carried
    // over in the shared record. The third turns it off once more by the option, with the variable
    // gone.
    unsetenv("KELVARIN_STATE");
    Read({"b"});
    EXPECT_TRUE(Options.rememberPositions);
    Read({"--no-state", "b"});
    EXPECT_FALSE(Options.rememberPositions);
}

// --toc is the command line's alone; --chapter is a start like --from, and
// the command line's start wins over the variable's.
TEST(Options, ChapterAndTocWithTheKelvarinVariable) {
    // The chapter is kept as the text that was typed, so "3" and "the end" are stored alike at
    // this stage. Of the three ways to start, the one on the command line clears the one from the
    // variable: with --from 9 there and --chapter 3 here, `fromLine` must be back at 0.
    struct Case {
        const char* variable;
        std::vector<std::string> words;
        bool toc;
        std::string chapter;
        int from;
        bool resume;
    } cases[] = {
        {"--toc", {"b"}, false, "", 0, false},
        {"", {"--toc", "b"}, true, "", 0, false},
        {"--resume", {"--chapter", "the end", "b"}, false, "the end", 0, false},
        {"--from 9", {"--chapter", "3", "b"}, false, "3", 0, false},
        {"--chapter 3", {"--from", "9", "b"}, false, "", 9, false},
        {"--chapter 3", {"--resume", "b"}, false, "", 0, true},
    };
    for (const Case& c : cases) {
        // One row sets the variable to an empty text, which has to act as if it held no options
        // and must not be taken for an empty file name.
        setenv("KELVARIN", c.variable, 1);
        std::string errors;
        ASSERT_EQ(Read(c.words, &errors), CommandLineVerdict::Run) << c.variable << errors;
        EXPECT_EQ(Options.toc, c.toc) << c.variable;
        EXPECT_EQ(Options.chapter, c.chapter) << c.variable;
        EXPECT_EQ(Options.fromLine, c.from) << c.variable;
        EXPECT_EQ(Options.resume, c.resume) << c.variable;
    }
    unsetenv("KELVARIN");
}

} // namespace
