# The soname of a shared library, read from the library file itself (the
# SONAME entry of its dynamic section), so that the program opens the library
# it was built against whatever its version: libxml2.so.2 here, libxml2.so.16
# elsewhere. Works at configure time and in script mode (cmake -P).

# Sets `variable` to the soname of `library_file`; stops the configuration
# when the file has none.
function(kelvarin_library_soname variable library_file)
  if(CMAKE_READELF)
    set(readelf "${CMAKE_READELF}")
  else()
    find_program(KELVARIN_READELF NAMES readelf REQUIRED)
    set(readelf "${KELVARIN_READELF}")
  endif()
  execute_process(COMMAND "${readelf}" -d "${library_file}"
    OUTPUT_VARIABLE dynamic ERROR_VARIABLE failure RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${library_file}: readelf -d failed: ${failure}")
  endif()
  if(NOT dynamic MATCHES "\\(SONAME\\)[^\n]*\\[([^]\n]+)\\]")
    message(FATAL_ERROR "${library_file} names no soname")
  endif()
  set(${variable} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# Sets `variable` to the soname of the library lib`name` among the files that
# pkg_check_modules found for `prefix` (its <prefix>_LINK_LIBRARIES).
function(kelvarin_pkg_library_soname variable prefix name)
  foreach(file IN LISTS ${prefix}_LINK_LIBRARIES)
    get_filename_component(file_name "${file}" NAME)
    if(file_name MATCHES "^lib${name}\\.so")
      kelvarin_library_soname(soname "${file}")
      set(${variable} "${soname}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "pkg-config names no shared lib${name} for ${prefix}: "
    "${${prefix}_LINK_LIBRARIES}")
endfunction()
