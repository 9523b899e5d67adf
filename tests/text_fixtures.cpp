/*
 * Builds the files the text tests read: zips, single compressed streams and the member list of a
 * small EPUB. Both writers go through libarchive in the same order: choose format or filter, set
 * options, open the path, write entries, close, free. A failed step they check is thrown as
 * std::runtime_error. The book builder only composes strings in memory, so a test can alter its
 * members before they are written.
 */
#include "tests/text_fixtures.h"

#include <archive.h>
#include <archive_entry.h>
#include <stdexcept>

namespace {

// Result codes fall as they get worse, so OK (0) and WARN (-20) pass, while FAILED (-25) and FATAL
// (-30) throw. The error text may be null, which becomes an empty reason.
void Check(archive* writer, int result, const char* what) {
    if (result >= ARCHIVE_WARN) return;
    std::string why = archive_error_string(writer) ? archive_error_string(writer) : "";
    throw std::runtime_error(std::string(what) + ": " + why);
}

void WriteEntry(archive* writer, const std::string& name, const std::string& bytes) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, name.c_str());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, la_int64_t(bytes.size()));
    Check(writer, archive_write_header(writer, entry), "header");
    // A short write sets no failing code of its own here, so ARCHIVE_FATAL is passed to make Check
    // throw.
    if (!bytes.empty() &&
        archive_write_data(writer, bytes.data(), bytes.size()) != la_ssize_t(bytes.size()))
        Check(writer, ARCHIVE_FATAL, "data");
    archive_entry_free(entry);
}

} // namespace

void WriteZip(const std::string& path, const std::vector<ZipMember>& members, bool zip64) {
    archive* writer = archive_write_new();
    archive_write_set_format_zip(writer);
    if (zip64) Check(writer, archive_write_set_options(writer, "zip:zip64"), "zip64");
    Check(writer, archive_write_open_filename(writer, path.c_str()), "open");
    for (const ZipMember& member : members) {
        // The choice stays on the writer for later entries, so both branches set it anew for each
        // member.
        if (member.stored)
            archive_write_zip_set_compression_store(writer);
        else
            archive_write_zip_set_compression_deflate(writer);
        WriteEntry(writer, member.name, member.bytes);
    }
    // Closing writes the zip's central directory, so a failure can still show up here.
    Check(writer, archive_write_close(writer), "close");
    archive_write_free(writer);
}

void WriteCompressed(const std::string& path, const std::string& filter, const std::string& text,
                     int level) {
    archive* writer = archive_write_new();
    Check(writer, archive_write_add_filter_by_name(writer, filter.c_str()), "filter");
    // Level 0 is passed on; a negative one leaves the filter's default.
    if (level >= 0)
        Check(writer,
              archive_write_set_filter_option(writer, filter.c_str(), "compression-level",
                                              std::to_string(level).c_str()),
              "level");
    // Raw format writes the entry's bytes without a container, so the name "text" does not reach
    // the file.
    archive_write_set_format_raw(writer);
    Check(writer, archive_write_open_filename(writer, path.c_str()), "open");
    WriteEntry(writer, "text", text);
    Check(writer, archive_write_close(writer), "close");
    archive_write_free(writer);
}

std::string XhtmlDocument(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE html>\n"
           "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head><title>Page title</title>"
           "<style>p { margin: 0 }</style></head>\n<body>\n" +
           body + "\n</body>\n</html>\n";
}

// Titles and paths go in unescaped, so they must already be valid XML. Tests index the result: 2
// is the package, and chapter i stands at 3 + i.
std::vector<ZipMember> BookMembers(const std::string& title,
                                   const std::vector<BookChapter>& chapters) {
    std::string manifest, spine;
    for (std::size_t i = 0; i < chapters.size(); i++) {
        std::string id = std::to_string(i + 1);
        // An XML id cannot start with a digit: the first chapter becomes "c1".
        id.insert(0, 1, 'c');
        manifest += "<item id=\"" + id + "\" href=\"" + chapters[i].path +
                    "\" media-type=\"application/xhtml+xml\"/>\n";
        spine += "<itemref idref=\"" + id + "\"/>\n";
    }
    std::string package = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" "
                          "unique-identifier=\"id\">\n"
                          "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
                          "<dc:identifier id=\"id\">urn:test</dc:identifier>\n<dc:title>" +
                          title +
                          "</dc:title>\n<dc:language>en</dc:language>\n</metadata>\n<manifest>\n" +
                          manifest + "</manifest>\n<spine>\n" + spine + "</spine>\n</package>\n";
    std::vector<ZipMember> members = {
        {"mimetype", "application/epub+zip", true},
        {"META-INF/container.xml",
         "<?xml version=\"1.0\"?>\n<container version=\"1.0\" "
         "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n<rootfiles>\n"
         "<rootfile full-path=\"OEBPS/content.opf\" "
         "media-type=\"application/oebps-package+xml\"/>\n</rootfiles>\n</container>\n"},
        {"OEBPS/content.opf", package},
    };
    // Hrefs in the package are relative to its own folder, so only the zip name gets the OEBPS/
    // prefix.
    for (const BookChapter& chapter : chapters)
        members.push_back({"OEBPS/" + chapter.path, XhtmlDocument(chapter.body)});
    return members;
}
