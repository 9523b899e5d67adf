// The manual page names the version that --version tells, so that a new
// version cannot leave the page behind.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/usage.h"

namespace {

TEST(ManualPage, HeadingNamesTheProgramsVersion) {
    std::ifstream in(std::string(KELVARIN_SOURCE_DIR) + "/kelvarin.1");
    std::string heading;
    for (std::string line; std::getline(in, line);)
        if (line.rfind(".TH ", 0) == 0) heading = line;
    ASSERT_FALSE(heading.empty()) << "kelvarin.1 has no .TH line";
    std::string text = VersionText();
    std::string_view version(text.data(), text.find('\n')); // its first line
    std::string quoted(1, '"');
    quoted.append(version).push_back('"');
    EXPECT_NE(heading.find(quoted), std::string::npos) << heading;
}

} // namespace
