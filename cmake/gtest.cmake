# GoogleTest is built from Debian's sources, so that the native and the cross build use the same copy.
set(VTR_GTEST_SRC /usr/src/googletest CACHE PATH "GoogleTest sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${VTR_GTEST_SRC} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)
# GoogleTest is the tests' own code: it builds with their flags (for the sanitizer build,
# without optimization and without the undefined-behaviour checks; AddressSanitizer stays),
# in about half the time it takes with the library flags.
foreach(t gtest gtest_main gmock gmock_main)
  vtr_test_flags(${t})
endforeach()
