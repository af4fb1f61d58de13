# Flags of the fuzz build: every library and target instrumented for libFuzzer's coverage, with
# AddressSanitizer and UndefinedBehaviorSanitizer; only the fuzz targets link libFuzzer itself.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "DTS_FUZZ needs clang with libFuzzer: configure with "
                      "-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14")
endif()
set(DTS_FUZZ_SANITIZERS -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
add_compile_options(${DTS_FUZZ_SANITIZERS} -fsanitize=fuzzer-no-link)
add_link_options(${DTS_FUZZ_SANITIZERS})
