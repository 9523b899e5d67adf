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

StateFolderFound CheckStateFolder(const std::string& folder, std::string& reason) {
    reason.clear();
    struct stat status;
    if (folder.empty()) {
        reason = "no home folder to keep the reading log in";
    } else if (lstat(folder.c_str(), &status) != 0) {
        if (errno == ENOENT) return StateFolderFound::kMissing;
        reason = "cannot use " + folder + ": " + std::strerror(errno);
    } else if (S_ISLNK(status.st_mode)) {
        reason = folder + " is a symbolic link; it is not followed";
    } else if (!S_ISDIR(status.st_mode)) {
        reason = folder + " is not a folder";
    } else if (status.st_uid != geteuid()) {
        reason = folder + " belongs to another user";
    } else {
        return StateFolderFound::kUsable;
    }
    return StateFolderFound::kRefused;
}

std::string PrepareStateFolder(const std::string& folder) {
    std::string reason;
    if (CheckStateFolder(folder, reason) != StateFolderFound::kMissing) return reason;
    // Each missing folder on the way, the state folder itself last.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return "cannot make " + part + ": " + std::strerror(errno);
        if (slash == std::string::npos) break;
    }
    if (CheckStateFolder(folder, reason) == StateFolderFound::kMissing)
        reason = "cannot make " + folder + ": it is gone again";
    return reason;
}
