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

// Adds the regular file `name`: `head`, then `body` repeated (cut at the end)
// until the member holds `bytes` bytes less the tail, then `tail`; written a
// piece at a time, so that a member of hundreds of MiB is never held whole.
void AddRepeatedMember(archive* writer, const std::string& path, const std::string& name,
                       const std::string& head, const std::string& body, long long bytes,
                       const std::string& tail);

// Opens a zip for an EPUB at `path`: its mimetype (stored) and a
// META-INF/container.xml (deflated) that names OEBPS/content.opf. Later
// members are deflated until the caller says otherwise.
archive* StartEpub(const std::string& path);
