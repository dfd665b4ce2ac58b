# Run by CTest (see TestSuites.cmake): lists the suites of one test program and declares one test per
# suite. The list is kept in TM_SUITES_LIST and made again when the program changes; it names the
# launcher through TM_SUITES_LAUNCHER (empty: the program runs directly).
if(NOT EXISTS "${TM_SUITES_PROGRAM}")
  add_test("${TM_SUITES_PREFIX}NOT_BUILT" "${TM_SUITES_PROGRAM}")
  return()
endif()

if(NOT EXISTS "${TM_SUITES_LIST}" OR "${TM_SUITES_PROGRAM}" IS_NEWER_THAN "${TM_SUITES_LIST}")
  execute_process(COMMAND "${TM_SUITES_PROGRAM}" --gtest_list_tests
    OUTPUT_VARIABLE listing ERROR_VARIABLE listing_error RESULT_VARIABLE status TIMEOUT 120)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${TM_SUITES_PROGRAM} failed (${status}):\n${listing}${listing_error}")
  endif()
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(content "")
  foreach(line IN LISTS lines)
    # A suite line starts in the first column and ends its name with a dot; the cases below it are
    # indented. Typed suites add a comment after the name.
    if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
      set(suite "${CMAKE_MATCH_1}")
      set(name "${TM_SUITES_PREFIX}${suite}")
      string(APPEND content
        "add_test([==[${name}]==] \${TM_SUITES_LAUNCHER} [==[${TM_SUITES_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
        "set_tests_properties([==[${name}]==] PROPERTIES TIMEOUT ${TM_SUITES_TIMEOUT}"
        " ENVIRONMENT [==[${TM_SUITES_ENVIRONMENT}]==]")
      if(TM_SUITES_LABELS)
        string(APPEND content " LABELS [==[${TM_SUITES_LABELS}]==]")
      endif()
      string(APPEND content ")\n")
    endif()
  endforeach()
  # Written beside and renamed over: a CTest started at the same moment reads the old list or the
  # new one, never half of one.
  string(RANDOM LENGTH 12 token)
  file(WRITE "${TM_SUITES_LIST}.${token}" "${content}")
  file(RENAME "${TM_SUITES_LIST}.${token}" "${TM_SUITES_LIST}")
endif()
include("${TM_SUITES_LIST}")
