// The versions of the libraries the formats load when first needed, for
// --version (their routines are in text_libraries.h).
#pragma once

#include <string>

// "libarchive 3.6.2" and "libxml2 2.9.14": each loads its library, and gives
// "" when it cannot be loaded.
std::string ArchiveLibraryVersion();
std::string XmlLibraryVersion();
