// The folder where the program keeps what it remembers between runs:
// $XDG_STATE_HOME/kelvarin when XDG_STATE_HOME is absolute, else
// ~/.local/state/kelvarin. It is made with mode 0700 (the folders above it
// too, when they are missing), and a folder that is a symbolic link, not a
// folder, or not the user's own is refused, so that nothing kept there can be
// led out of it.
#pragma once

#include <string>

// The folder's path; "" when neither XDG_STATE_HOME nor a home folder is known.
std::string StateFolderPath();

// Makes sure `folder` is there and safe to keep files in, making it (and the
// folders above it that are missing) with mode 0700. Gives "" or the reason it
// is not ("no home folder to keep the reading log in", "... is a symbolic
// link", ...), one line without its end.
std::string PrepareStateFolder(const std::string& folder);

// What a look at the folder found.
enum class StateFolderFound {
    kUsable,  // there and safe to keep files in
    kMissing, // not there
    kRefused, // not usable; the reason tells why
};

// Looks at `folder` as PrepareStateFolder checks it, without making anything.
// With kRefused, `reason` tells why (one line without its end).
StateFolderFound CheckStateFolder(const std::string& folder, std::string& reason);
