# What the runner's surface tests share: a window with an overlay and an engine view, the
# application's end of a channel, loop pumping and temporary directories. Included by each
# surface's tests directory; the first inclusion defines the library.
set(_kit_dir ${CMAKE_CURRENT_LIST_DIR})
if(NOT TARGET runner_surface_test_kit)
  add_library(runner_surface_test_kit STATIC ${_kit_dir}/surface_test_kit.cpp)
  target_include_directories(runner_surface_test_kit PUBLIC ${_kit_dir})
  target_link_libraries(runner_surface_test_kit PUBLIC diro_engine PkgConfig::GTK3 GTest::gtest)
endif()
set(RUNNER_SURFACE_TEST_MAIN ${_kit_dir}/gtk_test_main.cpp)

# runner_surface_add_test(NAME ... SOURCES ... LIBS ...): a screen test of a runner surface.
function(runner_surface_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(TARGET diro_testing_screen_main)
    diro_add_test(NAME ${T_NAME} SOURCES ${T_SOURCES} LIBS ${T_LIBS} runner_surface_test_kit SCREEN)
  else()
    # A main of the program's own wins over gtest_main's.
    diro_add_test(NAME ${T_NAME} SOURCES ${T_SOURCES} ${RUNNER_SURFACE_TEST_MAIN}
      LIBS ${T_LIBS} runner_surface_test_kit)
  endif()
endfunction()
