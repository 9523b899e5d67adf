// A libxml2 whose soname is not libxml2.so.2: the build reads the soname from
// the library file the linker would take (the stub's libxml2stub.so), and
// the formats' loader, built with that soname, opens it and finds in it every
// routine it calls.
#include <gtest/gtest.h>

#include "formats/library_versions.h"

namespace {

TEST(OtherSoname, TheSonameIsReadFromTheLibraryAndTheLoaderOpensIt) {
    EXPECT_STREQ(KELVARIN_XML_SONAME, "libxml2stub.so.16");
    EXPECT_EQ(XmlLibraryVersion(), "libxml2 2.16.0");
}

} // namespace
