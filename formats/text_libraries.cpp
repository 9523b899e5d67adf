#include "formats/text_libraries.h"

#include <string>

#include "text/library_routines.h"

namespace {

// The sonames of the versions whose headers the program is built with.
static_assert(ARCHIVE_VERSION_NUMBER >= 3000000 && ARCHIVE_VERSION_NUMBER < 4000000);
static_assert(LIBXML_VERSION >= 20900 && LIBXML_VERSION < 30000);
constexpr char kArchiveSoname[] = "libarchive.so.13";
constexpr char kXmlSoname[] = "libxml2.so.2";

TextLibraries gLibraries;
bool gTried = false;
bool gLoaded = false;
std::string gWhy;

// Finds every routine of `library`; gives false and says which one is missing.
bool FindArchiveRoutines(void* library) {
#define KELVARIN_FIND(name)                                                                        \
    if (!FindRoutine(gLibraries.name, library, kArchiveSoname, #name, gWhy)) return false;
    KELVARIN_ARCHIVE_ROUTINES(KELVARIN_FIND)
#undef KELVARIN_FIND
    return true;
}

bool FindXmlRoutines(void* library) {
#define KELVARIN_FIND(name)                                                                        \
    if (!FindRoutine(gLibraries.name, library, kXmlSoname, #name, gWhy)) return false;
    KELVARIN_XML_ROUTINES(KELVARIN_FIND)
#undef KELVARIN_FIND
    if (!FindRoutine(gLibraries.xmlFreeRoutine, library, kXmlSoname, "xmlFree", gWhy)) return false;
    if (*gLibraries.xmlFreeRoutine == nullptr) {
        gWhy = std::string(kXmlSoname) + " has no xmlFree";
        return false;
    }
    return true;
}

} // namespace

bool LoadTextLibraries(std::string_view& why) {
    if (!gTried) {
        gTried = true;
        void* archiveLibrary = OpenSharedLibrary(kArchiveSoname, gWhy);
        void* xmlLibrary = archiveLibrary ? OpenSharedLibrary(kXmlSoname, gWhy) : nullptr;
        gLoaded = xmlLibrary && FindArchiveRoutines(archiveLibrary) && FindXmlRoutines(xmlLibrary);
        if (gLoaded) gLibraries.xmlInitParser();
    }
    why = gWhy;
    return gLoaded;
}

const TextLibraries& TextLibs() {
    return gLibraries;
}

void FreeXmlString(xmlChar* text) {
    if (text) (*gLibraries.xmlFreeRoutine)(text);
}
