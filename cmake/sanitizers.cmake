if(VTR_SANITIZE)
  # Applied to everything, GoogleTest included, so that containers cross the boundary safely.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# The libFuzzer targets (clang; tools/test). Every source gets the fuzzer's instrumentation,
# so that the libraries keep the precompiled headers (clang takes one only with the same
# instrumentation).
option(VTR_FUZZ "Build the libFuzzer targets (clang)" OFF)
if(VTR_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
