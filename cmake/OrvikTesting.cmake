# orvik_add_test(<name> SOURCES <files...> LIBS <targets...> [TIMEOUT <seconds>])
# Builds one GoogleTest executable and registers each of its tests with CTest,
# each with a timeout so that no test can hang the run.
function(orvik_add_test name)
  if(NOT ORVIK_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 60)
  endif()
  find_package(GTest REQUIRED)
  include(GoogleTest)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    ORVIK_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    ORVIK_SHARED_TS_DIR="${PROJECT_SOURCE_DIR}/../shared/data/ts"
    ORVIK_LIBRARY_DIR="${ORVIK_LIBRARY_DIR}"
    ORVIK_TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-output")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 30
    PROPERTIES TIMEOUT ${ARG_TIMEOUT}
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
