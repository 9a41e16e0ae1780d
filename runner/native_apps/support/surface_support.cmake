# What the runner's native bridges share: channel argument readers and the window-bound
# state helper. Included by each bridge's CMakeLists.txt; the first inclusion defines it.
if(NOT TARGET diro_runner_surface_support)
  add_library(diro_runner_surface_support STATIC
    ${CMAKE_CURRENT_LIST_DIR}/surface_arguments.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_state.cpp)
  target_include_directories(diro_runner_surface_support PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(diro_runner_surface_support PUBLIC diro_engine PkgConfig::GTK3)
endif()
