// Libraries loaded when first needed: the sound output, the book formats and
// the reading log each open their shared library with dlopen() and find the
// routines they call in it, so that a run that needs none of them never maps
// or relocates them. Each keeps its routines in a table of typed pointers.
#pragma once

#include <string>

// Opens the shared library `soname`; null, with `why` set, when it cannot be
// loaded.
void* OpenSharedLibrary(const char* soname, std::string& why);

// The routine `name` of `library` (opened from `soname`); null, with `why`
// set to "SONAME has no NAME", when it has none.
void* FindLibraryRoutine(void* library, const char* soname, const char* name, std::string& why);

// Sets `slot`, a pointer to the routine `name`, from `library`; gives false
// when the library has no such routine.
template <typename Routine>
bool FindRoutine(Routine& slot, void* library, const char* soname, const char* name,
                 std::string& why) {
    slot = reinterpret_cast<Routine>(FindLibraryRoutine(library, soname, name, why));
    return slot != nullptr;
}
