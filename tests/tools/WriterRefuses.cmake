# tm_writer_refuses(<case> <expected text> <writer arguments…>): runs ${WRITER} with the arguments and
# fails the test unless the writer exits non-zero with a message holding the expected text (the entry
# it names).
function(tm_writer_refuses name expect)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 ${WRITER} ${ARGN}
                  RESULT_VARIABLE result ERROR_VARIABLE err OUTPUT_QUIET)
  if(result EQUAL 0)
    message(FATAL_ERROR "${name}: the writer accepted the broken table")
  endif()
  string(FIND "${err}" "${expect}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${name}: the message does not name the entry (${expect}): ${err}")
  endif()
endfunction()
