# What LeakSanitizer leaves out: memory that outside libraries keep until exit on purpose.
set(DIRO_LEAK_SUPPRESSIONS ${CMAKE_SOURCE_DIR}/testing/leak_suppressions.txt)

# diro_add_test(NAME name SOURCES ... LIBS ... [SCREEN] [LABELS ...])
# One GoogleTest program per call, registered with CTest and run on its own virtual X
# server, with leak detection on. SCREEN tests use the screen test main from testing/screen.
function(diro_add_test)
  cmake_parse_arguments(T "SCREEN" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT DIRO_BUILD_TESTS)
    return()
  endif()
  _diro_test_program(${T_NAME} "${T_SCREEN}" "${T_SOURCES}" "${T_LIBS}")
  _diro_register_test(${T_NAME} ${T_NAME} "${T_TIMEOUT}" "${T_LABELS}")
endfunction()

# diro_add_screen_tests_in_one_program(PROGRAM program PREFIX prefix SOURCES ... LIBS ...
#                                      [TIMEOUT seconds] [LABELS ...])
# Screen test files that all link the same large libraries (a whole home is about a gigabyte
# per program with the sanitizers) share one program built from all of them; each file is
# still a CTest test of its own, <PREFIX><the file's stem>, which runs only the tests that
# file defines (the screen main's --diro_source).
function(diro_add_screen_tests_in_one_program)
  cmake_parse_arguments(T "" "PROGRAM;PREFIX;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT DIRO_BUILD_TESTS)
    return()
  endif()
  _diro_test_program(${T_PROGRAM} TRUE "${T_SOURCES}" "${T_LIBS}")
  foreach(source IN LISTS T_SOURCES)
    get_filename_component(stem ${source} NAME_WE)
    get_filename_component(file ${source} NAME)
    _diro_register_test(${T_PREFIX}${stem} ${T_PROGRAM} "${T_TIMEOUT}" "${T_LABELS}" --diro_source=${file})
  endforeach()
endfunction()

# diro_add_test_helper(NAME name SOURCES ... LIBS ...)
# A program that tests start (a fixture, a peer process): it carries the same leak rules as the
# test programs, so that its own leak check at exit judges it as theirs judges them.
function(diro_add_test_helper)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT DIRO_BUILD_TESTS)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS})
  if(TARGET diro_testing_leak_rules)
    target_link_libraries(${T_NAME} PRIVATE diro_testing_leak_rules)
  endif()
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endfunction()

function(_diro_test_program program screen sources libs)
  add_executable(${program} ${sources})
  if(screen)
    target_link_libraries(${program} PRIVATE ${libs} diro_testing_screen_main)
  else()
    target_link_libraries(${program} PRIVATE ${libs} GTest::gmock GTest::gtest_main)
  endif()
  if(TARGET diro_testing_leak_rules)
    target_link_libraries(${program} PRIVATE diro_testing_leak_rules)
  endif()
  set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endfunction()

# _diro_register_test(name program timeout labels [argument...])
function(_diro_register_test name program timeout labels)
  # Every test program gets a virtual X server of its own (screens, GL, and GTK's own start-up).
  add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/testing/with_display.sh $<TARGET_FILE:${program}> ${ARGN})
  if(NOT timeout)
    set(timeout 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} LABELS "${labels}"
    ENVIRONMENT "DIRO_BUNDLE_DIR=${DIRO_BUNDLE_DIR};DIRO_SOURCE_DIR=${CMAKE_SOURCE_DIR};ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0:abort_on_error=0;LSAN_OPTIONS=suppressions=${DIRO_LEAK_SUPPRESSIONS}:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()

# diro_add_fuzzer(NAME name SOURCES ... LIBS ... [SEEDS dir]): a libFuzzer target, built only
# with clang and DIRO_BUILD_FUZZ (scripts/fuzz.sh). SEEDS (relative to the calling directory)
# holds valid inputs that the run starts from; they are linked as seeds/<name> in the tree.
function(diro_add_fuzzer)
  cmake_parse_arguments(F "" "NAME;SEEDS" "SOURCES;LIBS" ${ARGN})
  if(NOT DIRO_BUILD_FUZZ)
    return()
  endif()
  if(NOT TARGET diro_fuzzers)
    # Only the fuzzers are built in a fuzzing tree: the deliverables refuse undefined
    # symbols, which an instrumented shared library without its runtime has.
    add_custom_target(diro_fuzzers)
  endif()
  add_executable(${F_NAME} ${F_SOURCES})
  add_dependencies(diro_fuzzers ${F_NAME})
  # The tree's own flags (DIRO_BUILD_FUZZ) already add the sanitizers; this adds libFuzzer.
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  if(F_SEEDS)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/seeds)
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${F_SEEDS} ${CMAKE_BINARY_DIR}/seeds/${F_NAME} SYMBOLIC)
  endif()
endfunction()

# diro_test_reads_accessibility(test...): these tests read the accessibility tree of their own
# window over AT-SPI, so GTK's accessibility bridge is loaded in them (scripts/test.sh leaves it
# out of every other test with NO_AT_BRIDGE).
function(diro_test_reads_accessibility)
  if(NOT DIRO_BUILD_TESTS)
    return()
  endif()
  foreach(test IN LISTS ARGN)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION "NO_AT_BRIDGE=unset:")
  endforeach()
endfunction()
