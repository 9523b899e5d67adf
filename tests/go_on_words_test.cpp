// The go-on command's program and path: "kelvarin" only when that name on
// PATH is this very program, and a path typed with backslashes in the form
// that opened it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/go_on_words.h"
#include "tests/scenario.h"
#include "tests/scoped_environment.h"

namespace {

TEST(GoOnWords, TheProgramIsNamedAsItCanBeRunAgain) {
    std::string self = std::filesystem::read_symlink("/proc/self/exe");
    std::string mine = MakeTemporaryDirectory(), other = MakeTemporaryDirectory();
    std::filesystem::create_symlink(self, mine + "/kelvarin");
    WriteFile(other + "/kelvarin", "#!/bin/sh\n");
    std::filesystem::permissions(other + "/kelvarin", std::filesystem::perms::owner_all);
    struct Case {
        std::string path, argv0, name;
    } cases[] = {
        {mine, "kelvarin", "kelvarin"},
        {other + ":" + mine, "./build/kelvarin", "./build/kelvarin"},
        {"/nowhere", "./build/kelvarin", "./build/kelvarin"},
        {"/nowhere", "kelvarin-dev", self},
    };
    ScopedEnvironment path("PATH", "");
    for (const Case& c : cases) {
        path.Set(c.path);
        EXPECT_EQ(GoOnProgramName(c.argv0), c.name) << c.path << " " << c.argv0;
    }
}

TEST(GoOnWords, APathTypedWithBackslashesIsGivenWithSlashes) {
    std::string folder = MakeTemporaryDirectory();
    std::filesystem::create_directories(folder + "/sub");
    WriteFile(folder + "/sub/ff", "text\r\n");
    WriteFile(folder + "/odd\\name", "text\r\n");
    std::string saved = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    EXPECT_EQ(PathToPaste("sub\\ff"), "sub/ff");
    EXPECT_EQ(PathToPaste(folder + "\\sub\\ff"), folder + "/sub/ff");
    EXPECT_EQ(PathToPaste("odd\\name"), "odd\\name"); // a name of its own
    EXPECT_EQ(PathToPaste("no\\such"), "no\\such");
    EXPECT_EQ(PathToPaste("sub/ff"), "sub/ff");
    std::filesystem::current_path(saved);
}

} // namespace
