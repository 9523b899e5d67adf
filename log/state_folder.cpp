#include "log/state_folder.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The words for a folder that openat with kFolderFlags refused.
std::string OpenFailure(const std::string& path, int error) {
    if (error == ELOOP) return path + " is a symbolic link; it is not followed";
    if (error == ENOTDIR) return path + " is not a folder";
    return "cannot use " + path + ": " + std::strerror(error);
}

// The deepest folder on the way to `folder` that is there, resolved (links
// followed), and the names below it that are missing, in order. False with
// `reason` when the path cannot be resolved for another cause than a missing
// name.
bool ResolveExisting(const std::string& folder, std::string& resolved,
                     std::vector<std::string>& missing, std::string& reason) {
    std::string there = folder;
    for (;;) {
        char* found = realpath(there.c_str(), nullptr);
        if (found != nullptr) {
            resolved = found;
            std::free(found);
            return true;
        }
        if (errno != ENOENT) {
            reason = "cannot use " + there + ": " + std::strerror(errno);
            return false;
        }
        std::size_t slash = there.find_last_of('/');
        if (slash == std::string::npos) {
            reason = "cannot use " + folder + ": " + std::strerror(ENOENT);
            return false;
        }
        std::string name = there.substr(slash + 1);
        if (!name.empty() && name != ".") missing.insert(missing.begin(), name);
        there = slash == 0 ? "/" : there.substr(0, slash);
    }
}

} // namespace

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

StateFolderFound OpenStateFolder(const std::string& folder, bool create, StateFolder& opened,
                                 std::string& reason) {
    CloseStateFolder(opened);
    reason.clear();
    if (folder.empty()) {
        reason = "no home folder to keep the reading log in";
        return StateFolderFound::kRefused;
    }
    std::string path;
    std::vector<std::string> missing;
    if (!ResolveExisting(folder, path, missing, reason)) return StateFolderFound::kRefused;
    if (!missing.empty() && !create) return StateFolderFound::kMissing;
    // From here on every step is relative to a folder already open: a link
    // put in place of the resolved path meanwhile is refused, not followed.
    int fd = open(path.c_str(), kFolderFlags);
    if (fd < 0) {
        reason = OpenFailure(path, errno);
        return StateFolderFound::kRefused;
    }
    for (const std::string& name : missing) {
        std::string below = (path == "/" ? "" : path) + "/" + name;
        int next = -1;
        if (mkdirat(fd, name.c_str(), 0700) != 0 && errno != EEXIST) {
            reason = "cannot make " + below + ": " + std::strerror(errno);
        } else if ((next = openat(fd, name.c_str(), kFolderFlags)) < 0) {
            reason = OpenFailure(below, errno);
        }
        close(fd);
        if (next < 0) return StateFolderFound::kRefused;
        fd = next;
        path = below;
    }
    struct stat status;
    if (fstat(fd, &status) != 0) {
        reason = "cannot use " + path + ": " + std::strerror(errno);
    } else if (status.st_uid != geteuid()) {
        reason = path + " belongs to another user";
    }
    if (!reason.empty()) {
        close(fd);
        return StateFolderFound::kRefused;
    }
    opened.fd = fd;
    opened.path = path;
    return StateFolderFound::kUsable;
}

void CloseStateFolder(StateFolder& opened) {
    if (opened.fd >= 0) close(opened.fd);
    opened.fd = -1;
}
