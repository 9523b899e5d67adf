// Writing the bench's books with libarchive (a failed write ends the bench
// with the reason, since a table measured on a half-written book would lie),
// and words for their prose.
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

// Ends the EPUB that StartEpub began: an OEBPS/content.opf titled `title`
// whose manifest and spine list chapters OEBPS/c1.xhtml to c`chapters`.xhtml
// (ids c1 to c`chapters`), in that order; then closes the zip.
void FinishEpub(archive* writer, const std::string& path, const std::string& title, int chapters);
// Words drawn from a small vocabulary by a fixed generator, so that the
// chapters compress about as prose does and every run makes the same book.
struct Words {
    unsigned state = 12345;
    std::string Next() {
        static const char* const kVocabulary[] = {
            "the",    "reader",  "eyes",   "move",     "along",   "a",       "line",
            "of",     "text",    "and",    "take",     "in",      "words",   "at",
            "glance", "page",    "after",  "faster",   "slowly",  "river",   "mountain",
            "quiet",  "evening", "letter", "garden",   "window",  "morning", "found",
            "never",  "always",  "story",  "chapter",  "between", "without", "under",
            "bright", "harbour", "winter", "remember", "silver",  "through", "another",
        };
        state = state * 1103515245u + 12345u;
        return kVocabulary[(state >> 16) % (sizeof kVocabulary / sizeof *kVocabulary)];
    }
};
