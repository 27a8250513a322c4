# Puts the shipped settings file beside the program only when there is none: a user's
# settings are never overwritten by a build.
if(NOT EXISTS "${DST}")
  file(COPY_FILE "${SRC}" "${DST}")
endif()
