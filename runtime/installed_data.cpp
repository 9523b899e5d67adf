// The program's own location is /proc/self/exe; the data folder is
// ../share/kelvarin/ from the folder that holds it. The build names its own
// folder and the source tree (KELVARIN_BUILT_IN, KELVARIN_BUILT_FROM).
#include "runtime/installed_data.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace {

// The folder that holds the running program, as the system spells it,
// without a final '/'; empty when it cannot be read.
std::string ProgramFolder() {
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self);
    if (n <= 0 || n == ssize_t(sizeof self)) return "";
    std::string program(self, std::size_t(n));
    std::size_t slash = program.rfind('/');
    if (slash == std::string::npos) return "";
    return program.substr(0, slash);
}

} // namespace

std::string InstalledDataFolder() {
    std::string folder = ProgramFolder();
    return folder.empty() ? "" : folder + "/../share/kelvarin/";
}

std::string BuildSourceFolder() {
#if defined(KELVARIN_BUILT_IN) && defined(KELVARIN_BUILT_FROM)
    std::string folder = ProgramFolder();
    char builtIn[PATH_MAX];
    if (folder.empty() || !realpath(KELVARIN_BUILT_IN, builtIn) || folder != builtIn) return "";
    return std::string(KELVARIN_BUILT_FROM) + "/";
#else
    return "";
#endif
}

std::string SampleTextPath() {
    const std::string name = "samples/reading.txt";
    if (access(name.c_str(), R_OK) == 0) return name;
    for (const std::string& folder : {InstalledDataFolder(), BuildSourceFolder()})
        if (!folder.empty() && access((folder + name).c_str(), R_OK) == 0) return folder + name;
    return name;
}
