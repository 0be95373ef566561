# Builds one probe (tests/layering/CMakeLists.txt, tests/window/CMakeLists.txt)
# in BUILD_DIR.
# EXPECT "builds": the build succeeds. EXPECT "not-found": the build fails,
# and the reason is that HEADER is not found (GCC and Clang words).
# EXPECT "refused": the build fails because the check of the library's
# includes refuses HEADER; and LIBRARY's own build checks its includes: CHECK
# names the check its build sets up ("" : none), which must be among the
# targets it depends on, LIBRARY_DEPENDS (joined by "|").

cmake_minimum_required(VERSION 3.25)
if(EXPECT STREQUAL "refused")
  if(NOT CHECK)
    message(FATAL_ERROR "${LIBRARY} builds without checking its includes: "
                        "its build sets up no check (tolvik_check_includes)")
  endif()
  string(REPLACE "|" ";" LIBRARY_DEPENDS "${LIBRARY_DEPENDS}")
  if(NOT CHECK IN_LIST LIBRARY_DEPENDS)
    message(FATAL_ERROR "${LIBRARY} builds without checking its includes: "
                        "it does not depend on its check ${CHECK}")
  endif()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(REGEX REPLACE "([][.*+?^$()|\\\\])" "\\\\\\1" header_pattern "${HEADER}")
if(EXPECT STREQUAL "builds")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${TARGET} should build and does not:\n${output}")
  endif()
elseif(EXPECT STREQUAL "not-found")
  if(result EQUAL 0)
    message(FATAL_ERROR "${TARGET} builds: ${HEADER} is visible where it must not be")
  endif()
  if(NOT output MATCHES "'?${header_pattern}'?(: No such file or directory| file not found)")
    message(FATAL_ERROR "${TARGET} fails, but not because ${HEADER} is not found:\n${output}")
  endif()
elseif(EXPECT STREQUAL "refused")
  if(result EQUAL 0)
    message(FATAL_ERROR "${TARGET} builds: ${HEADER} is reached out of the library's folder")
  endif()
  if(NOT output MATCHES "Include out of the library's reach" OR NOT output MATCHES "\"${header_pattern}\"")
    message(FATAL_ERROR "${TARGET} fails, but not because its include of ${HEADER} is refused:\n${output}")
  endif()
else()
  message(FATAL_ERROR "EXPECT is builds, not-found or refused, not '${EXPECT}'")
endif()
