# Helpers shared by every subsystem folder.
#
# A subsystem library takes every source below its folder (platform subfolders
# such as opengl/ or sdl/ included), so adding a class never means editing a
# list of files. Headers are included relative to engine/ or the project root:
#   #include "core/containers/Array.h"   (engine)
#   #include "game/app/GGameApplication.h"

# qen_add_library(<name> [DEPENDS <lib>...] [PACKAGES <imported target>...])
function(qen_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;PACKAGES" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    # A subsystem whose first class has not arrived yet.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/engine ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS} ${ARG_PACKAGES})
    return()
  endif()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${sources} ${headers})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/engine ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} ${ARG_PACKAGES})
endfunction()

# qen_add_tests(<name> <library>...): one GoogleTest executable from every
# test source below the calling folder, registered with CTest.
function(qen_add_tests name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  # Golden images live with the sources; a mismatch's images go beside the build.
  target_compile_definitions(${name} PRIVATE QEN_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
                                             QEN_TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-output")
  # Tests run without a sound card or a display: openal-soft's null backend
  # and SDL's offscreen video driver. Each variable is its own property,
  # because the test discovery splits a list value into separate arguments.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "ALSOFT_DRIVERS=null"
                                  ENVIRONMENT_MODIFICATION "SDL_VIDEODRIVER=set:offscreen")
endfunction()

# qen_add_bench(<name> <library>...): one Google Benchmark executable from every
# source below the calling folder. Built with the project, never run by CTest.
function(qen_add_bench name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  # Shared benchmark helpers (BenchSupport.h) and the main function, whose
  # exit status reports cases whose halves disagreed, live at the top of bench/.
  add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/bench/BenchMain.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${ARGN} benchmark::benchmark)
endfunction()

# qen_bench_use_pugixml(<target>): links pugixml into a benchmark that compares
# against it and defines QEN_BENCH_HAVE_PUGIXML; without pugixml installed the
# benchmark builds without that comparison.
function(qen_bench_use_pugixml target)
  if(NOT TARGET ${target})
    return()
  endif()
  find_package(pugixml CONFIG QUIET)
  if(TARGET pugixml::pugixml)
    target_link_libraries(${target} PRIVATE pugixml::pugixml)
  else()
    find_package(PkgConfig QUIET)
    if(PkgConfig_FOUND)
      pkg_check_modules(PUGIXML QUIET IMPORTED_TARGET pugixml)
    endif()
    if(NOT TARGET PkgConfig::PUGIXML)
      return()
    endif()
    target_link_libraries(${target} PRIVATE PkgConfig::PUGIXML)
  endif()
  target_compile_definitions(${target} PRIVATE QEN_BENCH_HAVE_PUGIXML)
endfunction()

# qen_bench_use_expat(<target>): the same for expat, defining
# QEN_BENCH_HAVE_EXPAT.
function(qen_bench_use_expat target)
  if(NOT TARGET ${target})
    return()
  endif()
  find_package(EXPAT QUIET)
  if(TARGET EXPAT::EXPAT)
    target_link_libraries(${target} PRIVATE EXPAT::EXPAT)
    target_compile_definitions(${target} PRIVATE QEN_BENCH_HAVE_EXPAT)
  endif()
endfunction()
