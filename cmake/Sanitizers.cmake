# Compile and link flags shared by every target of our own (not by the dependencies).
add_library(tm_flags INTERFACE)
target_compile_options(tm_flags INTERFACE -Wall -Wextra)
# Debug information names files relative to the source root, so objects do not depend on the folder
# the tree was cloned into (and the cache serves every clone).
target_compile_options(tm_flags INTERFACE -ffile-prefix-map=${CMAKE_SOURCE_DIR}/=)
# In a unity build every source is included into a batch file, and GCC then takes the file-local
# test fixtures (anonymous namespaces) that a test derives from for a header's types.
if(TM_UNITY)
  target_compile_options(tm_flags INTERFACE -Wno-subobject-linkage)
endif()
if(TM_WERROR)
  target_compile_options(tm_flags INTERFACE -Werror)
endif()

string(TOLOWER "${TM_SANITIZE}" _tm_san)
if(TM_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TM_FUZZ needs clang (libFuzzer); configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  if(NOT _tm_san STREQUAL "off" AND NOT _tm_san STREQUAL "")
    message(FATAL_ERROR "TM_FUZZ brings its own sanitizers; leave TM_SANITIZE OFF")
  endif()
  # Every object is instrumented for coverage (fuzzer-no-link); only the fuzz targets link libFuzzer's
  # main (tests/fuzz). Options GCC knows and clang does not are only reported.
  target_compile_options(tm_flags INTERFACE -fsanitize=fuzzer-no-link,address,undefined
    -fno-sanitize-recover=undefined -fno-omit-frame-pointer -Wno-unknown-warning-option)
  target_link_options(tm_flags INTERFACE -fsanitize=address,undefined)
  # The vector kernels are built for SSE4 (and the portable fallback) only: the readers are what is
  # fuzzed, and each further instruction set would compile every kernel again.
  target_compile_definitions(tm_flags INTERFACE "HWY_DISABLED_TARGETS=(HWY_AVX3_DL|HWY_AVX3|HWY_AVX2|HWY_SSSE3)")
elseif(_tm_san STREQUAL "on" OR _tm_san STREQUAL "address")
  set(_tm_san_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
elseif(_tm_san STREQUAL "thread")
  set(_tm_san_flags -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT _tm_san STREQUAL "off" AND NOT _tm_san STREQUAL "")
  message(FATAL_ERROR "TM_SANITIZE must be OFF, ON or thread (got '${TM_SANITIZE}')")
endif()
if(_tm_san_flags)
  target_compile_options(tm_flags INTERFACE ${_tm_san_flags})
  target_link_options(tm_flags INTERFACE ${_tm_san_flags})
endif()
