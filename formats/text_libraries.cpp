#include "formats/text_libraries.h"

#include <cstdlib>
#include <string>

#include "formats/library_versions.h"
#include "text/library_routines.h"

#if !defined(KELVARIN_ARCHIVE_SONAME) || !defined(KELVARIN_XML_SONAME)
#error "KELVARIN_ARCHIVE_SONAME and KELVARIN_XML_SONAME must be defined by the build"
#endif

namespace {

// The headers' versions whose interface the tables are written against.
static_assert(ARCHIVE_VERSION_NUMBER >= 3000000 && ARCHIVE_VERSION_NUMBER < 4000000);
static_assert(LIBXML_VERSION >= 20900 && LIBXML_VERSION < 30000);

TextLibraries gLibraries;
LibraryLoad gArchiveLoad{KELVARIN_ARCHIVE_SONAME};
LibraryLoad gXmlLoad{KELVARIN_XML_SONAME};

bool FindArchiveRoutines(void* library, const char* soname, std::string& why) {
#define KELVARIN_FIND(name)                                                                        \
    if (!FindRoutine(gLibraries.name, library, soname, #name, why)) return false;
    KELVARIN_ARCHIVE_ROUTINES(KELVARIN_FIND)
#undef KELVARIN_FIND
    return true;
}

// libxml2's routines, and its xmlFree, a variable that must hold a routine.
// The parser is made ready here, once.
void IgnoreLibraryMessage(void*, const char*, ...) {}
void IgnoreLibraryError(void*, xmlErrorPtr) {}

bool FindXmlRoutines(void* library, const char* soname, std::string& why) {
#define KELVARIN_FIND(name)                                                                        \
    if (!FindRoutine(gLibraries.name, library, soname, #name, why)) return false;
    KELVARIN_XML_ROUTINES(KELVARIN_FIND)
#undef KELVARIN_FIND
    if (!FindRoutine(gLibraries.xmlFreeRoutine, library, soname, "xmlFree", why)) return false;
    if (*gLibraries.xmlFreeRoutine == nullptr) {
        why = std::string(soname) + " has no xmlFree";
        return false;
    }
    if (!FindRoutine(gLibraries.xmlParserVersionNumber, library, soname, "xmlParserVersion", why))
        return false;
    gLibraries.xmlInitParser();
    // What the library would write of its own on the standard error (such
    // as a lack of memory) goes nowhere: the readers learn of it from the
    // parser's last error and say it in the program's words.
    gLibraries.xmlSetGenericErrorFunc(nullptr, IgnoreLibraryMessage);
    gLibraries.xmlSetStructuredErrorFunc(nullptr, IgnoreLibraryError);
    return true;
}

} // namespace

bool LoadTextLibraries(std::string_view& why) {
    bool loaded = LoadLibraryOnce(gArchiveLoad, FindArchiveRoutines) &&
                  LoadLibraryOnce(gXmlLoad, FindXmlRoutines);
    why = !gArchiveLoad.loaded ? gArchiveLoad.why : gXmlLoad.why;
    return loaded;
}

const TextLibraries& TextLibs() {
    return gLibraries;
}

std::string ArchiveLibraryVersion() {
    if (!LoadLibraryOnce(gArchiveLoad, FindArchiveRoutines)) return "";
    const char* version = gLibraries.archive_version_string();
    return version ? version : "";
}

std::string XmlLibraryVersion() {
    if (!LoadLibraryOnce(gXmlLoad, FindXmlRoutines)) return "";
    // A number of five digits or more: major, then minor and patch of two each.
    const char* digits = *gLibraries.xmlParserVersionNumber;
    long number = digits ? std::strtol(digits, nullptr, 10) : 0;
    return "libxml2 " + std::to_string(number / 10000) + "." + std::to_string(number / 100 % 100) +
           "." + std::to_string(number % 100);
}

void FreeXmlString(xmlChar* text) {
    if (text) (*gLibraries.xmlFreeRoutine)(text);
}
