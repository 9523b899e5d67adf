// --help and --version from the real binary with no terminal at all: they are
// answered on the standard output without opening /dev/tty.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/e2e_checks.h"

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

} // namespace
