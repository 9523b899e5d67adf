// SQLite's library, loaded with dlopen() when the reading log is first opened,
// at a run's end or for --history, instead of being linked into the program:
// pacing never pays for mapping and relocating it (in memory and at start-up),
// and a machine without it reads on with a warning. Built with SQLite's header.
#pragma once

#include <sqlite3.h>

#include <string>

// Every SQLite routine the reading log calls.
#define KELVARIN_SQLITE_ROUTINES(ROUTINE)                                                          \
    ROUTINE(sqlite3_open_v2)                                                                       \
    ROUTINE(sqlite3_close_v2)                                                                      \
    ROUTINE(sqlite3_busy_handler)                                                                  \
    ROUTINE(sqlite3_db_config)                                                                     \
    ROUTINE(sqlite3_exec)                                                                          \
    ROUTINE(sqlite3_free)                                                                          \
    ROUTINE(sqlite3_errcode)                                                                       \
    ROUTINE(sqlite3_errmsg)                                                                        \
    ROUTINE(sqlite3_get_autocommit)                                                                \
    ROUTINE(sqlite3_last_insert_rowid)                                                             \
    ROUTINE(sqlite3_prepare_v2)                                                                    \
    ROUTINE(sqlite3_finalize)                                                                      \
    ROUTINE(sqlite3_bind_int64)                                                                    \
    ROUTINE(sqlite3_bind_text)                                                                     \
    ROUTINE(sqlite3_step)                                                                          \
    ROUTINE(sqlite3_column_int64)                                                                  \
    ROUTINE(sqlite3_column_text)                                                                   \
    ROUTINE(sqlite3_column_type)

// The routines as found in the loaded library, each under its own name and
// with the type its header declares.
struct SqliteLibrary {
#define KELVARIN_SQLITE_ENTRY(name) decltype(&::name) name = nullptr;
    KELVARIN_SQLITE_ROUTINES(KELVARIN_SQLITE_ENTRY)
#undef KELVARIN_SQLITE_ENTRY
};

// Loads the library (the system keeps one copy however often it is asked) and
// fills `library`; false with `error` when it or a routine cannot be found.
bool LoadSqliteLibrary(SqliteLibrary& library, std::string& error);
