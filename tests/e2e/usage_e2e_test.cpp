// --help and --version from the real binary with no terminal at all: they are
// answered on the standard output without opening /dev/tty.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/e2e_checks.h"
#include "tests/e2e/tmux_session.h"

namespace {

TEST(UsageE2e, HelpAndVersionNeedNoTerminal) {
    DetachedRun help = RunWithoutTerminal({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.standardOutput.rfind("Usage: kelvarin [Q] [NO] [OPTION]... [FILE]\n", 0), 0u)
        << help.standardOutput;

    DetachedRun version = RunWithoutTerminal({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.standardOutput.rfind("kelvarin ", 0), 0u) << version.standardOutput;
    EXPECT_EQ(version.standardOutput.find('\n'), version.standardOutput.size() - 1)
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
