# tolvane_module(<name> [DEPS <targets>...])
# Builds every .cpp of the calling folder (main.cpp excepted) into the static
# library tolvane_<name>, with src/ on the include path.
function(tolvane_module name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(NOT sources)
    return() # a module folder whose first source is still to be written
  endif()
  add_library(tolvane_${name} STATIC ${sources})
  target_include_directories(tolvane_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(tolvane_${name} PUBLIC ${ARG_DEPS} PRIVATE tolvane_warnings)
endfunction()

# tolvane_test_suite(<name> LIBS <targets>... [LABELS <labels>...])
# Builds every .cpp of the calling folder into tests_<name>, registered with CTest
# one test per case.
function(tolvane_test_suite name)
  cmake_parse_arguments(ARG "" "" "LIBS;LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(tests_${name} ${sources})
  target_include_directories(tests_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(tests_${name} PRIVATE ${ARG_LIBS} tolvane_test_support GTest::gmock_main
                        tolvane_warnings)
  gtest_discover_tests(tests_${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES LABELS "${name};${ARG_LABELS}"
                       ENVIRONMENT "TOLVANE_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
endfunction()

# Adds every immediate sub-folder of the calling folder that has a CMakeLists.txt.
function(tolvane_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# tolvane_benchmark(<name> [OWN_TEST] SOURCES <files>... LIBS <targets>...)
# The test command runs each benchmark program once, briefly (bench/run_once.sh), so that a
# fixture the code has outgrown fails a test instead of a later measurement; a program with a
# main of its own (OWN_TEST) has a short run as a test of its own instead.
function(tolvane_benchmark name)
  cmake_parse_arguments(ARG "OWN_TEST" "" "SOURCES;LIBS" ${ARGN})
  add_executable(bench_${name} ${ARG_SOURCES})
  target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
  target_link_libraries(bench_${name} PRIVATE ${ARG_LIBS} benchmark::benchmark tolvane_warnings)
  if(ARG_OWN_TEST)
    return()
  endif()
  add_test(NAME bench_${name}_runs
           COMMAND bash ${PROJECT_SOURCE_DIR}/bench/run_once.sh $<TARGET_FILE:bench_${name}>)
  set_tests_properties(bench_${name}_runs PROPERTIES LABELS "bench;no-sanitizer" TIMEOUT 300)
endfunction()
