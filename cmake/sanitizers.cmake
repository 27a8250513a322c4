if(VTR_SANITIZE)
  # Applied to everything, GoogleTest included, so that containers cross the boundary safely.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # The code's own sign of AddressSanitizer: clang 14 does not define GCC's.
  add_compile_definitions(VTR_ADDRESS_SANITIZER)
endif()

# The libFuzzer targets (clang; tools/test and tools/fuzz). Every library source gets the
# fuzzer's instrumentation, so that the libraries keep the precompiled headers (clang takes
# one only with the same instrumentation); the tests' own sources go without it
# (vtr_test_flags), so that one sanitizer build serves the tests and the fuzz runs.
option(VTR_FUZZ "Build the libFuzzer targets (clang)" OFF)
if(VTR_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# A libFuzzer target (only with VTR_FUZZ): its entry beside the trial sources, which the
# ordinary tests also link to replay the corpus.
function(vtr_fuzz_target name)
  if(NOT VTR_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  get_property(trial_sources GLOBAL PROPERTY VTR_FUZZ_SOURCES_${name})
  get_property(trial_deps GLOBAL PROPERTY VTR_FUZZ_DEPS_${name})
  add_executable(${name} ${A_SOURCES} ${trial_sources})
  target_link_libraries(${name} PRIVATE ${A_DEPS} ${trial_deps})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
    ${PROJECT_SOURCE_DIR}/shared/tests)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  vtr_warnings(${name})
endfunction()

# A folder's own trials of a fuzz target made in another folder (fuzztrials.h): they join
# the target whether it is made before this folder or after, and the folder's test TEST
# replays their part of the corpus CORPUS with its source REPLAY; HEADERS is the folder of
# the target's header.
function(vtr_fuzz_trials name)
  cmake_parse_arguments(A "" "TEST;CORPUS;HEADERS;REPLAY" "SOURCES;DEPS" ${ARGN})
  if(VTR_TESTS AND TARGET ${A_TEST})
    target_sources(${A_TEST} PRIVATE ${A_REPLAY} ${A_SOURCES})
    target_include_directories(${A_TEST} PRIVATE ${A_HEADERS} ${PROJECT_SOURCE_DIR}/shared/tests)
    vtr_fuzz_corpus(${A_TEST} ${A_CORPUS})
    # Their helpers share names with those of other trials.
    set_source_files_properties(${A_SOURCES} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  if(NOT VTR_FUZZ)
    return()
  endif()
  list(TRANSFORM A_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  if(TARGET ${name})
    target_sources(${name} PRIVATE ${A_SOURCES})
    target_link_libraries(${name} PRIVATE ${A_DEPS})
  else()
    set_property(GLOBAL APPEND PROPERTY VTR_FUZZ_SOURCES_${name} ${A_SOURCES})
    set_property(GLOBAL APPEND PROPERTY VTR_FUZZ_DEPS_${name} ${A_DEPS})
  endif()
endfunction()

# The inputs a test target replays for the fuzz target of that name: the seeds of
# tests/fixtures/fuzz_seeds.py (made at build time), the inputs that once found a fault
# (fuzz/found-<name> beside the test) and the corpus the fuzz run keeps (tools/test), when
# there is one. The test reads the folders from VTR_FUZZ_CORPORA_<name> (fuzzcorpus.h).
function(vtr_fuzz_corpus test_target name)
  if(NOT VTR_TESTS)
    return()
  endif()
  # A folder per test target: several replay one target's corpus.
  set(seeds ${CMAKE_CURRENT_BINARY_DIR}/fuzz-seeds-${name})
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/fuzz-seeds-${name}.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${VTR_PYTHON} ${PROJECT_SOURCE_DIR}/tests/fixtures/fuzz_seeds.py ${name} ${seeds}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${PROJECT_SOURCE_DIR}/tests/fixtures/fuzz_seeds.py
    COMMENT "Fuzz seeds: ${name}")
  add_custom_target(${test_target}_seeds_${name} DEPENDS ${stamp})
  add_dependencies(${test_target} ${test_target}_seeds_${name})
  set(found ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/found-${name})
  set(kept ${PROJECT_SOURCE_DIR}/build/fuzz/corpus-${name})
  target_compile_definitions(${test_target} PRIVATE VTR_FUZZ_CORPORA_${name}="${seeds}|${found}|${kept}")
endfunction()
