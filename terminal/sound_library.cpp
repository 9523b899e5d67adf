/*
 * Resolves the whole list of ALSA routines by name into one static table, which callers get only
 * when every lookup succeeded.
 */
#include "terminal/sound_library.h"

#include "text/library_routines.h"

#ifndef KELVARIN_ALSA_SONAME
#error "KELVARIN_ALSA_SONAME must be defined by the build (the soname of the ALSA it found)"
#endif

namespace {

AlsaLibrary gAlsa;
LibraryLoad gAlsaLoad{KELVARIN_ALSA_SONAME};

bool FindAlsaRoutines(void* library, const char* soname, std::string& why) {
#define KELVARIN_ALSA_FIND(name)                                                                   \
    if (!FindRoutine(gAlsa.name, library, soname, #name, why)) return false;
    // The first missing routine returns false, so the table may stay partly filled.
    KELVARIN_ALSA_ROUTINES(KELVARIN_ALSA_FIND)
#undef KELVARIN_ALSA_FIND
    return true;
}

} // namespace

const AlsaLibrary* LoadAlsaLibrary() {
    return LoadLibraryOnce(gAlsaLoad, FindAlsaRoutines) ? &gAlsa : nullptr;
}
