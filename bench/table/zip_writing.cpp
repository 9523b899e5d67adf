/*
 * Builds an EPUB as a zip, streamed through one libarchive writer that is passed from call to
 * call. StartEpub creates the writer and adds the fixed opening members, the caller then adds
 * chapters, and FinishEpub writes the package file, closes the zip and frees the writer, which
 * must not be used afterwards. Failures that are checked go to FailWriting, which ends the
 * process, so callers get no error to handle.
 */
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
    // The size set above goes out with the header, so the header comes first; comparing the count
    // catches a short write as well as an error.
    if (archive_write_header(writer, entry) != ARCHIVE_OK ||
        archive_write_data(writer, bytes.data(), bytes.size()) != la_ssize_t(bytes.size()))
        FailWriting(writer, path);
    archive_entry_free(entry);
}

void AddRepeatedMember(archive* writer, const std::string& path, const std::string& name,
                       const std::string& head, const std::string& body, long long bytes,
                       const std::string& tail) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, name.c_str());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, la_int64_t(bytes));
    if (archive_write_header(writer, entry) != ARCHIVE_OK) FailWriting(writer, path);
    archive_entry_free(entry);
    auto write = [&](const char* data, std::size_t n) {
        if (archive_write_data(writer, data, n) != la_ssize_t(n)) FailWriting(writer, path);
    };
    write(head.data(), head.size());
    // With bytes 100, a head of 10, a tail of 5 and a body of 40, left is 85 and the loop writes
    // 40, 40 and 5. The head and tail together must not exceed bytes, and body must not be empty
    // while left is positive, or left would never shrink.
    long long left = bytes - (long long)head.size() - (long long)tail.size();
    while (left > 0) {
        std::size_t n = left < (long long)body.size() ? std::size_t(left) : body.size();
        write(body.data(), n);
        left -= (long long)n;
    }
    write(tail.data(), tail.size());
}

archive* StartEpub(const std::string& path) {
    archive* writer = archive_write_new();
    archive_write_set_format_zip(writer);
    if (archive_write_open_filename(writer, path.c_str()) != ARCHIVE_OK) FailWriting(writer, path);
    // The setting holds for members begun after it. EPUB wants mimetype first and uncompressed, so
    // this order matters.
    archive_write_zip_set_compression_store(writer);
    AddMember(writer, path, "mimetype", "application/epub+zip");
    archive_write_zip_set_compression_deflate(writer);
    AddMember(writer, path, "META-INF/container.xml",
              "<?xml version=\"1.0\"?><container version=\"1.0\" "
              "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles><rootfile "
              "full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>"
              "</rootfiles></container>\n");
    return writer;
}

// The title goes into the XML as it stands, so it must already be escaped.
void FinishEpub(archive* writer, const std::string& path, const std::string& title, int chapters) {
    std::string manifest, spine;
    for (int c = 1; c <= chapters; c++) {
        std::string id = "c"; // appended, not "c" + ...: GCC 12 warns of that falsely
        id += std::to_string(c);
        manifest += "<item id=\"" + id + "\" href=\"" + id +
                    ".xhtml\" media-type=\"application/xhtml+xml\"/>\n";
        spine += "<itemref idref=\"" + id + "\"/>\n";
    }
    AddMember(writer, path, "OEBPS/content.opf",
              "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" "
              "version=\"3.0\"><metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
              "<dc:title>" +
                  title + "</dc:title></metadata><manifest>\n" + manifest + "</manifest><spine>\n" +
                  spine + "</spine></package>\n");
    // Closing writes the zip's central directory, so a failure can still appear here.
    if (archive_write_close(writer) != ARCHIVE_OK) FailWriting(writer, path);
    archive_write_free(writer);
}
