// `make install` and `make uninstall` into temporary folders, with and
// without DESTDIR: an uninstall removes what the matching install wrote under
// $DESTDIR$PREFIX and the folders it created, and nothing outside.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/tmux_session.h"

namespace {

namespace fs = std::filesystem;

// Every file and folder under `root`, relative to it.
std::set<std::string> Tree(const std::string& root) {
    std::set<std::string> names;
    if (!fs::exists(root)) return names;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        names.insert(fs::relative(entry.path(), root).string());
    return names;
}

int Make(const std::vector<std::string>& words, std::string& output) {
    std::vector<std::string> argv = {"make", "-s", "-C", KELVARIN_SOURCE_DIR,
                                     "BUILD=" + fs::path(KELVARIN_BINARY).parent_path().string()};
    argv.insert(argv.end(), words.begin(), words.end());
    int status = -1;
    output = RunCommand(argv, &status);
    return status;
}

TEST(InstallE2e, UninstallRemovesWhatTheMatchingInstallWroteAndNothingElse) {
    std::string base = testing::TempDir() + "/kelvarin-install-" + std::to_string(getpid());
    fs::remove_all(base);
    std::string prefix = base + "/p";
    std::string destdir = base + "/dd";
    // A folder that was there before the install, with a file of its own.
    fs::create_directories(prefix + "/share/man/man1");
    std::ofstream(prefix + "/share/man/man1/other.1") << "other\n";
    std::set<std::string> before = Tree(prefix);

    std::string output;
    ASSERT_EQ(Make({"install", "PREFIX=" + prefix}, output), 0) << output;
    std::set<std::string> installed = Tree(prefix);
    EXPECT_TRUE(installed.count("bin/kelvarin"));
    EXPECT_TRUE(installed.count("share/man/man1/kelvarin.1"));
    ASSERT_EQ(Make({"install", "DESTDIR=" + destdir, "PREFIX=" + prefix}, output), 0) << output;
    std::string staged = destdir + prefix;
    EXPECT_EQ(Tree(prefix), installed);
    EXPECT_TRUE(fs::exists(staged + "/bin/kelvarin"));

    // The staged copy goes, folders and all; the real one stays whole.
    ASSERT_EQ(Make({"uninstall", "DESTDIR=" + destdir, "PREFIX=" + prefix}, output), 0) << output;
    EXPECT_EQ(Tree(prefix), installed) << output;
    EXPECT_EQ(Tree(staged), std::set<std::string>{}) << output;

    // A list that names a file outside the prefix removes nothing at all.
    std::ofstream(base + "/outside") << "keep\n";
    std::string list = prefix + "/share/kelvarin/installed-files";
    std::string listed;
    {
        std::ifstream in(list);
        listed.assign(std::istreambuf_iterator<char>(in), {});
    }
    for (const std::string& name :
         {std::string("../outside"), base + "/outside", std::string("bin/../../outside")}) {
        std::ofstream(list, std::ios::trunc) << listed << name << "\n";
        EXPECT_NE(Make({"uninstall", "PREFIX=" + prefix}, output), 0) << name;
        EXPECT_TRUE(fs::exists(base + "/outside")) << name;
        EXPECT_TRUE(fs::exists(prefix + "/bin/kelvarin")) << name;
    }
    std::ofstream(list, std::ios::trunc) << listed;

    // The real one goes too, and only the folders that its install created.
    ASSERT_EQ(Make({"uninstall", "PREFIX=" + prefix}, output), 0) << output;
    EXPECT_EQ(Tree(prefix), before) << output;
    fs::remove_all(base);
}

} // namespace
