#include "terminal/sound_library.h"

#include <string>

#include "text/library_routines.h"

namespace {

// The soname the program would be linked against: version 2 of the API.
constexpr char kAlsaSoname[] = "libasound.so.2";

AlsaLibrary gAlsa;
bool gTried = false;
bool gLoaded = false;

bool FindRoutines(void* library) {
    std::string why;
#define KELVARIN_ALSA_FIND(name)                                                                   \
    if (!FindRoutine(gAlsa.name, library, kAlsaSoname, #name, why)) return false;
    KELVARIN_ALSA_ROUTINES(KELVARIN_ALSA_FIND)
#undef KELVARIN_ALSA_FIND
    return true;
}

} // namespace

const AlsaLibrary* LoadAlsaLibrary() {
    if (!gTried) {
        gTried = true;
        std::string why;
        void* library = OpenSharedLibrary(kAlsaSoname, why);
        gLoaded = library != nullptr && FindRoutines(library);
    }
    return gLoaded ? &gAlsa : nullptr;
}
