// The folder where the program keeps what it remembers between runs:
// $XDG_STATE_HOME/kelvarin when XDG_STATE_HOME is absolute, else
// ~/.local/state/kelvarin. Its path is resolved once (the folders on the way,
// and the state folder itself, may be symbolic links, as dotfile managers
// make them), and the folder so found is opened and checked through its open
// descriptor: it must be a folder of the user's own. What is missing is made
// in the resolved folder above it, with mode 0700, so that nothing is made
// through a path that is not then used.
#pragma once

#include <string>

// The folder's path; "" when neither XDG_STATE_HOME nor a home folder is known.
std::string StateFolderPath();

// What opening the folder found.
enum class StateFolderFound {
    kUsable,  // open, and safe to keep files in
    kMissing, // not there, and not to be made
    kRefused, // not usable; the reason tells why
};

// The open state folder: its descriptor (O_DIRECTORY, the folder that was
// checked) and its resolved path, free of symbolic links, that names it.
struct StateFolder {
    int fd = -1;
    std::string path;
};

// Resolves `folder` once and opens what it names, making it first with
// mode 0700 (and the folders above it that are missing) when `create`.
// kUsable with `opened` set (closed with CloseStateFolder); kRefused with
// `reason` ("no home folder to keep the reading log in", "... belongs to
// another user", "cannot make ...: Permission denied", one line without its
// end).
StateFolderFound OpenStateFolder(const std::string& folder, bool create, StateFolder& opened,
                                 std::string& reason);
void CloseStateFolder(StateFolder& opened);
