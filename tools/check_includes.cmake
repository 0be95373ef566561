# Checks the includes of a library's own code (run by the build; see
# tolvik_check_includes in the top CMakeLists.txt). The compiler looks for
# #include "..." first beside the including file, so an include that climbs
# out of the library's folder ("../console/x.h") or names an absolute path
# would reach code the library must not see, in spite of its include root.
# Every quoted include must therefore name a header of a folder the library
# sees, as folder/file ("model/growth.h"); no include may name an absolute
# path or a "..".
#
#   cmake -DFILES="a.cpp|a.h" -DFOLDERS="model|rtl" -DSTAMP=stamp -P check_includes.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" FILES "${FILES}")
string(REPLACE "|" ";" FOLDERS "${FOLDERS}")
set(errors "")
foreach(file IN LISTS FILES)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "#[ \t]*include[ \t]*([<\"])([^>\"]*)[>\"]")
      continue()
    endif()
    set(form "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    set(reason "")
    if(name MATCHES "^/" OR name MATCHES "^[A-Za-z]:")
      set(reason "names an absolute path")
    elseif(name MATCHES "(^|/)\\.\\.(/|$)")
      set(reason "climbs out of its folder")
    elseif(form STREQUAL "\"")
      string(REGEX MATCH "^[^/]*" first "${name}")
      if(NOT name MATCHES "/" OR NOT first IN_LIST FOLDERS)
        string(REPLACE ";" "/, " seen "${FOLDERS}")
        set(reason "is not a header of ${seen}/ named as folder/file")
      endif()
    endif()
    if(reason)
      string(APPEND errors "${file}: #include ${form}${name}${form} ${reason}\n")
    endif()
  endforeach()
endforeach()
if(errors)
  message(FATAL_ERROR "Include out of the library's reach:\n${errors}")
endif()
file(TOUCH "${STAMP}")
