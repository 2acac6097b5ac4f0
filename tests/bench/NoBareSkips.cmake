# cmake -DBENCH_DIR=<bench folder> -P NoBareSkips.cmake
# A case that ends itself with Google Benchmark's SkipWithError alone leaves the
# program's exit status at 0; cases end through failCase (BenchSupport.h),
# which also marks the run as failed. Fails naming every source that skips
# without it.
file(GLOB_RECURSE sources ${BENCH_DIR}/*.cpp ${BENCH_DIR}/*.h)
set(offenders "")
foreach(source IN LISTS sources)
  get_filename_component(name ${source} NAME)
  if(name STREQUAL "BenchSupport.h")
    continue()
  endif()
  file(STRINGS ${source} lines REGEX "SkipWithError")
  if(lines)
    list(APPEND offenders ${source})
  endif()
endforeach()
if(offenders)
  list(JOIN offenders "\n  " listed)
  message(FATAL_ERROR "these benchmarks skip a case without failing the run (use bench::failCase):\n  ${listed}")
endif()
