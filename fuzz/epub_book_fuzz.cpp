// Fuzz target of the EPUB reader: a zip written with libarchive's writer into
// a memory file from the fuzzer's input, then read to its end through the
// program's text-file reader as any named text is (memory_text.h).
//
// The property: whatever the zip holds, every line given keeps its bound, the
// reading ends and its end stays, and a book that cannot be read stops the
// program only as the program stops (exit code 1 after its message, or the
// run-time error report for memory); a crash, a sanitizer's report, a hang or
// memory past libFuzzer's bound is a finding. A book made whole from the
// skeletons below (nothing damaged, nothing encrypted but fonts, and too small
// to pass for a zip bomb) is read without a stop.
//
// So that the inputs reach the spine and the chapters, the fuzzer's bytes pick
// among a few skeletons of the container and the package and fill in their
// gaps: a title, extra markup between the manifest and the spine, a chapter's
// href, or a whole part as it stands.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/memory_text.h"
#include "tests/text_fixtures.h"

namespace {

constexpr char kPackagePath[] = "OEBPS/content.opf";
constexpr std::size_t kMostChapters = 4;
constexpr std::size_t kMostWholeBookBytes = 16 * 1024;
constexpr const char* kMediaTypes[] = {"application/xhtml+xml", "text/html", "", "image/png"};
constexpr char kFontObfuscation[] = "http://www.idpf.org/2008/embedding";
constexpr char kDrmCipher[] = "http://www.w3.org/2001/04/xmlenc#aes256-cbc";

// How the book is made, from the input's first bytes.
enum class ContainerShape : std::uint8_t { kStandard, kPathFromInput, kWholeInput, kMissing };
enum class PackageShape : std::uint8_t { kTitleFromInput, kExtraFromInput, kWholeInput, kHref };
enum class EncryptionShape : std::uint8_t { kNone, kFontsOnly, kChapterLocked, kWholeInput };
enum class Damage : std::uint8_t { kNone, kCut, kFlip, kNoneEither };

struct BookShape {
    ContainerShape container;
    PackageShape package;
    EncryptionShape encryption;
    bool rawChapters; // chapters as they stand, not inside an XHTML document
    bool stored;      // members kept as they are, not deflated
    std::size_t chapterCount;
    const char* firstChapterType;
    bool secondNotLinear; // the spine marks chapter 2 linear="no"
    bool firstAgain;      // the spine names chapter 1 once more at its end
    Damage damage;
    std::size_t damageAt;
    std::uint8_t flip;
    int bound;
};

BookShape TakeShape(FuzzInput& input) {
    std::uint8_t parts = TakeByte(input);
    std::uint8_t chapters = TakeByte(input);
    BookShape shape;
    shape.container = ContainerShape(parts & 3);
    shape.package = PackageShape(parts >> 2 & 3);
    shape.rawChapters = parts & 0x10;
    shape.stored = parts & 0x20;
    shape.encryption = EncryptionShape(parts >> 6);
    shape.chapterCount = 1 + (chapters & 3);
    shape.firstChapterType = kMediaTypes[chapters >> 2 & 3];
    shape.secondNotLinear = chapters & 0x10;
    shape.firstAgain = chapters & 0x20;
    shape.damage = Damage(chapters >> 6);
    shape.damageAt = TakeByte(input);
    shape.damageAt |= std::size_t(TakeByte(input)) << 8;
    shape.flip = TakeByte(input);
    if (shape.damage == Damage::kFlip && shape.flip == 0) shape.flip = 1;
    if (shape.damage != Damage::kFlip) shape.flip = 0;
    shape.bound = 1 + TakeByte(input);
    return shape;
}

// The rest of the input cut at its 0 bytes: the container's part, the
// package's, a part for each chapter, then the encryption list's. A part the
// input does not reach is empty.
struct BookParts {
    std::vector<std::string> parts;
    std::string Part(std::size_t i) const { return i < parts.size() ? parts[i] : ""; }
    std::string Container() const { return Part(0); }
    std::string Package() const { return Part(1); }
    std::string Chapter(std::size_t k) const { return Part(2 + k); }
    std::string Encryption() const { return Part(2 + kMostChapters); }
};

BookParts SplitParts(const FuzzInput& input) {
    BookParts book;
    std::string part;
    for (std::size_t i = 0; i < input.size; i++) {
        if (input.bytes[i] != 0) {
            part += char(input.bytes[i]);
            continue;
        }
        book.parts.push_back(part);
        part.clear();
    }
    book.parts.push_back(part);
    return book;
}

// `text` with what would break the markup around it left out: only printable
// ASCII stays, and markup characters become entities.
std::string XmlSafeText(const std::string& text) {
    std::string safe;
    for (char c : text) {
        if (c == '<')
            safe += "&lt;";
        else if (c == '>')
            safe += "&gt;";
        else if (c == '&')
            safe += "&amp;";
        else if (c == '"')
            safe += "&quot;";
        else if (c >= 32 && c < 127)
            safe += c;
    }
    return safe;
}

std::string ContainerDocument(const std::string& packagePath) {
    return "<?xml version=\"1.0\"?>\n<container version=\"1.0\" "
           "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n<rootfiles>\n"
           "<rootfile full-path=\"" +
           packagePath +
           "\" media-type=\"application/oebps-package+xml\"/>\n</rootfiles>\n</container>\n";
}

std::string ChapterHref(const BookShape& shape, const BookParts& parts, std::size_t k) {
    if (k == 0 && shape.package == PackageShape::kHref) return parts.Package();
    return "ch" + std::to_string(k) + ".xhtml";
}

std::string PackageDocument(const BookShape& shape, const BookParts& parts) {
    std::string title = "Fuzzed", extra;
    if (shape.package == PackageShape::kTitleFromInput) title = XmlSafeText(parts.Package());
    if (shape.package == PackageShape::kExtraFromInput) extra = parts.Package();
    std::string manifest, spine;
    for (std::size_t k = 0; k < shape.chapterCount; k++) {
        std::string id = "c" + std::to_string(k);
        std::string type = k == 0 ? shape.firstChapterType : kMediaTypes[0];
        manifest += "<item id=\"" + id + "\" href=\"" + ChapterHref(shape, parts, k) + "\"" +
                    (type.empty() ? "" : " media-type=\"" + type + "\"") + "/>\n";
        bool notLinear = k == 1 && shape.secondNotLinear;
        spine += "<itemref idref=\"" + id + "\"" + (notLinear ? " linear=\"no\"" : "") + "/>\n";
    }
    if (shape.firstAgain) spine += "<itemref idref=\"c0\"/>\n";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" "
           "unique-identifier=\"id\">\n"
           "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
           "<dc:identifier id=\"id\">urn:fuzz</dc:identifier>\n<dc:title>" +
           title + "</dc:title>\n</metadata>\n<manifest>\n" + manifest + "</manifest>\n" + extra +
           "\n<spine>\n" + spine + "</spine>\n</package>\n";
}

std::string EncryptionDocument(const char* algorithm, const std::string& uri) {
    return "<?xml version=\"1.0\"?>\n<encryption "
           "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\" "
           "xmlns:enc=\"http://www.w3.org/2001/04/xmlenc#\">\n<enc:EncryptedData>"
           "<enc:EncryptionMethod Algorithm=\"" +
           std::string(algorithm) + "\"/><enc:CipherData><enc:CipherReference URI=\"" + uri +
           "\"/></enc:CipherData></enc:EncryptedData>\n</encryption>\n";
}

void AddContainer(const BookShape& shape, const BookParts& parts, std::vector<ZipMember>& zip,
                  std::string& packagePath) {
    packagePath = kPackagePath;
    switch (shape.container) {
    case ContainerShape::kStandard:
        zip.push_back({"META-INF/container.xml", ContainerDocument(packagePath)});
        break;
    case ContainerShape::kPathFromInput:
        packagePath = parts.Container();
        zip.push_back({"META-INF/container.xml", ContainerDocument(packagePath)});
        break;
    case ContainerShape::kWholeInput:
        zip.push_back({"META-INF/container.xml", parts.Container()});
        break;
    case ContainerShape::kMissing: break;
    }
}

void AddEncryption(const BookShape& shape, const BookParts& parts, std::vector<ZipMember>& zip) {
    std::string list;
    switch (shape.encryption) {
    case EncryptionShape::kNone: return;
    case EncryptionShape::kFontsOnly:
        list = EncryptionDocument(kFontObfuscation, "OEBPS/ch0.xhtml");
        break;
    case EncryptionShape::kChapterLocked:
        list = EncryptionDocument(kDrmCipher, parts.Encryption());
        break;
    case EncryptionShape::kWholeInput: list = parts.Encryption(); break;
    }
    zip.push_back({"META-INF/encryption.xml", list});
}

// The members of the book, in the order a book keeps them.
std::vector<ZipMember> BookZip(const BookShape& shape, const BookParts& parts) {
    std::vector<ZipMember> zip = {{"mimetype", "application/epub+zip", true}};
    std::string packagePath;
    AddContainer(shape, parts, zip, packagePath);
    std::string package = shape.package == PackageShape::kWholeInput
                              ? parts.Package()
                              : PackageDocument(shape, parts);
    if (!packagePath.empty()) zip.push_back({packagePath, package});
    for (std::size_t k = 0; k < shape.chapterCount; k++) {
        std::string body = parts.Chapter(k);
        std::string name = "OEBPS/" + ChapterHref(shape, parts, k);
        zip.push_back({name, shape.rawChapters ? body : XhtmlDocument(body)});
    }
    AddEncryption(shape, parts, zip);
    for (std::size_t i = 1; i < zip.size(); i++) zip[i].stored = shape.stored;
    return zip;
}

// True when the book is whole and nothing in it may stop the reading.
bool ReadsWithoutStop(const BookShape& shape, std::size_t inputSize) {
    return shape.container == ContainerShape::kStandard &&
           shape.package == PackageShape::kTitleFromInput &&
           (shape.encryption == EncryptionShape::kNone ||
            shape.encryption == EncryptionShape::kFontsOnly) &&
           (shape.damage == Damage::kNone || shape.damage == Damage::kNoneEither) &&
           inputSize < kMostWholeBookBytes;
}

} // namespace

// The input: a byte for the shapes of the container, the package, the
// encryption list and the members; a byte for the chapters, the spine and
// the damage; two bytes for where the damage falls and one for how; a byte
// for the lines' bound; then the parts, cut at 0 bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input{data, size};
    BookShape shape = TakeShape(input);
    BookParts parts = SplitParts(input);
    MemoryFile file = NewMemoryFile();
    try {
        WriteZip(file.path, BookZip(shape, parts));
    } catch (const std::runtime_error&) {
        // libarchive refused a member's name the input made (an empty one).
        FreeMemoryFile(file);
        return 0;
    }
    if (shape.damage == Damage::kCut || shape.damage == Damage::kFlip)
        DamageMemoryFile(file, shape.damageAt, shape.flip);

    TextReading reading = ReadTextToEnd(file.path, shape.bound);
    FreeMemoryFile(file);
    // A book whose chapters hold no text stops, as it should, with exit code 1.
    bool noText = reading.lines.empty() && reading.exitCode == 1;
    if (ReadsWithoutStop(shape, size))
        FuzzExpect(!reading.stopped || noText,
                   "a whole book of the skeletons reads without a stop, unless it has no text");
    return 0;
}
