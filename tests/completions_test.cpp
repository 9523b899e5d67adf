// The shells' completions as the build made them, run in each shell: bash's
// completion function with bash-completion loaded, fish's `complete -C`, and
// zsh's compinit in a tmux pane, where Tab is typed. Options, their values,
// file names, and the books of a real reading log told by the program itself
// (--complete-books). A shell that is absent is skipped, saying so.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "log/reading_log.h"
#include "tests/scenario.h"

namespace {

// A folder with a reading log of two books (one name with a blank) in
// state/kelvarin and a text file, story.txt.
std::string FolderWithALog() {
    std::string folder = MakeTemporaryDirectory();
    ReadingLog log;
    std::string warning;
    EXPECT_EQ(OpenReadingLog(log, folder + "/state/kelvarin", true, warning), LogOpening::kOpened);
    int n = 0;
    for (const char* path : {"/books/one.txt", "/books/two words.txt"}) {
        BookIdentity book;
        book.file.path = path;
        book.file.size = 100 + n;
        book.fingerprint = "00000000000000a" + std::to_string(n);
        Sitting sitting;
        sitting.startedMs = 1000 + n++;
        EXPECT_TRUE(RecordSitting(log, book, sitting, -1, warning)) << warning;
    }
    CloseReadingLog(log);
    std::ofstream(folder + "/story.txt") << "A line.\n";
    return folder;
}

// The environment in which the shells find the program and its log.
std::string Environment(const std::string& folder) {
    std::string binary = KELVARIN_BINARY;
    return "cd '" + folder + "' && XDG_STATE_HOME='" + folder + "/state' PATH='" +
           binary.substr(0, binary.rfind('/')) + ":/usr/bin:/bin' ";
}

std::string Output(const std::string& command) {
    std::FILE* run = popen(command.c_str(), "r");
    std::string text;
    for (int c; run != nullptr && (c = std::fgetc(run)) != EOF;) text += char(c);
    if (run != nullptr) pclose(run);
    return text;
}

bool Present(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// What each line completes to, one line of candidates (in the shell's order,
// each in <>) a case.
struct Case {
    std::string line;
    std::string candidates;
};
const Case kCases[] = {
    {"kelvarin --exp", "<--export>"},
    {"kelvarin --ch", "<--chapter><--check>"},
    {"kelvarin --export ", "<csv><json>"},
    {"kelvarin --history ", "</books/one.txt></books/two words.txt>"},
    {"kelvarin --history /books/t", "</books/two words.txt>"},
    {"kelvarin --rate 3 sto", "<story.txt>"},
    {"kelvarin --chapter ", ""},
};

TEST(Completions, BashCompletesOptionsValuesFilesAndBooks) {
    std::string loader = "/usr/share/bash-completion/bash_completion";
    if (!Present("bash") || access(loader.c_str(), R_OK) != 0)
        GTEST_SKIP() << "bash or bash-completion is not installed";
    std::string folder = FolderWithALog();
    std::string script = "source " + loader + "\nsource '" + KELVARIN_COMPLETIONS +
                         "/kelvarin'\n"
                         "complete_line() {\n"
                         "  read -r -a COMP_WORDS <<< \"$1\"\n"
                         "  [[ $1 == *' ' ]] && COMP_WORDS+=('')\n"
                         "  COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 )); COMP_LINE=$1; "
                         "COMP_POINT=${#1}; COMPREPLY=()\n"
                         "  _kelvarin kelvarin \"${COMP_WORDS[-1]}\" \"${COMP_WORDS[-2]}\"\n"
                         "  printf '<%s>' \"${COMPREPLY[@]}\" | sed 's/<>//'; echo\n"
                         "}\n";
    // The book with a blank is one word: a line of its own in the script.
    for (const Case& c : kCases) script += "complete_line '" + c.line + "'\n";
    std::ofstream(folder + "/complete.bash") << script;
    std::string said = Output(Environment(folder) + "bash --norc --noprofile complete.bash 2>&1");
    std::string expected;
    for (const Case& c : kCases) expected += c.candidates + "\n";
    EXPECT_EQ(said, expected);
}

TEST(Completions, FishCompletesOptionsValuesFilesAndBooks) {
    if (!Present("fish")) GTEST_SKIP() << "fish is not installed";
    std::string folder = FolderWithALog();
    std::string script = "source '" + std::string(KELVARIN_COMPLETIONS) + "/kelvarin.fish'\n";
    for (const Case& c : kCases)
        script += "for w in (complete -C '" + c.line +
                  "'); printf '<%s>' (string split -f1 \\t -- $w); end; echo\n";
    std::ofstream(folder + "/complete.fish") << script;
    std::string said = Output(Environment(folder) + "fish --no-config complete.fish 2>&1");
    std::string expected;
    for (const Case& c : kCases) expected += c.candidates + "\n";
    EXPECT_EQ(said, expected);
}

// zsh completes only in its line editor: an interactive zsh in a tmux pane,
// with compinit and the completions' folder in fpath, gets the lines and a
// Tab each; the line as completed (or the list below it) is read back.
TEST(Completions, ZshCompletesOptionsValuesFilesAndBooks) {
    if (!Present("zsh") || !Present("tmux")) GTEST_SKIP() << "zsh or tmux is not installed";
    std::string folder = FolderWithALog();
    std::ofstream(folder + "/.zshrc") << "fpath=('" << KELVARIN_COMPLETIONS
                                      << "' $fpath)\nautoload -U compinit && compinit -u -D\n"
                                         "PS1='> '\n";
    std::string tmux = "tmux -L kelvarin-zsh-" + std::to_string(getpid()) + " ";
    std::system((tmux + "new-session -d -x 100 -y 20 \"" + Environment(folder) + "ZDOTDIR='" +
                 folder + "' zsh -i\"")
                    .c_str());
    auto pane = [&] { return Output(tmux + "capture-pane -p"); };
    // What the pane shows once it holds `text` (a row without its trailing
    // blanks), waiting for it as long as it takes.
    auto waitFor = [&](const std::string& text) {
        for (int i = 0; i < 600 && pane().find(text) == std::string::npos; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return pane();
    };
    waitFor(">");
    const std::pair<std::string, std::string> typed[] = {
        {"kelvarin --exp", "> kelvarin --export"},
        {"kelvarin --export ", "json"},
        {"kelvarin --history /books/t", "> kelvarin --history /books/two\\ words.txt"},
        {"kelvarin --rate 3 sto", "> kelvarin --rate 3 story.txt"},
    };
    for (const auto& [line, shown] : typed) {
        std::system((tmux + "send-keys C-u '" + line + "' Tab").c_str());
        std::string seen = waitFor(shown);
        EXPECT_NE(seen.find(shown), std::string::npos) << line << ":\n" << seen;
        std::system((tmux + "send-keys C-u C-l").c_str());
    }
    std::system((tmux + "kill-server").c_str());
}

} // namespace
