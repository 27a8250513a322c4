find_program(VTR_CCACHE ccache)
if(VTR_CCACHE)
  # Precompiled headers are cached only when ccache is told to accept them.
  set(vtr_launcher ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros ${VTR_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${vtr_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${vtr_launcher})
endif()
