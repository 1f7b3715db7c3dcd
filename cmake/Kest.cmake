# Helpers shared by every folder: the Wine prefix with the install layout,
# deploying a binary into it, and registering a test executable.

set(KEST_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
set(KEST_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "Wine prefix the tests run in")
set(KEST_WINDIR ${KEST_WINEPREFIX}/drive_c/windows)
set(KEST_KESTDIR ${KEST_WINDIR}/twain_32/kest)

if(KEST_BUILD_TESTS)
  if(NOT TARGET gtest)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    foreach(t gtest gtest_main)
      target_compile_options(${t} PRIVATE -w)
    endforeach()
  endif()
  enable_testing()

  # Runs again when the script changes, so that existing prefixes follow it.
  add_custom_command(OUTPUT ${KEST_WINEPREFIX}/.kest-prefix
    COMMAND ${CMAKE_SOURCE_DIR}/tools/make-prefix ${KEST_WINEPREFIX}
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/make-prefix
    COMMENT "Preparing the Wine prefix")
  add_custom_target(wineprefix ALL DEPENDS ${KEST_WINEPREFIX}/.kest-prefix)

  # Made and held for the whole run before any test starts, so that no test
  # program starts the desktop's process (DesktopHolder.cpp says why);
  # tools/env.sh starts it.
  add_executable(kest_desktop_holder WIN32 ${KEST_CMAKE_DIR}/DesktopHolder.cpp)
endif()

# kest_deploy(<target> <folder below the prefix's drive_c> [<file name>])
# Copies the built binary into the prefix after every build of it, without
# its debugging sections (the build tree keeps them): a library loaded per
# scanner session then loads in half the time.
function(kest_deploy target folder)
  if(NOT KEST_BUILD_TESTS)
    return()
  endif()
  if(ARGC GREATER 2)
    set(name ${ARGV2})
  else()
    set(name $<TARGET_FILE_NAME:${target}>)
  endif()
  set(dest ${KEST_WINEPREFIX}/drive_c/${folder})
  add_dependencies(${target} wineprefix)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dest}
    COMMAND ${CMAKE_STRIP} --strip-debug -o ${dest}/${name} $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()

# kest_install_ocr(<folder>)
# Puts the OCR engine interface and the colour-enhancement library into
# folder (an absolute path: the desktop program's folder in the prefix, or
# beside a test program) and writes the dictionary files xi<code>b.bin of
# the languages whose tesseract pack is installed. KEST_OCR_INSTALL_TARGET
# names the target that does it, for programs that need it first.
function(kest_install_ocr folder)
  if(NOT KEST_BUILD_TESTS)
    return()
  endif()
  string(MAKE_C_IDENTIFIER "${folder}" id)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/ocr_${id}.stamp)
  set(script ${CMAKE_SOURCE_DIR}/platform/caldev32/write-dictionaries)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:CALDEV32> $<TARGET_FILE:Tincor32>
            ${folder}
    COMMAND sh ${script} ${folder}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS CALDEV32 Tincor32 ${script} ${KEST_WINEPREFIX}/.kest-prefix
    VERBATIM)
  add_custom_target(ocr_install_${id} ALL DEPENDS ${stamp})
  add_dependencies(ocr_install_${id} wineprefix)
  set(KEST_OCR_INSTALL_TARGET ocr_install_${id} PARENT_SCOPE)
endfunction()

# kest_test(<name> [SCREEN] SOURCES ... [LIBS ...] [DEPENDS targets...] [LOCKS names...])
# One executable per area; ctest runs it under Wine in the project's prefix.
# LOCKS names what the tests change for the whole prefix (an installed file,
# the settings file), so that executables sharing it do not run at once.
# SCREEN marks tests that show windows and read the screen, the mouse
# pointer or what lies under it: all tests share one display, so no two of
# them run at once.
function(kest_test name)
  if(NOT KEST_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "SCREEN" "" "SOURCES;LIBS;DEPENDS;LOCKS" ${ARGN})
  if(T_SCREEN)
    list(APPEND T_LOCKS screen)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE gtest_main ${T_LIBS})
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  add_dependencies(${name} wineprefix)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "KEST_DEVICE=${name};WINEPREFIX=${KEST_WINEPREFIX};WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=,winemenubuilder.exe=d"
    TIMEOUT 600)
  if(T_LOCKS)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${T_LOCKS}")
  endif()
endfunction()

# kest_bench(<name> SOURCES ... [LIBS ...] [DEPENDS targets...])
# A benchmark program; `cmake --build <dir> --target bench` runs them all
# under Wine and they print their ratios. Never part of the tests; the
# target bench_programs only builds them (tools/test does, so that they
# keep building).
function(kest_bench name)
  if(NOT KEST_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_executable(${name} EXCLUDE_FROM_ALL ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tools/bench)
  if(NOT TARGET bench)
    add_custom_target(bench)
    add_custom_target(bench_programs)
  endif()
  add_dependencies(bench_programs ${name})
  add_custom_target(bench_${name}
    COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${KEST_WINEPREFIX} WINEDEBUG=-all KEST_DEVICE=${name}
            ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${name}>
    DEPENDS ${name} ${B_DEPENDS}
    USES_TERMINAL VERBATIM)
  add_dependencies(bench bench_${name})
endfunction()

# kest_exports(<target> <def> [<i686 def>])
# Standard-call exports with undecorated names on both widths. With an i686
# .def that names the decorated symbols, the import library is made from it,
# since the linker's own would lose the decorations its callers link against;
# without one the linker matches the plain names to the decorated symbols.
#
# Every such library may be loaded and freed again and again by its callers,
# so each also gets back the TLS indexes its runtime took (ModuleTls.cpp).
function(kest_exports target def)
  target_sources(${target} PRIVATE ${KEST_CMAKE_DIR}/ModuleTls.cpp)
  if(KEST_ARCH STREQUAL "i686" AND ARGC GREATER 2)
    target_sources(${target} PRIVATE ${ARGV2})
    target_link_options(${target} PRIVATE -Wl,--kill-at)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_DLLTOOL} --kill-at -d ${ARGV2} -D $<TARGET_FILE_NAME:${target}>
              -l $<TARGET_LINKER_FILE:${target}>
      VERBATIM)
  elseif(KEST_ARCH STREQUAL "i686")
    target_sources(${target} PRIVATE ${def})
    target_link_options(${target} PRIVATE -Wl,--kill-at -Wl,--enable-stdcall-fixup)
  else()
    target_sources(${target} PRIVATE ${def})
  endif()
endfunction()
