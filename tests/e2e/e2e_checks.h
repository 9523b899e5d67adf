// Checks that many end-to-end tests share: the file-name prompt reached, and
// the run ended with an exit code and the terminal's modes as they were.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/tmux_session.h"

std::string Blanks(int n);

// Waits for the file-name prompt with the cursor at (10, 12), where the path is
// typed; a fatal failure when it does not come.
void WaitForPrompt(TmuxSession& session);

// From the file-name prompt: types `path` and Enter, answers the rate prompt
// with `rate`, and waits for the start screen, leaving its key to the caller.
// False, with the screen row that did not come, when a wait fails.
testing::AssertionResult OpenAtRate(TmuxSession& session, const std::string& path,
                                    const std::string& rate);

// Waits for the program's end and checks its exit code and that `stty -g`
// reads the same as before it started.
void ExpectEndsWith(TmuxSession& session, int exitCode);

// The pane of 25 rows after a run that ended on `screen` (its 25 rows) with
// `report` and a line end on the standard error below it: the cursor went to
// the line below the screen, so the screen scrolled up a row, then one more
// for each row the report takes (80 columns each) and its line end.
std::vector<std::string> WithReportBelow(const std::vector<std::string>& screen,
                                         const std::string& report);

// Runs kelvarin with `words` in a session of its own, with no controlling
// terminal and the standard input at /dev/null, and collects what it wrote.
struct DetachedRun {
    int exitCode = -1; // -1 when it had not ended within the e2e timeout
    std::string standardOutput;
    std::string standardError;
};
DetachedRun RunWithoutTerminal(const std::vector<std::string>& words);

// Commands for SessionSetup::beforeStart that start, in place of the program
// in the build folder, a copy of it made in the session's folder: a copy
// that, like any outside its build folder, finds no guide in the source tree.
std::string StartCopyOutsideTheBuild();
