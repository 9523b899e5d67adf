#include "bench/table/zip_writing.h"

#include <archive_entry.h>

#include <cstdio>
#include <cstdlib>

void FailWriting(archive* writer, const std::string& path) {
    std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(),
                 archive_error_string(writer) ? archive_error_string(writer) : "");
    std::exit(2);
}

void AddMember(archive* writer, const std::string& path, const std::string& name,
               const std::string& bytes) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, name.c_str());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, la_int64_t(bytes.size()));
    if (archive_write_header(writer, entry) != ARCHIVE_OK ||
        archive_write_data(writer, bytes.data(), bytes.size()) != la_ssize_t(bytes.size()))
        FailWriting(writer, path);
    archive_entry_free(entry);
}
