# Builds one layering probe (tests/layering/CMakeLists.txt) in BUILD_DIR.
# EXPECT "builds": the build succeeds. EXPECT "not-found": the build fails,
# and the reason is that HEADER is not found (GCC and Clang words).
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
else()
  message(FATAL_ERROR "EXPECT is builds or not-found, not '${EXPECT}'")
endif()
