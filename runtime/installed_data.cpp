// The program's own location is /proc/self/exe; the data folder is
// ../share/kelvarin/ from the folder that holds it.
#include "runtime/installed_data.h"

#include <climits>
#include <unistd.h>

std::string InstalledDataFolder() {
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self);
    if (n <= 0 || n == ssize_t(sizeof self)) return "";
    std::string program(self, std::size_t(n));
    std::size_t slash = program.rfind('/');
    if (slash == std::string::npos) return "";
    return program.substr(0, slash) + "/../share/kelvarin/";
}
