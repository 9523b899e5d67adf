// Writing the bench's books with libarchive: a failed write ends the bench
// with the reason, since a table measured on a half-written book would lie.
#pragma once

#include <archive.h>

#include <string>

// Says that `path` cannot be written, with libarchive's reason, and exits 2.
[[noreturn]] void FailWriting(archive* writer, const std::string& path);

// Adds the regular file `name` holding `bytes` to the zip `writer` writes to
// `path`; a failure ends the bench as FailWriting does.
void AddMember(archive* writer, const std::string& path, const std::string& name,
               const std::string& bytes);
