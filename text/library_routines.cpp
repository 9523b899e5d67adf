/*
 * Wraps dlopen and dlsym so that a failure comes back as null plus a message in `why`.
 */
#include "text/library_routines.h"

#include <dlfcn.h>

void* OpenSharedLibrary(const char* soname, std::string& why) {
    // RTLD_NOW makes an unresolvable function fail here, not at its first call.
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* error = dlerror();
        why = error != nullptr ? error : std::string(soname) + " cannot be loaded";
    }
    return library;
}

void* FindLibraryRoutine(void* library, const char* soname, const char* name, std::string& why) {
    void* routine = dlsym(library, name);
    if (routine == nullptr) why = std::string(soname) + " has no " + name;
    return routine;
}
