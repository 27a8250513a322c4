if(VTR_SANITIZE)
  # Applied to everything, GoogleTest included, so that containers cross the boundary safely.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
