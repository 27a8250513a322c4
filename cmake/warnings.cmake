# Warnings for the project's own targets only (third-party code builds as it comes). They
# stop the build only where VTR_WERROR is on (the sanitizer build of tools/test): an
# optimizer's false positive must never stop a user's build.
option(VTR_WERROR "Treat warnings of the project's own code as errors" OFF)
function(vtr_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(VTR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
