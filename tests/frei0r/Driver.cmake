# The frei0r module's C driver, for what the host programs cannot show: one
# CTest test per case (Linux, and Windows under Wine).
add_executable(frei0r_driver ${CMAKE_CURRENT_LIST_DIR}/frei0r_driver.c)
target_include_directories(frei0r_driver PRIVATE ${FREI0R_INCLUDE_DIR})
set_target_properties(frei0r_driver PROPERTIES C_STANDARD 99 C_EXTENSIONS OFF)
if(WIN32)
  target_link_libraries(frei0r_driver PRIVATE psapi)
else()
  find_package(Threads REQUIRED)
  target_link_libraries(frei0r_driver PRIVATE ${CMAKE_DL_LIBS} m Threads::Threads)
  target_compile_definitions(frei0r_driver PRIVATE _GNU_SOURCE)
endif()
# An effect that refuses some frames and fills the others with red.
add_library(frei0r_refusing_plugin MODULE ${CMAKE_CURRENT_LIST_DIR}/fixtures/FrameRefusingPlugin.cpp)
target_include_directories(frei0r_refusing_plugin PRIVATE ${PROJECT_SOURCE_DIR}/plugin ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(frei0r_refusing_plugin PRIVATE OpenGL::OpenGL)
add_dependencies(frei0r_driver orvo_ridevu hostkit_state_plugin frei0r_refusing_plugin)
set(ORVO_FREI0R_SCRATCH ${PROJECT_BINARY_DIR}/test-scratch)
file(MAKE_DIRECTORY ${ORVO_FREI0R_SCRATCH})
set(ORVO_FREI0R_CASES values threads cycles no-plugin refusing no-gl failed-frame)
foreach(case ${ORVO_FREI0R_CASES})
  add_test(NAME frei0r_driver.${case}
    COMMAND frei0r_driver $<TARGET_FILE:orvo_ridevu> ${case} ${ORVO_FREI0R_SCRATCH}
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
  set_tests_properties(frei0r_driver.${case} PROPERTIES ENVIRONMENT "${ORVO_TEST_ENV};WINEDEBUG=-all"
    TIMEOUT 600)
endforeach()
# llvmpipe rasterising on the drawing thread: its own threads hold memory that
# comes and goes with timing (set here too, for Mesa under Wine).
set_tests_properties(frei0r_driver.cycles PROPERTIES ENVIRONMENT
  "${ORVO_TEST_ENV};WINEDEBUG=-all;LP_NUM_THREADS=0" LABELS slow)
set_tests_properties(frei0r_driver.no-plugin PROPERTIES ENVIRONMENT
  "${ORVO_TEST_ENV};WINEDEBUG=-all;ORVO_RIDEVU_FFGL=${PROJECT_BINARY_DIR}/no-such-folder/Orvo_Streak")
set_tests_properties(frei0r_driver.refusing PROPERTIES ENVIRONMENT
  "${ORVO_TEST_ENV};WINEDEBUG=-all;ORVO_RIDEVU_FFGL=$<TARGET_FILE:hostkit_state_plugin>")
set_tests_properties(frei0r_driver.failed-frame PROPERTIES ENVIRONMENT
  "${ORVO_TEST_ENV};WINEDEBUG=-all;ORVO_RIDEVU_FFGL=$<TARGET_FILE:frei0r_refusing_plugin>")
# OpenGL 3.3 at most: the context the module asks for cannot be made.
set_tests_properties(frei0r_driver.no-gl PROPERTIES ENVIRONMENT
  "MESA_GL_VERSION_OVERRIDE=3.3;MESA_GLSL_VERSION_OVERRIDE=330;LIBGL_ALWAYS_SOFTWARE=1;GALLIUM_DRIVER=llvmpipe;WINEDEBUG=-all")
