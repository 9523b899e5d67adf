// An EPUB book read chapter by chapter. The zip's directory is read once
// (zip_directory.h), and each member then read where it stands
// (zip_member.h), so that loading grows with the book, not with the square of
// its chapters. One member is open at a time, and of a chapter only its
// current piece and the lines not yet taken are held.
//
// A book that cannot be read is given up where that is found: the reason is
// noted in the book and a BookFailed thrown, which ReadEpubBook catches and
// turns into its -1, so that nothing thrown leaves this file. Every resource
// the book holds hangs on the EpubBook, so that nothing is left behind that
// closing the book does not free. Nothing is thrown through libxml2 or
// libarchive: their callbacks note a failure in the book and give an error.
// A break noted while the book is read ends the reading as a failure of its
// own, looked at between pieces and chapters.
#include "formats/epub_book.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "console/console.h"
#include "formats/epub_toc.h"
#include "formats/html_lines.h"
#include "formats/name_index.h"
#include "formats/string_arena.h"
#include "formats/text_libraries.h"
#include "formats/zip_directory.h"
#include "formats/zip_member.h"

namespace {

constexpr std::size_t kPieceBytes = 64 * 1024; // read of a member at a time
constexpr std::size_t kMostTitleBytes = 1020;
constexpr char kContainerPath[] = "META-INF/container.xml";
constexpr char kEncryptionPath[] = "META-INF/encryption.xml";
constexpr char kDublinCore[] = "http://purl.org/dc/elements/1.1/";
constexpr char kNcxType[] = "application/x-dtbncx+xml";

// Encryption methods that only obfuscate fonts: the text stays readable.
constexpr const char* kFontObfuscation[] = {
    "http://www.idpf.org/2008/embedding",
    "http://ns.adobe.com/pdf/enc#RC",
};

// The package's lists hold views of strings that stay put: a member's name in
// the zip's directory, else a copy in one of the book's arenas; a media type
// is the number of one of the book's few distinct types.
struct ManifestItem {
    std::string_view id;
    std::string_view path; // in the zip, resolved from the package's folder
    std::uint32_t mediaType;
    bool navigation; // the nav document or the NCX: never paced
};

struct Chapter {
    std::string_view path;
    std::uint32_t mediaType;
};

} // namespace

struct EpubBook {
    int fd = -1;
    std::string name;
    bool directoryRead = false;
    ZipDirectory directory;
    ZipMember* member = nullptr; // the member being read
    std::string memberPath;
    xmlTextReaderPtr xml = nullptr;
    std::string xmlFailure;
    std::size_t xmlPieceAt = 0; // the bytes of `piece` not yet given to libxml2
    std::size_t xmlPieceEnd = 0;
    HtmlLines* html = nullptr;
    std::vector<Chapter> chapters;            // the spine's linear chapters, each file once
    NameIndex chapterAt;                      // chapter by path
    StringArena names;                        // paths missing from the zip, media types
    std::vector<std::string_view> mediaTypes; // the distinct ones, each once
    NameIndex mediaTypeAt;
    // The manifest and the spine, needed until the chapters are taken from
    // them; their ids stand in an arena of their own that is freed with them.
    std::vector<ManifestItem> manifest;  // in the package's order
    NameIndex manifestAt;                // by id, the first of each
    std::vector<std::string_view> spine; // idrefs of the linear itemrefs
    StringArena packageIds;
    // The table of contents, kept until the book is closed: it grows with the
    // book, and freeing it is work that neither the rest of the loading nor a
    // break should wait for.
    std::vector<TocEntry> tocEntries;
    std::string navPath, ncxPath; // the table of contents: EPUB 3's, EPUB 2's
    bool hasToc = false;          // it names chapters: headings do not
    // By chapter: 1 + the table's entry that names it, 0 when none does.
    std::vector<std::uint32_t> chapterNames;
    std::size_t nextChapter = 0;
    bool chapterOpen = false;
    bool gaveText = false; // a chapter gave a line
    std::string title;
    std::vector<std::string> warnings;
    int warningCount = 0;
    bool failed = false; // the book cannot be read on: out of memory, or `failure`
    bool outOfMemory = false;
    bool breakNoted = false;
    int readError = 0;
    std::string failure;
    unsigned char piece[kPieceBytes];
};

namespace {

// --- Failing -------------------------------------------------------------------

// Thrown, once the failure is noted in the book, to the book's reader.
struct BookFailed {};

[[noreturn]] void StopOnBook(EpubBook& book, const std::string& reason) {
    book.failed = true;
    book.failure = reason;
    throw BookFailed{};
}

[[noreturn]] void StopOnOutOfMemory(EpubBook& book) {
    book.failed = true;
    book.outOfMemory = true;
    throw BookFailed{};
}

[[noreturn]] void StopOnBreak(EpubBook& book) {
    book.failed = true;
    book.breakNoted = true;
    throw BookFailed{};
}

[[noreturn]] void StopOnReadError(EpubBook& book, int error) {
    book.failed = true;
    book.readError = error;
    throw BookFailed{};
}

// Stops when a break is noted: the long loops of reading look here.
void LookForBreak(EpubBook& book) {
    if (BreakPending()) StopOnBreak(book);
}

// --- Members -----------------------------------------------------------------------

// Reads the zip's directory, once.
void ReadDirectory(EpubBook& book) {
    if (book.directoryRead) return;
    ZipDirectoryRead read = ReadZipDirectory(book.fd, book.directory);
    if (read.breakNoted) StopOnBreak(book);
    if (read.readError != 0) StopOnReadError(book, read.readError);
    if (!read.reason.empty()) StopOnBook(book, read.reason);
    book.directoryRead = true;
}

void CloseMember(EpubBook& book) {
    CloseZipMember(book.member);
}

// Opens the member at `path` for reading; false when the zip has none.
bool OpenMember(EpubBook& book, std::string_view path) {
    CloseMember(book);
    LookForBreak(book);
    const ZipEntry* entry = FindZipEntry(book.directory, path);
    if (!entry) return false;
    book.memberPath = path;
    book.member = OpenZipMember(book.fd, book.directory, *entry);
    if (!book.member) StopOnOutOfMemory(book);
    return true;
}

// Stops when the open member failed in a way that ends the book: a break, a
// failed read of the file, a bomb, memory that ran out. Gives the reason of
// any other failure (a damaged member), or "" when it did not fail.
std::string_view MemberFailure(EpubBook& book) {
    ZipMemberFailure failure = ZipMemberFailureOf(*book.member);
    if (failure.breakNoted) StopOnBreak(book);
    if (failure.readError != 0) StopOnReadError(book, failure.readError);
    if (failure.outOfMemory) StopOnOutOfMemory(book);
    if (failure.bomb) StopOnBook(book, std::string(failure.reason) + ": refused as a zip bomb");
    return failure.reason;
}

// Reads the next bytes of the open member into `into`: gives how many, 0 at
// its end, -1 when it cannot be read (MemberFailure says why). Stops nothing,
// so that it serves libxml2 too.
long ReadMember(EpubBook& book, void* into, std::size_t room) {
    return ReadZipMember(*book.member, into, room);
}

// --- The package files, read with libxml2's XML reader ----------------------------

// libxml2 asks for a few bytes at a time; the member is read in whole pieces
// all the same, as a chapter is.
int ReadMemberForXml(void* context, char* buffer, int length) {
    auto& book = *static_cast<EpubBook*>(context);
    if (book.xmlPieceAt == book.xmlPieceEnd) {
        long n = ReadMember(book, book.piece, sizeof book.piece);
        if (n <= 0) return int(n);
        book.xmlPieceAt = 0;
        book.xmlPieceEnd = std::size_t(n);
    }
    std::size_t n = std::min(std::size_t(length), book.xmlPieceEnd - book.xmlPieceAt);
    std::memcpy(buffer, book.piece + book.xmlPieceAt, n);
    book.xmlPieceAt += n;
    return int(n);
}

void NoteXmlError(void* context, xmlErrorPtr error) {
    auto& book = *static_cast<EpubBook*>(context);
    if (!book.xmlFailure.empty() || !error || error->level < XML_ERR_ERROR) return;
    book.xmlFailure = "line " + std::to_string(error->line) + ": " +
                      (error->message ? error->message : "not well-formed");
    while (!book.xmlFailure.empty() &&
           (book.xmlFailure.back() == '\n' || book.xmlFailure.back() == ' '))
        book.xmlFailure.pop_back();
}

void CloseXml(EpubBook& book) {
    if (book.xml) TextLibs().xmlFreeTextReader(book.xml);
    book.xml = nullptr;
}

// Starts reading the open member as XML: no network, no external DTD, no
// entity of its own expanded.
void StartXml(EpubBook& book) {
    CloseXml(book);
    book.xmlFailure.clear();
    book.xmlPieceAt = book.xmlPieceEnd = 0;
    book.xml = TextLibs().xmlReaderForIO(ReadMemberForXml, nullptr, &book, book.memberPath.c_str(),
                                         nullptr,
                                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!book.xml) StopOnOutOfMemory(book);
    TextLibs().xmlTextReaderSetStructuredErrorHandler(book.xml, NoteXmlError, &book);
}

// Moves to the next node; false at the end. Stops when the XML cannot be read.
bool NextXmlNode(EpubBook& book) {
    LookForBreak(book);
    int result = TextLibs().xmlTextReaderRead(book.xml);
    if (result == 1) return true;
    std::string_view memberFailure = MemberFailure(book);
    if (!memberFailure.empty()) StopOnBook(book, std::string(memberFailure));
    if (result < 0 || !book.xmlFailure.empty())
        StopOnBook(book, book.memberPath + " is not well-formed XML: " +
                             (book.xmlFailure.empty() ? "unreadable" : book.xmlFailure));
    return false;
}

bool IsElement(EpubBook& book, const char* localName) {
    if (TextLibs().xmlTextReaderNodeType(book.xml) != XML_READER_TYPE_ELEMENT) return false;
    const xmlChar* name = TextLibs().xmlTextReaderConstLocalName(book.xml);
    return name && std::strcmp(reinterpret_cast<const char*>(name), localName) == 0;
}

std::string Attribute(EpubBook& book, const char* name) {
    xmlChar* value =
        TextLibs().xmlTextReaderGetAttribute(book.xml, reinterpret_cast<const xmlChar*>(name));
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    FreeXmlString(value);
    return text;
}

// The text of the current element, its white space collapsed, bounded.
std::string CollapsedText(EpubBook& book) {
    xmlChar* value = TextLibs().xmlTextReaderReadString(book.xml);
    std::string text;
    for (const xmlChar* c = value; c && *c; c++) {
        bool space = *c == ' ' || *c == '\t' || *c == '\n' || *c == '\r';
        if (space) {
            if (!text.empty() && text.back() != ' ') text += ' ';
        } else if (*c >= 32 && *c != 127) {
            text += char(*c);
        }
    }
    FreeXmlString(value);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (text.size() > kMostTitleBytes) {
        std::size_t cut = kMostTitleBytes;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) cut--;
        text.resize(cut);
    }
    return text;
}

// --- Paths inside the zip ------------------------------------------------------

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The member that `href` names from the folder `base` ("" or ending with
// '/'): its fragment dropped, %XX decoded, "." and ".." resolved.
std::string ResolvedPath(const std::string& base, std::string_view href) {
    href = href.substr(0, href.find('#'));
    std::string decoded;
    for (std::size_t i = 0; i < href.size(); i++) {
        if (href[i] == '%' && i + 2 < href.size() && HexValue(href[i + 1]) >= 0 &&
            HexValue(href[i + 2]) >= 0) {
            decoded += char(HexValue(href[i + 1]) * 16 + HexValue(href[i + 2]));
            i += 2;
        } else {
            decoded += href[i];
        }
    }
    std::string joined = !decoded.empty() && decoded[0] == '/' ? decoded.substr(1) : base + decoded;
    std::vector<std::string> parts;
    std::size_t from = 0;
    while (from <= joined.size()) {
        std::size_t slash = joined.find('/', from);
        if (slash == std::string::npos) slash = joined.size();
        std::string part = joined.substr(from, slash - from);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        from = slash + 1;
    }
    std::string path;
    for (const std::string& part : parts) path += (path.empty() ? "" : "/") + part;
    return path;
}

// --- Reading the book's parts -----------------------------------------------------

// The package's path, from the container.
std::string ReadContainer(EpubBook& book) {
    if (!OpenMember(book, kContainerPath))
        StopOnBook(book, std::string(kContainerPath) + " is missing: this zip is no EPUB book");
    StartXml(book);
    std::string packagePath;
    while (NextXmlNode(book)) {
        if (!IsElement(book, "rootfile")) continue;
        std::string fullPath = Attribute(book, "full-path");
        std::string mediaType = Attribute(book, "media-type");
        if (!fullPath.empty() &&
            (mediaType.empty() || mediaType == "application/oebps-package+xml")) {
            packagePath = ResolvedPath("", fullPath);
            break;
        }
    }
    CloseXml(book);
    if (packagePath.empty())
        StopOnBook(book, std::string(kContainerPath) + " names no package (OPF)");
    return packagePath;
}

// The manifest item with the id `id`, or null.
ManifestItem* FindManifestItem(EpubBook& book, std::string_view id) {
    std::uint32_t k =
        book.manifestAt.Find(id, [&](std::uint32_t i) { return book.manifest[i].id; });
    return k == NameIndex::kNone ? nullptr : &book.manifest[k];
}

// The chapter whose file is `path`, or NameIndex::kNone.
std::uint32_t FindChapter(const EpubBook& book, std::string_view path) {
    return book.chapterAt.Find(path, [&](std::uint32_t i) { return book.chapters[i].path; });
}

// The spine's chapters, in its order: each item resolved to its file (a
// fragment in an href or an idref names no file of its own), each file once,
// at its first place; the navigation document and the NCX are left out.
void TakeSpine(EpubBook& book) {
    auto pathOf = [&](std::uint32_t i) { return book.chapters[i].path; };
    for (std::string_view itemref : book.spine) {
        LookForBreak(book);
        const ManifestItem* item = FindManifestItem(book, itemref.substr(0, itemref.find('#')));
        if (!item || item->path.empty() || item->navigation) continue;
        auto k = std::uint32_t(book.chapters.size());
        if (book.chapterAt.Add(item->path, k, pathOf) != k) continue;
        book.chapters.push_back({item->path, item->mediaType});
    }
}

// The manifest and the spine once the chapters are taken: a few blocks.
void FreePackageLists(EpubBook& book) {
    book.manifest = {};
    book.manifestAt.Clear();
    book.spine = {};
    book.packageIds.Clear();
}

// The number of the media type `mediaType` among the book's distinct types.
std::uint32_t MediaTypeNumber(EpubBook& book, std::string_view mediaType) {
    auto typeOf = [&](std::uint32_t i) { return book.mediaTypes[i]; };
    std::uint32_t k = book.mediaTypeAt.Find(mediaType, typeOf);
    if (k != NameIndex::kNone) return k;
    k = std::uint32_t(book.mediaTypes.size());
    book.mediaTypes.push_back(book.names.Keep(mediaType));
    book.mediaTypeAt.Add(mediaType, k, typeOf);
    return k;
}

// A view of the member `path` that stays put: the name in the zip's
// directory when the zip has it, else a copy in the book's arena.
std::string_view KeptPath(EpubBook& book, std::string_view path) {
    const ZipEntry* entry = FindZipEntry(book.directory, path);
    return entry ? entry->name : book.names.Keep(path);
}

// Keeps the path of a manifest item that is the book's table of contents:
// the navigation document (properties="nav"), the NCX (its media type).
void NoteTableOfContents(EpubBook& book, const std::string& properties, std::string_view path,
                         std::string_view mediaType) {
    bool nav = (" " + properties + " ").find(" nav ") != std::string::npos;
    if (nav && book.navPath.empty()) book.navPath = path;
    if (mediaType == "application/x-dtbncx+xml" && book.ncxPath.empty()) book.ncxPath = path;
}

// The title, the manifest and the spine's chapters, from the package.
void ReadPackage(EpubBook& book, const std::string& packagePath) {
    if (!OpenMember(book, packagePath))
        StopOnBook(book,
                   "the package " + packagePath + " named in " + kContainerPath + " is missing");
    std::string folder = packagePath.substr(0, packagePath.rfind('/') + 1);
    StartXml(book);
    std::string ncxId; // the spine's toc
    bool spineSeen = false;
    bool titleSeen = false;
    while (NextXmlNode(book)) {
        if (IsElement(book, "title") && !titleSeen) {
            const xmlChar* uri = TextLibs().xmlTextReaderConstNamespaceUri(book.xml);
            if (uri && std::strcmp(reinterpret_cast<const char*>(uri), kDublinCore) == 0) {
                titleSeen = true;
                book.title = CollapsedText(book);
            }
        } else if (IsElement(book, "item")) {
            std::string mediaType = Attribute(book, "media-type");
            std::string properties = Attribute(book, "properties");
            bool navigation = AttributeHoldsToken(properties, "nav") || mediaType == kNcxType;
            std::string path = ResolvedPath(folder, Attribute(book, "href"));
            NoteTableOfContents(book, properties, path, mediaType);
            std::string id = Attribute(book, "id");
            auto k = std::uint32_t(book.manifest.size());
            auto idOf = [&](std::uint32_t i) { return book.manifest[i].id; };
            if (FindManifestItem(book, id)) continue;
            book.manifest.push_back({book.packageIds.Keep(id), KeptPath(book, path),
                                     MediaTypeNumber(book, mediaType), navigation});
            book.manifestAt.Add(id, k, idOf);
        } else if (IsElement(book, "spine")) {
            spineSeen = true;
            ncxId = Attribute(book, "toc");
        } else if (IsElement(book, "itemref")) {
            if (Attribute(book, "linear") != "no")
                book.spine.push_back(book.packageIds.Keep(Attribute(book, "idref")));
        }
    }
    CloseXml(book);
    if (!spineSeen) StopOnBook(book, "the package " + packagePath + " has no spine");
    if (ManifestItem* ncx = FindManifestItem(book, ncxId)) ncx->navigation = true;
    TakeSpine(book);
    FreePackageLists(book);
    if (book.chapters.empty())
        StopOnBook(book, "the spine of " + packagePath + " names no chapter of its manifest");
}

bool IsFontObfuscation(const std::string& algorithm) {
    for (const char* method : kFontObfuscation)
        if (algorithm == method) return true;
    return false;
}

// Stops when the encryption list names a chapter of the spine.
void CheckEncryption(EpubBook& book) {
    if (!OpenMember(book, kEncryptionPath)) return;
    StartXml(book);
    std::string algorithm;
    while (NextXmlNode(book)) {
        if (IsElement(book, "EncryptedData")) algorithm.clear();
        if (IsElement(book, "EncryptionMethod")) algorithm = Attribute(book, "Algorithm");
        if (!IsElement(book, "CipherReference") || IsFontObfuscation(algorithm)) continue;
        std::string path = ResolvedPath("", Attribute(book, "URI"));
        if (FindChapter(book, path) == NameIndex::kNone) continue;
        CloseXml(book);
        StopOnBook(book,
                   "the book is encrypted (DRM): " + path + " is named in " + kEncryptionPath);
    }
    CloseXml(book);
}

// The chapters' names from the table of contents (the navigation document,
// else the NCX): a chapter file is called by the first entry that points
// into it. A table that cannot be read names fewer chapters, or none.
void ReadChapterNames(EpubBook& book) {
    book.chapterNames.assign(book.chapters.size(), 0);
    bool ncx = book.navPath.empty();
    const std::string& path = ncx ? book.ncxPath : book.navPath;
    if (path.empty() || !OpenMember(book, path)) return;
    StartXml(book);
    book.tocEntries = ReadTocEntries(book.xml, ncx);
    CloseXml(book);
    std::string folder = path.substr(0, path.rfind('/') + 1);
    for (std::size_t i = 0; i < book.tocEntries.size(); i++) {
        LookForBreak(book);
        std::uint32_t k = FindChapter(book, ResolvedPath(folder, book.tocEntries[i].href));
        if (k == NameIndex::kNone) continue;
        book.hasToc = true;
        std::uint32_t& named = book.chapterNames[k];
        if (named == 0 || book.tocEntries[named - 1].name.empty()) named = std::uint32_t(i + 1);
    }
}

void Warn(EpubBook& book, std::string warning) {
    book.warningCount++;
    if (book.warnings.size() < std::size_t(kMostEpubWarnings)) book.warnings.push_back(warning);
}

// --- Chapters ------------------------------------------------------------------

bool IsHtmlType(std::string_view mediaType) {
    return mediaType.empty() || mediaType == "application/xhtml+xml" || mediaType == "text/html";
}

// Opens the next chapter that can be opened, warning of those that cannot;
// false when none is left.
bool OpenNextChapter(EpubBook& book) {
    while (book.nextChapter < book.chapters.size()) {
        LookForBreak(book);
        std::size_t k = book.nextChapter++;
        std::string_view path = book.chapters[k].path;
        std::string_view mediaType = book.mediaTypes[book.chapters[k].mediaType];
        if (!IsHtmlType(mediaType)) {
            Warn(book, std::string(path) + ": skipped: a chapter of type " +
                           std::string(mediaType) + " is not read");
            continue;
        }
        if (!OpenMember(book, path)) {
            Warn(book, std::string(path) + ": skipped: it is missing from the zip");
            continue;
        }
        book.html = NewHtmlLines(true);
        if (!book.html) StopOnOutOfMemory(book);
        // A table of contents names the chapters; without one, headings do.
        if (book.hasToc) {
            MarkHtmlHeadings(*book.html, false);
            std::uint32_t named = book.chapterNames[k];
            if (named != 0 && !book.tocEntries[named - 1].name.empty())
                AddHtmlChapterMark(*book.html, book.tocEntries[named - 1].name);
        }
        book.chapterOpen = true;
        return true;
    }
    return false;
}

// Feeds the chapter's next piece, or ends it (with a warning when it failed).
void ConvertChapterPiece(EpubBook& book) {
    LookForBreak(book);
    long n = ReadMember(book, book.piece, sizeof book.piece);
    std::string_view memberFailure = n < 0 ? MemberFailure(book) : "";
    if (n > 0) {
        FeedHtmlLines(*book.html, reinterpret_cast<const char*>(book.piece), std::size_t(n));
        if (HtmlFailure(*book.html).empty()) return;
    }
    EndHtmlLines(*book.html);
    if (HtmlOutOfMemory(*book.html)) StopOnOutOfMemory(book);
    if (n < 0)
        Warn(book,
             book.memberPath + ": skipped from where it is damaged: " + std::string(memberFailure));
    else if (!HtmlFailure(*book.html).empty())
        Warn(book, book.memberPath + ": skipped from where it cannot be parsed: " +
                       std::string(HtmlFailure(*book.html)));
    book.chapterOpen = false;
    CloseMember(book);
}

// Stops at the book's end when no chapter gave a line: a book of pictures, or
// of empty chapters, has nothing to pace.
void CheckSomeText(EpubBook& book) {
    if (book.gaveText) return;
    std::string named = book.title.empty() ? "the book" : "the book \"" + book.title + "\"";
    StopOnBook(book, named + " has no text to pace: its chapters hold none (pictures only?)");
}

} // namespace

EpubBook* OpenEpubBook(int fd, std::string_view name) {
    EpubBook* book = new (std::nothrow) EpubBook;
    if (!book) return nullptr;
    book->fd = fd;
    try {
        book->name = name;
    } catch (const std::bad_alloc&) {
        delete book;
        return nullptr;
    }
    return book;
}

namespace {

// Reads the zip's directory, the container, the package and the encryption
// list, once.
void ReadBookParts(EpubBook& book) {
    ReadDirectory(book);
    std::string packagePath = ReadContainer(book);
    ReadPackage(book, packagePath);
    CheckEncryption(book);
    ReadChapterNames(book);
    CloseMember(book);
}

} // namespace

long ReadEpubBook(EpubBook& book, unsigned char* into, std::size_t room) {
    if (book.failed) return -1;
    try {
        if (book.chapters.empty()) ReadBookParts(book);
        for (;;) {
            if (book.html && HtmlOutputSize(*book.html) > 0) {
                book.gaveText = true;
                return long(TakeHtmlOutput(*book.html, into, room));
            }
            if (book.chapterOpen) {
                ConvertChapterPiece(book);
                continue;
            }
            FreeHtmlLines(book.html);
            if (!OpenNextChapter(book)) {
                CloseMember(book);
                CheckSomeText(book);
                return 0;
            }
        }
    } catch (const BookFailed&) {
        return -1;
    } catch (const std::bad_alloc&) {
        book.failed = true;
        book.outOfMemory = true;
        return -1;
    }
}

EpubFailure EpubBookFailure(const EpubBook& book) {
    return {book.breakNoted, book.readError, book.outOfMemory, book.failure};
}

std::string_view EpubTitle(const EpubBook& book) {
    return book.title;
}

int EpubWarningCount(const EpubBook& book) {
    return book.warningCount;
}

std::string_view EpubWarning(const EpubBook& book, int i) {
    return book.warnings[std::size_t(i)];
}

void CloseEpubBook(EpubBook*& book) {
    if (!book) return;
    CloseXml(*book);
    FreeHtmlLines(book->html);
    CloseMember(*book);
    delete book;
    book = nullptr;
}
