# cmake -DPROGRAM=<path> -DFILTER=<regex> -DEXPECTED=<status> -P ExpectExitStatus.cmake
# Runs the benchmark program on the cases the filter picks and fails unless it
# exits with the expected status.
execute_process(COMMAND ${PROGRAM} --benchmark_filter=${FILTER} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status STREQUAL EXPECTED)
  message(FATAL_ERROR "${PROGRAM} --benchmark_filter=${FILTER} exited with ${status}, expected ${EXPECTED}\n${out}\n${err}")
endif()
