// Files are told apart by device and inode, so that a symbolic link on PATH to
// this program counts as this program.
#include "app/go_on_words.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A path that stat cannot reach matches nothing, so a failed lookup never counts as this program.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat first, second;
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// The file that `kelvarin` on PATH names, or "".
std::string KelvarinOnPath() {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "";
    // The bound takes in the end of the string, so an empty entry is tried wherever it stands, and
    // means the current folder: "a::b" tries a/kelvarin, ./kelvarin, b/kelvarin.
    for (std::size_t from = 0; from <= folders.size();) {
        std::size_t colon = folders.find(':', from);
        if (colon == std::string::npos) colon = folders.size();
        std::string folder = folders.substr(from, colon - from);
        std::string candidate = (folder.empty() ? "." : folder) + "/kelvarin";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        from = colon + 1;
    }
    return "";
}

} // namespace

std::string GoOnProgramName(const std::string& argv0) {
    std::string onPath = KelvarinOnPath();
    if (!onPath.empty() && SameFile(onPath, "/proc/self/exe")) return "kelvarin";
    if (argv0.find('/') != std::string::npos) return argv0;
    char self[PATH_MAX];
    // readlink adds no terminator and cuts a long path without an error. A result that fills the
    // buffer may be cut, so `argv0` is given instead.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self);
    return n > 0 && n < ssize_t(sizeof self) ? std::string(self, std::size_t(n)) : argv0;
}

std::string PathToPaste(const std::string& name) {
    if (name.find('\\') == std::string::npos) return name;
    std::string slashed = name;
    for (char& c : slashed)
        if (c == '\\') c = '/';
    struct stat status;
    // lstat also finds a symbolic link whose target is gone, so such a name is kept as it stands.
    // The slashed form must lead to something that exists.
    if (lstat(name.c_str(), &status) != 0 && stat(slashed.c_str(), &status) == 0) return slashed;
    return name;
}
