/*
 * Opens the SQLite library at run time and fills the caller's table, one lookup for each name in
 * KELVARIN_SQLITE_ROUTINES.
 */
#include "log/sqlite_library.h"

#include "text/library_routines.h"

namespace {

// The soname the program would be linked against.
constexpr char kSqliteSoname[] = "libsqlite3.so.0";

} // namespace

bool LoadSqliteLibrary(SqliteLibrary& library, std::string& error) {
    void* loaded = OpenSharedLibrary(kSqliteSoname, error);
    if (loaded == nullptr) return false;
// The first routine not found ends the load, so `library` counts as filled only on true.
#define KELVARIN_SQLITE_FIND(name)                                                                 \
    if (!FindRoutine(library.name, loaded, kSqliteSoname, #name, error)) return false;
    KELVARIN_SQLITE_ROUTINES(KELVARIN_SQLITE_FIND)
#undef KELVARIN_SQLITE_FIND
    return true;
}
