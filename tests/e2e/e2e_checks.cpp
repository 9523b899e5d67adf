#include "tests/e2e/e2e_checks.h"

#include <gtest/gtest.h>

#include <optional>

std::string Blanks(int n) {
    return std::string(std::size_t(n), ' ');
}

void WaitForPrompt(TmuxSession& session) {
    ASSERT_TRUE(session.WaitForText(10, 10, "Path and Name of text file to display :"))
        << session.Row(10);
    ASSERT_TRUE(session.WaitFor([&] { return session.Cursor() == PaneCursor{10, 12}; }));
}

void ExpectEndsWith(TmuxSession& session, int exitCode) {
    std::optional<int> code = session.WaitForExit();
    ASSERT_TRUE(code.has_value()) << "still running";
    EXPECT_EQ(*code, exitCode);
    EXPECT_FALSE(session.ModesBefore().empty());
    EXPECT_EQ(session.ModesAfter(), session.ModesBefore());
}
