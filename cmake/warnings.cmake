# Warnings as errors for the project's own targets only (third-party code builds as it comes).
function(vtr_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()
