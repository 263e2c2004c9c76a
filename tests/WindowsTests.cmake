# The Windows test programs: the host-facing and end-to-end folders, each run
# as one test (every process start under Wine costs seconds). Files that read
# Linux's own interfaces (XDG folders, fork-based death tests, GLX, ELF tables)
# or drive only internals stay out, and so does the two-thread test, whose four
# contexts and 400 frames would cost minutes under Wine; the Windows
# counterparts are the *Win32Test.cpp files.
set(ORVO_WINDOWS_TEST_DIRS host hostkit effects platform)
set(ORVO_WINDOWS_EXCLUDED_TESTS
  host/ParameterModelTest.cpp
  host/SelfContainedTest.cpp
  hostkit/GlxContextTest.cpp
  host/StandardUniformsTest.cpp
  host/ThreadsTest.cpp
  platform/PlatformTest.cpp)

function(orvo_windows_test_sources dir out)
  if(NOT dir IN_LIST ORVO_WINDOWS_TEST_DIRS)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  set(kept)
  foreach(source ${${out}})
    file(RELATIVE_PATH relative ${CMAKE_CURRENT_SOURCE_DIR} ${source})
    if(NOT relative IN_LIST ORVO_WINDOWS_EXCLUDED_TESTS)
      list(APPEND kept ${source})
    endif()
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

function(orvo_windows_add_test exe)
  add_test(NAME ${exe} COMMAND ${exe} WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
  set_tests_properties(${exe} PROPERTIES ENVIRONMENT "${ORVO_TEST_ENV};WINEDEBUG=-all" TIMEOUT 900)
endfunction()
