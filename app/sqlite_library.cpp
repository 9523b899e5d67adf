/*
 * Opens SQLite while the program runs and fills the caller's table of function pointers, looked up
 * by name. A missing library or routine gives false with a reason in `error`.
 */
#include "app/sqlite_library.h"

#include <dlfcn.h>

namespace {

// The soname the program would be linked against.
constexpr char kSqliteSoname[] = "libsqlite3.so.0";

} // namespace

bool LoadSqliteLibrary(SqliteLibrary& library, std::string& error) {
    void* loaded = dlopen(kSqliteSoname, RTLD_NOW | RTLD_LOCAL);
    if (loaded == nullptr) {
        const char* why = dlerror();
        error = std::string(kSqliteSoname) + " cannot be loaded: " + (why ? why : "not found");
        return false;
    }
// Routines found before a missing one stay set, so only a true return means that the table is
// complete.
#define KELVARIN_SQLITE_FIND(name)                                                                 \
    library.name = reinterpret_cast<decltype(&::name)>(dlsym(loaded, #name));                      \
    if (library.name == nullptr) {                                                                 \
        error = std::string(kSqliteSoname) + " has no " #name;                                     \
        return false;                                                                              \
    }
    KELVARIN_SQLITE_ROUTINES(KELVARIN_SQLITE_FIND)
#undef KELVARIN_SQLITE_FIND
    return true;
}
