# CTest runs each GoogleTest suite of a test program as one process (`--gtest_filter=Suite.*`).
# Loading Qt, FFmpeg and the libraries they pull in costs about half a second of processor time per
# process, which a run of every case in a process of its own paid hundreds of times over; the suites'
# processes are forked from a zygote that has loaded them once (tm_testrun, support/TestZygote.h).
# Each process still gets fresh data, configuration, cache and temporary folders from the test main.
#
# The suites are listed when CTest starts, after the build, and listed again only when the program is
# newer than the list.
#   tm_add_test_suites(<target> NAME_PREFIX <prefix> [TIMEOUT <s>] [LABELS <label>...]
#                      [ENVIRONMENT <VAR=value>...])
# (TIMEOUT, 600 s when not given, counts four times over in the ThreadSanitizer build.)

set(_tm_test_suites_script ${CMAKE_CURRENT_LIST_DIR}/TestSuitesList.cmake)

function(tm_add_test_suites target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "NAME_PREFIX;TIMEOUT" "ENVIRONMENT;LABELS")
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 600)
  endif()
  # Under ThreadSanitizer every memory access is checked and the encoders' own thread pools run many
  # times slower: the suites that encode with every shipped preset need far longer.
  if(TM_SANITIZE STREQUAL "thread")
    math(EXPR arg_TIMEOUT "${arg_TIMEOUT} * 4")
  endif()
  # The normal build starts the suites through tm_testrun (tests/support/TestZygote.h); the
  # sanitizer builds start each program directly.
  set(launcher "")
  string(TOLOWER "${TM_SANITIZE}" _tm_suites_san)
  if(_tm_suites_san STREQUAL "off" AND TARGET tm_testrun)
    set(launcher "$<TARGET_FILE:tm_testrun>")
  endif()
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${target})
  set(include_file ${base}_suites_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(TM_SUITES_PROGRAM [==[$<TARGET_FILE:${target}>]==])
set(TM_SUITES_LAUNCHER [==[${launcher}]==])
set(TM_SUITES_LIST [==[${base}_suites.cmake]==])
set(TM_SUITES_PREFIX [==[${arg_NAME_PREFIX}]==])
set(TM_SUITES_TIMEOUT [==[${arg_TIMEOUT}]==])
set(TM_SUITES_ENVIRONMENT [==[${arg_ENVIRONMENT}]==])
set(TM_SUITES_LABELS [==[${arg_LABELS}]==])
include([==[${_tm_test_suites_script}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
