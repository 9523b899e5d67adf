// The words of the summary's go-on command that depend on the system: the
// program's name as the reader can run it again, and the text's path as it
// can be pasted.
#pragma once

#include <string>

// "kelvarin" when that name on PATH runs this very program (the same file);
// otherwise the program as it was started (`argv0`), or its absolute path when
// it was found on PATH under another name's file.
std::string GoOnProgramName(const std::string& argv0);

// `name` as it can be given to the program again: a path that was opened with
// each backslash read as '/' (the name itself names nothing, that form does)
// is given in that form; any other name as it stands.
std::string PathToPaste(const std::string& name);
