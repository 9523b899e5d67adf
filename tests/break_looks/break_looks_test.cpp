// A break is heard at any point of a book's loading: no stage does work in
// proportion to the book between two looks for a break. The work is counted
// as the C++ allocations and frees the reading makes (operator new and delete
// are replaced in this binary, which is why it is one of its own), the looks
// as the scripted device sees them; no time is measured.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/program_stop.h"
#include "formats/text_source.h"
#include "tests/scripted_device.h"
#include "tests/text_fixtures.h"

namespace {

bool gCounting = false;
long gWorkSinceLook = 0; // allocations and frees since the last look
long gMostBetweenLooks = 0;

void NoteWork() {
    if (gCounting) gWorkSinceLook++;
}

void NoteLook() {
    if (gWorkSinceLook > gMostBetweenLooks) gMostBetweenLooks = gWorkSinceLook;
    gWorkSinceLook = 0;
}

// Not inlined into the operators, where the compiler would see malloc's
// pointer given to delete, or operator new's to free.
[[gnu::noinline]] void* AllocateCounted(std::size_t size) {
    NoteWork();
    return std::malloc(size ? size : 1);
}

[[gnu::noinline]] void FreeCounted(void* p) {
    if (p) NoteWork();
    std::free(p);
}

void* AllocateOrThrow(std::size_t size) {
    if (void* p = AllocateCounted(size)) return p;
    throw std::bad_alloc();
}

} // namespace

// Every form that the program's new and delete may take, so that each
// allocation meets its own kind of free.
void* operator new(std::size_t size) {
    return AllocateOrThrow(size);
}
void* operator new[](std::size_t size) {
    return AllocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return AllocateCounted(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return AllocateCounted(size);
}
void operator delete(void* p) noexcept {
    FreeCounted(p);
}
void operator delete[](void* p) noexcept {
    FreeCounted(p);
}
void operator delete(void* p, std::size_t) noexcept {
    FreeCounted(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    FreeCounted(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    FreeCounted(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    FreeCounted(p);
}

namespace {

std::string TemporaryDirectory() {
    std::string pattern = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                          "/kelvarin-break-looks-XXXXXX";
    EXPECT_NE(mkdtemp(pattern.data()), nullptr);
    return pattern;
}

// A book of `chapters` one-paragraph chapters, a navigation document that
// names them all, and an encryption list that names a picture: every list
// of the book as long as the book.
std::string WriteLongBook(int chapters) {
    std::string links;
    std::vector<BookChapter> spine = {{"nav.xhtml", ""}};
    for (int c = 1; c <= chapters; c++) {
        std::string name = "c"; // appended, not "c" + ...: GCC 12 warns of that falsely
        name += std::to_string(c) + ".xhtml";
        links += "<li><a href=\"" + name + "\">Chapter " + std::to_string(c) + "</a></li>\n";
        spine.push_back({name, "<p>The paragraph of chapter " + std::to_string(c) + ".</p>"});
    }
    spine[0].body = "<nav xmlns:epub=\"http://www.idpf.org/2007/ops\" epub:type=\"toc\"><ol>" +
                    links + "</ol></nav>";
    std::vector<ZipMember> members = BookMembers("Long", spine);
    std::string& package = members[2].bytes;
    std::string nav = "href=\"nav.xhtml\"";
    package.insert(package.find(nav) + nav.size(), " properties=\"nav\"");
    members.push_back({"META-INF/encryption.xml",
                       "<?xml version=\"1.0\"?><encryption "
                       "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\" "
                       "xmlns:enc=\"http://www.w3.org/2001/04/xmlenc#\"><enc:EncryptedData>"
                       "<enc:EncryptionMethod Algorithm=\"http://www.w3.org/2001/04/"
                       "xmlenc#aes256-cbc\"/><enc:CipherData><enc:CipherReference "
                       "URI=\"OEBPS/picture.png\"/></enc:CipherData></enc:EncryptedData>"
                       "</encryption>\n"});
    std::string path = TemporaryDirectory() + "/long.epub";
    WriteZip(path, members);
    return path;
}

struct Reading {
    long mostBetweenLooks = 0;
    long paragraphs = 0; // lines that are not chapter marks
};

// Reads the whole book at `path` as the loader does, counting the work
// between looks while it is read (not while the book is closed).
Reading ReadCounting(const std::string& path) {
    ScriptDevice({});
    OpenConsole();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0) << path;
    TextSource* source = NewTextSource(fd, "long.epub");
    Reading reading;
    std::vector<unsigned char> buffer(4096);
    bool lineStart = true;
    gMostBetweenLooks = gWorkSinceLook = 0;
    ObserveBreakLooks(NoteLook);
    gCounting = true;
    for (;;) {
        ssize_t n = ReadTextSource(*source, buffer.data(), buffer.size());
        if (n <= 0) {
            EXPECT_EQ(n, 0) << TextSourceFailure(*source).reason;
            break;
        }
        for (ssize_t i = 0; i < n; i++) {
            unsigned char c = buffer[std::size_t(i)];
            if (lineStart && c != '\f') reading.paragraphs++;
            lineStart = c == '\n';
        }
    }
    gCounting = false;
    NoteLook();
    ObserveBreakLooks(nullptr);
    reading.mostBetweenLooks = gMostBetweenLooks;
    FreeTextSource(source);
    close(fd);
    CloseConsole();
    return reading;
}

// Ten times the chapters, and so ten times every list of the book: the most
// work between two looks stays what it was, so that a break waits as little
// in a long book as in a short one.
TEST(BreakLooks, NoStageOfABookDoesWorkInProportionToItBetweenLooks) {
    Reading shortBook = ReadCounting(WriteLongBook(200));
    Reading longBook = ReadCounting(WriteLongBook(2000));
    EXPECT_EQ(shortBook.paragraphs, 200);
    EXPECT_EQ(longBook.paragraphs, 2000);
    EXPECT_GT(shortBook.mostBetweenLooks, 0);
    EXPECT_LE(longBook.mostBetweenLooks, 2 * shortBook.mostBetweenLooks)
        << "200 chapters: " << shortBook.mostBetweenLooks
        << " allocations and frees at most between two looks for a break; 2000 chapters: "
        << longBook.mostBetweenLooks;
}

} // namespace
