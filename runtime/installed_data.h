// Where the program finds its data beyond the current folder. An installed
// copy keeps it in <prefix>/share/kelvarin/ beside <prefix>/bin/kelvarin,
// found from the program's own location, so that a copy installed under any
// prefix, and moved as a whole, still finds it. The copy in the build folder
// finds it in the source tree it was built from.
#pragma once

#include <string>

// The data folder of the running program, with a final '/', as the system
// spells it; empty when the program's own location cannot be read.
std::string InstalledDataFolder();

// The source tree the program was built from, with a final '/', when the
// running program is the copy in the folder it was built in; else empty.
std::string BuildSourceFolder();

// The sample text, "samples/reading.txt", looked for as the guide is: in the
// current directory, then in the data folder, then in the source tree of the
// program in its build folder. The name as it stands (found nowhere, it then
// fails to open with the reason) when none has it.
std::string SampleTextPath();
