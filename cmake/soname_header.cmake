# Script mode (cmake -P): writes OUTPUT, a header that defines MACRO as the
# soname of LIBRARY, read as the build reads those of the optional libraries.
include(${CMAKE_CURRENT_LIST_DIR}/library_soname.cmake)
kelvarin_library_soname(soname "${LIBRARY}")
file(WRITE "${OUTPUT}" "#define ${MACRO} \"${soname}\"\n")
