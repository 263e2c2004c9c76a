# ORVO_SANITIZE: the whole build with AddressSanitizer, UndefinedBehaviorSanitizer
# (with float-to-int overflow, which GCC leaves out by default: parameters may
# be NaN or huge) and LeakSanitizer. Every report is fatal.
# ORVO_FUZZ: the same with clang's coverage for libFuzzer, and the fuzz targets.
option(ORVO_SANITIZE "Build with ASan, UBSan and LSan" OFF)
option(ORVO_FUZZ "Build the libFuzzer targets (clang only; implies ORVO_SANITIZE)" OFF)
if(ORVO_FUZZ)
  set(ORVO_SANITIZE ON)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(ORVO_SANITIZE)
  set(ORVO_SANITIZE_FLAGS -fsanitize=address,undefined,float-cast-overflow
    -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${ORVO_SANITIZE_FLAGS})
  # GCC's uninitialised-use analysis misfires on the instrumented code of
  # libstdc++'s own headers (std::regex) and says nothing about ours.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
  add_link_options(${ORVO_SANITIZE_FLAGS})
endif()
