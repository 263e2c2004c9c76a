# The Windows build (cross-compiled with cmake/toolchain-mingw64.cmake): GLEW
# compiled in from Debian's source package, opengl32 as the GL library, and
# GoogleTest built from Debian's source copy. The orvo-host program, the
# benchmarks and the fuzzers need Linux-only libraries and are left out.
set(ORVO_BUILD_TOOLS OFF CACHE BOOL "Build the orvo-host program" FORCE)
set(ORVO_BUILD_BENCH OFF CACHE BOOL "Build the benchmarks" FORCE)
set(ORVO_FUZZ OFF CACHE BOOL "Build the libFuzzer targets" FORCE)

include(BundledGlew)
add_library(OpenGL::OpenGL INTERFACE IMPORTED)
set_target_properties(OpenGL::OpenGL PROPERTIES INTERFACE_LINK_LIBRARIES opengl32)

if(ORVO_BUILD_TESTS)
  set(ORVO_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest source (Debian's googletest package)")
  if(NOT EXISTS "${ORVO_GTEST_SOURCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR "GoogleTest source not found in ${ORVO_GTEST_SOURCE_DIR}: install googletest")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(${ORVO_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  target_compile_options(gtest PRIVATE -w)
  target_compile_options(gtest_main PRIVATE -w)
  # GoogleTest's own project names them GTest::gtest and GTest::gtest_main.
endif()
