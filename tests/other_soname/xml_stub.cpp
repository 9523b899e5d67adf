// A stand-in for a libxml2 built with another soname (as 2.14 and later are
// libxml2.so.16): a shared library that has every routine and variable the
// program looks up in libxml2, doing nothing, and says it is version 2.16.0.
extern "C" {

void htmlCreatePushParserCtxt() {}
void htmlCtxtUseOptions() {}
void htmlFreeParserCtxt() {}
void htmlParseChunk() {}
void xmlCtxtGetLastError() {}
void xmlFreeDoc() {}
void xmlFreeTextReader() {}
void xmlInitParser() {}
void xmlReaderForIO() {}
void xmlStopParser() {}
void xmlSwitchEncoding() {}
void xmlTextReaderConstLocalName() {}
void xmlTextReaderConstNamespaceUri() {}
void xmlTextReaderGetAttribute() {}
void xmlTextReaderNodeType() {}
void xmlTextReaderRead() {}
void xmlTextReaderReadString() {}
void xmlTextReaderSetStructuredErrorHandler() {}
// Called at load, so with the types the program calls them with.
struct _xmlError;
void xmlSetGenericErrorFunc(void*, void (*)(void*, const char*, ...)) {}
void xmlSetStructuredErrorFunc(void*, void (*)(void*, _xmlError*)) {}

static void FreeNothing(void*) {}
void (*xmlFree)(void*) = FreeNothing;
const char* xmlParserVersion = "21600";
}
