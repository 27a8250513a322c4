# Puts "#pragma once" before a generated include file, so that two test sources of one
# batch may both include it.
file(READ ${FILE} content)
file(WRITE ${FILE} "#pragma once\n${content}")
