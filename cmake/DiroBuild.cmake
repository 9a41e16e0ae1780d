# Compiler settings shared by every target.

find_program(DIRO_CCACHE ccache)
if(DIRO_CCACHE)
  # Precompiled headers and ccache agree only with these sloppiness settings.
  set(_launcher ${CMAKE_COMMAND} -E env
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
      ${DIRO_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # gtkmm and glibmm headers trip this warning on g++ 12.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-declarations>)
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fcoroutines>)
endif()

if(DIRO_SANITIZE AND DIRO_TSAN)
  message(FATAL_ERROR "DIRO_SANITIZE and DIRO_TSAN cannot be combined")
endif()
if(DIRO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(DIRO_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(DIRO_BUILD_FUZZ)
  # Every library a fuzzer links is instrumented, so coverage guides it into them too.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
endif()

# Native deliverables search lib/ beside the resolved executable first, then the portal
# runtime's libraries.
set(DIRO_PROGRAM_RPATH "\$ORIGIN/lib:\$ORIGIN/portal-runtime/lib")
set(DIRO_LIBRARY_RPATH "\$ORIGIN:\$ORIGIN/../portal-runtime/lib")

# diro_shared_library(name ...sources): a deliverable shared library placed in bundle/lib.
function(diro_deliverable_library target)
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${DIRO_BUNDLE_LIB_DIR}
    BUILD_RPATH "${DIRO_LIBRARY_RPATH}"
    INSTALL_RPATH "${DIRO_LIBRARY_RPATH}")
  install(TARGETS ${target} LIBRARY DESTINATION lib)
endfunction()

# Heavy GTK headers are precompiled once per target that includes them.
function(diro_use_gtk_pch target)
  target_precompile_headers(${target} PRIVATE <gtkmm.h>)
endfunction()

# Sets `out` to whether `dir` (relative to the current source directory) is part of this
# build: DIRO_ONLY is empty or names it, a directory inside it, or a directory that contains it.
function(diro_directory_wanted dir out)
  file(RELATIVE_PATH here ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
  set(wanted FALSE)
  if(NOT DIRO_ONLY)
    set(wanted TRUE)
  endif()
  foreach(only ${DIRO_ONLY})
    string(FIND "${here}/" "${only}/" at_start)
    string(FIND "${only}/" "${here}/" contains)
    if(at_start EQUAL 0 OR contains EQUAL 0)
      set(wanted TRUE)
    endif()
  endforeach()
  set(${out} ${wanted} PARENT_SCOPE)
endfunction()

# Adds `dir` when it is part of this build (see diro_directory_wanted).
function(diro_add_subdirectory_if_wanted dir)
  diro_directory_wanted(${dir} wanted)
  if(wanted)
    add_subdirectory(${dir})
  endif()
endfunction()
