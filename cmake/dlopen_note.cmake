# The .note.dlopen of the program: one entry for each optional library the
# build found, with the soname read from its file (library_soname.cmake).

set(KELVARIN_DLOPEN_ENTRIES "")

# Adds a library the program may load: `feature` names what it gives, in
# `description`; `priority` is "recommended" or "suggested".
function(kelvarin_dlopen_entry feature description priority soname)
  list(APPEND KELVARIN_DLOPEN_ENTRIES "{\"feature\":\"${feature}\",\"description\":\
\"${description}\",\"priority\":\"${priority}\",\"soname\":[\"${soname}\"]}")
  set(KELVARIN_DLOPEN_ENTRIES "${KELVARIN_DLOPEN_ENTRIES}" PARENT_SCOPE)
endfunction()

# Writes the note's source, `output`, from the entries added.
function(kelvarin_write_dlopen_note output)
  string(JOIN "," json ${KELVARIN_DLOPEN_ENTRIES})
  string(REPLACE "\"" "\\\"" KELVARIN_DLOPEN_JSON_LITERAL "[${json}]")
  configure_file(${CMAKE_SOURCE_DIR}/cmake/dlopen_note.cpp.in "${output}" @ONLY)
endfunction()
