# orvik_add_test(<name> SOURCES <files...> LIBS <targets...> [TIMEOUT <seconds>] [SERIAL]
#                [PLATFORM <Qt platform>])
# Builds one GoogleTest executable and registers it with CTest as one test:
# its cases share a process, which spares every case the start of a sanitized
# Qt program. TIMEOUT bounds each case (the program's main aborts a case that
# overruns and names it); the whole program gets 30 minutes, so that no test
# can hang the run.
function(orvik_add_test name)
  if(NOT ORVIK_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "SERIAL" "TIMEOUT;PLATFORM" "SOURCES;LIBS" ${ARGN})
  # Room for a loaded two-core machine running ASan builds: a case that
  # takes seconds alone can take ten times as long there.
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  # SERIAL: the whole program over the virtual stick, which other tests
  # running beside it slow or disturb.
  if(NOT ARG_PLATFORM)
    set(ARG_PLATFORM offscreen)
  endif()
  set(serial FALSE)
  if(ARG_SERIAL)
    set(serial TRUE)
  endif()
  find_package(GTest REQUIRED)
  add_executable(${name} ${ARG_SOURCES} $<TARGET_OBJECTS:orvik_test_main>)
  # Test code is heavy to compile and light to run: it is not optimised,
  # the code under test keeps the build's level.
  target_compile_options(${name} PRIVATE -O0)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    ORVIK_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    ORVIK_SHARED_TS_DIR="${PROJECT_SOURCE_DIR}/../shared/data/ts"
    ORVIK_LIBRARY_DIR="${ORVIK_LIBRARY_DIR}"
    ORVIK_TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-output")
  add_test(NAME ${name} COMMAND ${name})
  # A tuner stick of the machine stays out of the tests: the virtual stick
  # answers unless a test chooses another back-end itself.
  set_tests_properties(${name} PROPERTIES
    TIMEOUT 1800
    RUN_SERIAL ${serial}
    ENVIRONMENT "QT_QPA_PLATFORM=${ARG_PLATFORM};ORVIK_TEST_CASE_TIMEOUT=${ARG_TIMEOUT}"
    ENVIRONMENT_MODIFICATION "ORVIK_TUNER=set:virtual")
endfunction()

# orvik_add_fuzz_target(<name> SOURCES <files...> LIBS <targets...>)
# The sources define LLVMFuzzerTestOneInput. The normal build makes a replay
# program that CTest runs over tests/fuzz/corpus/<name>/; with ORVIK_FUZZ=ON
# and clang as the compiler it also makes <name>_fuzzer, linked with libFuzzer,
# for fuzzing by hand.
option(ORVIK_FUZZ "Build libFuzzer targets (needs clang)" OFF)
# The libraries under test are instrumented too, or the fuzzer sees only its
# harness; the sanitizer's run-time provides the coverage hooks to the
# programs that do not link libFuzzer (configure with ORVIK_SANITIZE=ON).
if(ORVIK_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
function(orvik_add_fuzz_target name)
  if(NOT ORVIK_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  set(corpus ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${name})
  add_executable(${name}_replay ${ARG_SOURCES} $<TARGET_OBJECTS:orvik_fuzz_replay_main>)
  target_link_libraries(${name}_replay PRIVATE ${ARG_LIBS})
  add_test(NAME fuzz_replay.${name} COMMAND ${name}_replay ${corpus})
  set_tests_properties(fuzz_replay.${name} PROPERTIES TIMEOUT 120)
  if(ORVIK_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_executable(${name}_fuzzer ${ARG_SOURCES})
    target_compile_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
    target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name}_fuzzer PRIVATE ${ARG_LIBS})
  endif()
endfunction()
