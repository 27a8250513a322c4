# Sources build in batches (CMake's unity build): each batch parses the project's headers
# once and generates the inline functions and templates they share once. 0 builds each
# source alone.
set(VTR_UNITY_BATCH 16 CACHE STRING "Sources per batch of the libraries (0: no batches)")
set(VTR_TEST_UNITY_BATCH 8 CACHE STRING "Sources per batch of the tests (0: no batches)")
function(vtr_unity target batch)
  if(batch GREATER 0)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
    # GCC takes a batch's sources for included files and would warn of types in anonymous
    # namespaces that other types use.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()

# One static library per folder; tests beside the code, linking the same library.
function(vtr_add_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  vtr_warnings(${name})
  vtr_use_pch(${name} lib)
  vtr_unity(${name} ${VTR_UNITY_BATCH})
endfunction()

# Flags of the tests' own sources only (the libraries they test keep the build's flags).
set(VTR_TEST_CXX_FLAGS "" CACHE STRING "Compiler flags of test sources, after the build's")
function(vtr_test_flags target)
  # The undefined-behaviour checks in the tests' own code cost a third of their build time
  # (at -O0 each check is code of its own) and check only the tests; the code under test
  # keeps them. AddressSanitizer stays: a test's own overrun is still caught.
  if(VTR_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
  endif()
  # The fuzzer's coverage counts only in the code under test; in the tests' own code it
  # would cost build and run time and guide nothing.
  if(VTR_FUZZ)
    target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
  if(VTR_TEST_CXX_FLAGS)
    separate_arguments(flags UNIX_COMMAND "${VTR_TEST_CXX_FLAGS}")
    target_compile_options(${target} PRIVATE ${flags})
  endif()
endfunction()

function(vtr_add_test name)
  if(NOT VTR_TESTS)
    return()
  endif()
  # PROPERTIES go to every test of the target (a RESOURCE_LOCK, for instance).
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PROPERTIES" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  # Each test process with a configuration folder of its own (tests/support/ownconfig.cpp).
  if(NOT TARGET vtr_test_ownconfig)
    add_library(vtr_test_ownconfig OBJECT ${PROJECT_SOURCE_DIR}/tests/support/ownconfig.cpp)
    vtr_warnings(vtr_test_ownconfig)
  endif()
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gmock_main vtr_test_ownconfig)
  vtr_warnings(${name})
  vtr_test_flags(${name})
  vtr_use_pch(${name} tests)
  vtr_unity(${name} ${VTR_TEST_UNITY_BATCH})
  if(A_PROPERTIES)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES ${A_PROPERTIES})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# Reference values from an independent source: a Python script under tests/fixtures/ (with
# Debian's numpy and scipy) writes a C++ include file at build time, which the test target
# includes by name. Further arguments are the modules the script imports.
find_program(VTR_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
function(vtr_python_fixture target script output)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/fixtures/${output})
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/fixtures
    COMMAND ${VTR_PYTHON} ${CMAKE_SOURCE_DIR}/tests/fixtures/${script} ${out}
    COMMAND ${CMAKE_COMMAND} -DFILE=${out} -P ${PROJECT_SOURCE_DIR}/cmake/pragma_once.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/tests/fixtures/${script} ${ARGN}
    COMMENT "Reference values: ${script}")
  target_sources(${target} PRIVATE ${out})
  set_source_files_properties(${out} PROPERTIES HEADER_FILE_ONLY ON)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/fixtures)
endfunction()

# The layer of a library, from the one table of them (cmake/layers.txt; tools/layers checks
# the link lines and includes against it). Called where the library is defined.
function(vtr_layer target)
  get_property(table GLOBAL PROPERTY VTR_LAYER_TABLE)
  if(NOT table)
    file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/layers.txt table REGEX "^[a-z]")
    set_property(GLOBAL PROPERTY VTR_LAYER_TABLE "${table}")
  endif()
  foreach(row IN LISTS table)
    string(REGEX MATCHALL "[^ \t]+" words "${row}")
    list(GET words 3 name)
    if(name STREQUAL target)
      list(GET words 0 program)
      list(GET words 1 layer)
      set_target_properties(${target} PROPERTIES VTR_PROGRAM ${program} VTR_LAYER ${layer})
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "${target} has no layer in cmake/layers.txt")
endfunction()
