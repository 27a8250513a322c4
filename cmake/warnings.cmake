# Warnings for the project's own targets only (third-party code builds as it comes). They
# stop the build only where VTR_WERROR is on (the sanitizer build of tools/test): an
# optimizer's false positive must never stop a user's build.
option(VTR_WERROR "Treat warnings of the project's own code as errors" OFF)
function(vtr_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  # Derived classes hide a base's overloads on purpose (a part's own report list), as GCC's
  # -Wall accepts; clang's -Wall would stop on them.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:Clang>:-Wno-overloaded-virtual>)
  if(VTR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
