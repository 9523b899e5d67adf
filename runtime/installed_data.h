// Where an installed copy keeps its data: <prefix>/share/kelvarin/ beside
// <prefix>/bin/kelvarin, found from the program's own location, so that a
// copy installed under any prefix, and moved as a whole, still finds it.
#pragma once

#include <string>

// The data folder of the running program, with a final '/', as the system
// spells it; empty when the program's own location cannot be read.
std::string InstalledDataFolder();
