// A typed path's leading "~/" is the home folder; nothing else is expanded.
#include <gtest/gtest.h>

#include "runtime/home_path.h"

namespace {

// Checks the returned text against a table of typed paths and home folders: a home ending in a
// slash must not give a doubled one, and an empty or null home leaves the typed path as it was.
TEST(HomePath, OnlyALeadingTildeSlashIsTheHomeFolder) {
    struct Case {
        const char* typed;
        const char* home;
        const char* path;
    } cases[] = {
        {"~/books/a.txt", "/home/ann", "/home/ann/books/a.txt"},
        {"~/books/a.txt", "/home/ann/", "/home/ann/books/a.txt"},
        {"~/a.txt", "/", "/a.txt"},
        {"~/", "/home/ann", "/home/ann/"},
        {"~/книга.txt", "/home/анна", "/home/анна/книга.txt"},
        {"~", "/home/ann", "~"},
        {"~ann/a.txt", "/home/ann", "~ann/a.txt"},
        {"~\\books\\a.txt", "/home/ann", "~\\books\\a.txt"},
        {"books/~/a.txt", "/home/ann", "books/~/a.txt"},
        {" ~/a.txt", "/home/ann", " ~/a.txt"},
        {"", "/home/ann", ""},
        {"~/a.txt", "", "~/a.txt"},
        {"~/a.txt", nullptr, "~/a.txt"},
    };
    // A null home is printed as "unset", because streaming a null const char* is undefined.
    for (const Case& c : cases)
        EXPECT_EQ(HomeExpandedPath(c.typed, c.home), c.path)
            << c.typed << " with HOME " << (c.home ? c.home : "unset");
}

} // namespace
