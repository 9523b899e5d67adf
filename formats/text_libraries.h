// The routines of libarchive and libxml2 that the text sources use, loaded
// with the libraries when the first text that needs them is read: a plain
// text never loads them, so that the program starts as fast and as small as
// it did without them. The headers are the libraries' own; every call goes
// through the table, as TextLibs().archive_read_new().
#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <libxml/HTMLparser.h>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlreader.h>
#include <string_view>

#define KELVARIN_ARCHIVE_ROUTINES(X)                                                               \
    X(archive_entry_pathname)                                                                      \
    X(archive_entry_pathname_utf8)                                                                 \
    X(archive_entry_size)                                                                          \
    X(archive_entry_size_is_set)                                                                   \
    X(archive_error_string)                                                                        \
    X(archive_filter_bytes)                                                                        \
    X(archive_read_data)                                                                           \
    X(archive_read_free)                                                                           \
    X(archive_read_new)                                                                            \
    X(archive_read_next_header)                                                                    \
    X(archive_read_open1)                                                                          \
    X(archive_read_open_fd)                                                                        \
    X(archive_read_set_callback_data)                                                              \
    X(archive_read_set_read_callback)                                                              \
    X(archive_read_support_filter_bzip2)                                                           \
    X(archive_read_support_filter_gzip)                                                            \
    X(archive_read_support_filter_xz)                                                              \
    X(archive_read_support_filter_zstd)                                                            \
    X(archive_read_support_format_raw)                                                             \
    X(archive_read_support_format_empty)                                                           \
    X(archive_read_support_format_zip_streamable)                                                  \
    X(archive_set_error)                                                                           \
    X(archive_version_string)

#define KELVARIN_XML_ROUTINES(X)                                                                   \
    X(htmlCreatePushParserCtxt)                                                                    \
    X(htmlCtxtUseOptions)                                                                          \
    X(htmlFreeParserCtxt)                                                                          \
    X(htmlParseChunk)                                                                              \
    X(xmlCtxtGetLastError)                                                                         \
    X(xmlFreeDoc)                                                                                  \
    X(xmlFreeTextReader)                                                                           \
    X(xmlInitParser)                                                                               \
    X(xmlReaderForIO)                                                                              \
    X(xmlStopParser)                                                                               \
    X(xmlSwitchEncoding)                                                                           \
    X(xmlTextReaderConstLocalName)                                                                 \
    X(xmlTextReaderConstNamespaceUri)                                                              \
    X(xmlTextReaderGetAttribute)                                                                   \
    X(xmlTextReaderNodeType)                                                                       \
    X(xmlTextReaderRead)                                                                           \
    X(xmlTextReaderReadString)                                                                     \
    X(xmlTextReaderSetStructuredErrorHandler)                                                      \
    X(xmlSetGenericErrorFunc)                                                                      \
    X(xmlSetStructuredErrorFunc)

struct TextLibraries {
#define KELVARIN_TEXT_ROUTINE(name) decltype(&::name) name;
    KELVARIN_ARCHIVE_ROUTINES(KELVARIN_TEXT_ROUTINE)
    KELVARIN_XML_ROUTINES(KELVARIN_TEXT_ROUTINE)
#undef KELVARIN_TEXT_ROUTINE
    xmlFreeFunc* xmlFreeRoutine;               // libxml2's xmlFree, a variable
    const char* const* xmlParserVersionNumber; // libxml2's version, as "20914"
};

// Loads both libraries, once; gives false when they cannot be loaded, and
// then `why` names the library and the loader's words.
bool LoadTextLibraries(std::string_view& why);

// The loaded routines; only after LoadTextLibraries gave true.
const TextLibraries& TextLibs();

// Frees what libxml2 gave (a string), as its xmlFree does.
void FreeXmlString(xmlChar* text);
