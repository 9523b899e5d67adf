#include "log/state_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

std::string StateFolderPath() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') return std::string(state) + "/kelvarin";
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        const passwd* user = getpwuid(getuid());
        home = user != nullptr ? user->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] != '/') return "";
    return std::string(home) + "/.local/state/kelvarin";
}

std::string CheckStateFolder(const std::string& folder) {
    if (folder.empty()) return "no home folder to keep the reading log in";
    struct stat status;
    if (lstat(folder.c_str(), &status) != 0) {
        if (errno == ENOENT) return "missing";
        return "cannot use " + folder + ": " + std::strerror(errno);
    }
    if (S_ISLNK(status.st_mode)) return folder + " is a symbolic link; it is not followed";
    if (!S_ISDIR(status.st_mode)) return folder + " is not a folder";
    if (status.st_uid != geteuid()) return folder + " belongs to another user";
    return "";
}

std::string PrepareStateFolder(const std::string& folder) {
    std::string found = CheckStateFolder(folder);
    if (found != "missing") return found;
    // Each missing folder on the way, the state folder itself last.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return "cannot make " + part + ": " + std::strerror(errno);
        if (slash == std::string::npos) break;
    }
    return CheckStateFolder(folder);
}
