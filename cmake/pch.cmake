# Precompiled headers: the standard library, GoogleTest and (on the desktop) Boost are
# parsed once per build instead of once per source file. Each set is compiled by a small
# object library; the project's targets reuse its artifact (their flags match: the same
# compiler options, sanitizers and language level apply everywhere).
option(VTR_PCH "Use precompiled headers" ON)

set(vtr_pch_std
  <algorithm> <array> <atomic> <cerrno> <chrono> <cmath> <cstddef> <cstdint> <cstdio>
  <cstdlib> <cstring> <deque> <filesystem> <fstream> <functional> <limits> <list> <map>
  <memory> <mutex> <optional> <set> <sstream> <string> <string_view> <thread>
  <unordered_map> <utility> <vector>)
set(vtr_pch_test <gmock/gmock.h> <gtest/gtest.h>)
set(vtr_pch_boost <boost/format.hpp> <boost/function.hpp>)

set(vtr_pch_source ${CMAKE_CURRENT_LIST_DIR}/pch.cpp)

function(vtr_pch_set name)
  add_library(${name} OBJECT ${vtr_pch_source})
  target_precompile_headers(${name} PRIVATE ${ARGN})
  vtr_warnings(${name})
endfunction()

if(VTR_PCH)
  vtr_pch_set(vtr_pch_lib ${vtr_pch_std})
  if(VTR_COMPONENTS STREQUAL "all")
    vtr_pch_set(vtr_pch_desktop ${vtr_pch_std} ${vtr_pch_boost})
  endif()
  if(VTR_TESTS)
    vtr_pch_set(vtr_pch_tests ${vtr_pch_std} ${vtr_pch_test})
    target_link_libraries(vtr_pch_tests PRIVATE GTest::gmock)
    vtr_test_flags(vtr_pch_tests)
    if(VTR_COMPONENTS STREQUAL "all")
      vtr_pch_set(vtr_pch_desktop_tests ${vtr_pch_std} ${vtr_pch_boost} ${vtr_pch_test})
      target_link_libraries(vtr_pch_desktop_tests PRIVATE GTest::gmock)
      vtr_test_flags(vtr_pch_desktop_tests)
    endif()
  endif()
endif()

# kind: lib or tests. Desktop folders (and the window layer under them) take the set with
# Boost; the controller and shared/ never see Boost.
function(vtr_use_pch target kind)
  if(NOT VTR_PCH)
    return()
  endif()
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  # Qt's targets build position-independent code, which a header compiled without it
  # cannot serve (their tests take vtr_use_qt_test_pch).
  if(rel MATCHES "^(platform/win/qt|desktop/main)(/|$)")
    return()
  endif()
  set(set vtr_pch_${kind})
  if(rel MATCHES "^(desktop|platform/win|platform/resources)(/|$)")
    if(kind STREQUAL "lib")
      set(set vtr_pch_desktop)
    else()
      set(set vtr_pch_desktop_tests)
    endif()
  endif()
  target_precompile_headers(${target} REUSE_FROM ${set})
endfunction()

# The Qt tests build position-independent code, as Qt asks, which the sets above cannot
# serve: theirs is compiled so, with Qt's widget headers beside the test set (QtTest stays
# out: its headers test macros that differ between test folders). The first Qt test folder
# makes it, once Qt is found there.
set(vtr_pch_qt <QApplication> <QImage>)
function(vtr_use_qt_test_pch target)
  if(NOT VTR_PCH)
    return()
  endif()
  find_package(Qt6 REQUIRED COMPONENTS Widgets Gui PrintSupport)
  if(NOT TARGET vtr_pch_qt_tests)
    vtr_pch_set(vtr_pch_qt_tests ${vtr_pch_std} ${vtr_pch_boost} ${vtr_pch_test} ${vtr_pch_qt})
    target_link_libraries(vtr_pch_qt_tests PRIVATE GTest::gmock Qt6::Widgets Qt6::Gui
                                                   Qt6::PrintSupport)
    vtr_test_flags(vtr_pch_qt_tests)
  endif()
  set_target_properties(${target} PROPERTIES DISABLE_PRECOMPILE_HEADERS OFF
                                             PRECOMPILE_HEADERS_REUSE_FROM vtr_pch_qt_tests)
endfunction()
