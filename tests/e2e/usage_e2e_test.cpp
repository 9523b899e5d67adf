// --help and --version from the real binary with no terminal at all: they are
// answered on the standard output without opening /dev/tty.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/e2e/e2e_checks.h"
#include "tests/e2e/tmux_session.h"

namespace {

TEST(UsageE2e, HelpAndVersionNeedNoTerminal) {
    DetachedRun help = RunWithoutTerminal({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.standardOutput.rfind("Usage: kelvarin [Q] [NO] [OPTION]... [FILE]\n", 0), 0u)
        << help.standardOutput;

    // The program's line, then one for each library it links or can load
    // here (libarchive and libxml2 are installed with the build's headers).
    DetachedRun version = RunWithoutTerminal({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(std::regex_match(version.standardOutput, std::regex("kelvarin [0-9.]+\n"
                                                                    "SQLite [0-9.]+\n"
                                                                    "utf8proc [0-9.]+\n"
                                                                    "libarchive [0-9.]+\n"
                                                                    "libxml2 [0-9.]+\n")))
        << version.standardOutput;
}

// An answer that cannot be written is a failure, said on the standard error.
TEST(UsageE2e, AnAnswerThatCannotBeWrittenSaysSoAndExits1) {
    struct Case {
        const char* redirection;
        const char* reason;
    } cases[] = {{"> /dev/full", "No space left on device"}, {">&-", "Bad file descriptor"}};
    for (const Case& c : cases) {
        for (const char* word : {"--help", "--version"}) {
            SCOPED_TRACE(std::string(word) + " " + c.redirection);
            int status = -1;
            std::string errors =
                RunCommand({"sh", "-c", std::string("exec \"$0\" ") + word + " " + c.redirection,
                            KELVARIN_BINARY},
                           &status);
            EXPECT_EQ(status, 1);
            EXPECT_EQ(errors, std::string("kelvarin: standard output: ") + c.reason + "\n");
        }
    }
}

} // namespace
