#include "terminal/sound_library.h"

#include <dlfcn.h>

namespace {

// The soname the program would be linked against: version 2 of the API.
constexpr char kAlsaSoname[] = "libasound.so.2";

AlsaLibrary gAlsa;
bool gTried = false;
bool gLoaded = false;

bool FindRoutines(void* library) {
#define KELVARIN_ALSA_FIND(name)                                                                   \
    gAlsa.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));                       \
    if (gAlsa.name == nullptr) return false;
    KELVARIN_ALSA_ROUTINES(KELVARIN_ALSA_FIND)
#undef KELVARIN_ALSA_FIND
    return true;
}

} // namespace

const AlsaLibrary* LoadAlsaLibrary() {
    if (!gTried) {
        gTried = true;
        void* library = dlopen(kAlsaSoname, RTLD_NOW | RTLD_LOCAL);
        gLoaded = library != nullptr && FindRoutines(library);
    }
    return gLoaded ? &gAlsa : nullptr;
}
