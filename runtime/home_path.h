// A typed path that starts with "~/" names a file under the home folder, as
// a shell reads it: "~/books/a.txt" with HOME=/home/ann is
// "/home/ann/books/a.txt". Only that leading "~/" is read so; every other
// path, "~" alone and "~ann/" among them, stays as it was typed.
#pragma once

#include <string>
#include <string_view>

// `typed` with a leading "~/" replaced by `home` and "/"; `typed` itself when
// it starts otherwise or when `home` is null or empty.
std::string HomeExpandedPath(std::string_view typed, const char* home);
