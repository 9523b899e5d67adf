/*
 * Builds the path by text alone, without looking at the file system.
 */
#include "runtime/home_path.h"

std::string HomeExpandedPath(std::string_view typed, const char* home) {
    if (typed.substr(0, 2) != "~/" || home == nullptr || home[0] == '\0') return std::string(typed);
    std::string path(home);
    // "~/" under a home of "/" is "/", not "//".
    if (path.back() != '/') path += '/';
    // A bare "~/" gives the home folder with its '/'.
    return path + std::string(typed.substr(2));
}
