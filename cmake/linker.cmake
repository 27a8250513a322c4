# LLVM's linker where the compiler can use it: the sanitizer build's test programs link in a
# fraction of the time the default linker takes.
option(VTR_LLD "Link with lld when the compiler can" ON)
if(VTR_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld VTR_HAVE_LLD)
  if(VTR_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
