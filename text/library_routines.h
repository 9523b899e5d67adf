// Libraries loaded when first needed: the sound output (ALSA) and the book
// formats (libarchive, libxml2) open their shared library with dlopen() and
// find the routines they call in it, so that a run that needs none of them
// never maps or relocates them, and a machine without one runs on without
// what it gives. The sonames come from the build, which reads them from the
// library files it found, and are declared in the program's .note.dlopen.
//
// Every such library is loaded in the same shape: an X-macro list of its
// routines, a table of typed pointers filled from that list, and one
// LibraryLoad that LoadLibraryOnce opens the library through.
#pragma once

#include <string>

// Opens the shared library `soname`; null, with `why` set, when it cannot be
// loaded.
void* OpenSharedLibrary(const char* soname, std::string& why);

// The routine (or variable) `name` of `library`, opened from `soname`; null,
// with `why` set to "SONAME has no NAME", when it has none.
void* FindLibraryRoutine(void* library, const char* soname, const char* name, std::string& why);

// Sets `slot`, a pointer to the routine `name`, from `library`; gives false
// when the library has no such routine.
template <typename Routine>
bool FindRoutine(Routine& slot, void* library, const char* soname, const char* name,
                 std::string& why) {
    slot = reinterpret_cast<Routine>(FindLibraryRoutine(library, soname, name, why));
    return slot != nullptr;
}

// What became of loading one library: it is tried once, and stays open for
// the program's life when it could be loaded.
struct LibraryLoad {
    explicit LibraryLoad(const char* name) : soname(name) {}
    const char* soname;
    bool tried = false;
    bool loaded = false;
    std::string why; // why it could not be loaded: the loader's words
};

// Loads `load`'s library the first time: opens it and gives it to
// `findRoutines(library, soname, why)`, which fills the caller's table and
// gives false (with `why`) when a routine is missing. Every later call gives
// the first one's outcome without trying again.
template <typename FindRoutines>
bool LoadLibraryOnce(LibraryLoad& load, FindRoutines findRoutines) {
    if (!load.tried) {
        load.tried = true;
        void* library = OpenSharedLibrary(load.soname, load.why);
        load.loaded = library != nullptr && findRoutines(library, load.soname, load.why);
    }
    return load.loaded;
}
