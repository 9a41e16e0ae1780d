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
  # The sanitized tree exists to run the tests: line tables are enough for the sanitizers'
  # stack traces, and full debug information made its several hundred test programs (most of
  # which link much of the application) too large for a small disk and a linker's memory.
  add_compile_options(-g1)
  # Test programs need not be position-independent: a position-independent program carries a
  # run-time relocation for every pointer in its data, a quarter of a sanitized test's size.
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()

# Every function in a section of its own, so that a library's link can lay out the functions
# that run together next to each other (diro_lay_out_startup_functions).
add_compile_options(-ffunction-sections)

# diro_lay_out_startup_functions(<shared library> <list>): the functions named in <list> (mangled,
# one per line, "#" starts a comment) are laid out together at the start of the library's code.
# The kernel maps the code around each page first touched, 64 KB at a time, so start-up
# functions spread among the code of screens not yet opened make most of that code resident.
# Names the code no longer has are skipped, so a list made before a change still works.
function(diro_lay_out_startup_functions target list)
  file(STRINGS ${list} _functions REGEX "^[^#]")
  set(_order "")
  foreach(_function IN LISTS _functions)
    # The sections a function can be in: plain, and the ones the compiler names for code it
    # deems hot or runs only while the program starts.
    string(APPEND _order ".text.${_function}\n.text.hot.${_function}\n.text.startup.${_function}\n")
    # A complete-object constructor or destructor that is the same code as the base-object one
    # is an alias of it, in the base-object one's section.
    string(REGEX REPLACE "([CD])1([EI])" "\\12\\2" _base "${_function}")
    if(NOT _base STREQUAL _function)
      string(APPEND _order ".text.${_base}\n")
    endif()
  endforeach()
  set(_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_section_order.txt)
  file(CONFIGURE OUTPUT ${_file} CONTENT "${_order}" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
  # Of the linkers every Debian has, only gold takes an order of input sections.
  target_link_options(${target} PRIVATE -fuse-ld=gold "-Wl,--section-ordering-file=${_file}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${_file})
endfunction()

# Static libraries are thin archives: they name their objects instead of holding a second copy
# of each (several gigabytes in the sanitized tree). Nothing installs or ships them.
foreach(_lang C CXX)
  set(CMAKE_${_lang}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${_lang}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
endforeach()

# Links run in a pool of their own, sized by the memory, so a build with as many jobs as cores
# compiles at full speed without running several of its largest links at once.
cmake_host_system_information(RESULT _diro_memory_mib QUERY TOTAL_PHYSICAL_MEMORY)
math(EXPR _diro_link_jobs "${_diro_memory_mib} / 4096")
if(_diro_link_jobs LESS 1)
  set(_diro_link_jobs 1)
endif()
set_property(GLOBAL APPEND PROPERTY JOB_POOLS diro_link=${_diro_link_jobs})
set(CMAKE_JOB_POOL_LINK diro_link)
# The programs that link the whole application (the shell's tests and the application library)
# take about 6 GB each to link with sanitizers: they run in a smaller pool of their own, beside
# the other one, so that both together stay within the memory.
math(EXPR _diro_large_link_jobs "${_diro_memory_mib} / 8192")
if(_diro_large_link_jobs LESS 1)
  set(_diro_large_link_jobs 1)
endif()
set_property(GLOBAL APPEND PROPERTY JOB_POOLS diro_large_link=${_diro_large_link_jobs})

# diro_large_link(<target>...): links each target in the pool of the largest links.
function(diro_large_link)
  foreach(target IN LISTS ARGN)
    set_property(TARGET ${target} PROPERTY JOB_POOL_LINK diro_large_link)
  endforeach()
endfunction()
if(DIRO_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(DIRO_BUILD_FUZZ)
  # Every library a fuzzer links is instrumented, so coverage guides it into them too.
  # clang 14 cannot emit the function-type check's prologue for coroutines ("Cannot represent
  # a difference across sections") beside the coverage instrumentation; the other checks stay.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function -fno-omit-frame-pointer)
  # Programs the build itself runs (asset generators) are instrumented too, so they link the
  # sanitizers' runtimes.
  string(APPEND CMAKE_EXE_LINKER_FLAGS " -fsanitize=address,undefined")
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

# diro_bind_on_first_use(<target> <source> <variable> <soname> [PUBLIC_HEADERS pkg...]
#                        [PRIVATE_HEADERS pkg...]): the functions that <source> defines with
# DIRO_LAZY_ENTRY open their shared library on their first call instead of <target> linking
# it. The setting <variable> (default <soname>) names the library to <source>; the packages
# listed give <target> their headers and compile options without their libraries.
function(diro_bind_on_first_use target source variable soname)
  cmake_parse_arguments(ARG "" "" "PUBLIC_HEADERS;PRIVATE_HEADERS" ${ARGN})
  set(${variable} "${soname}" CACHE STRING "A shared library bound on first use, opened by name")
  set_property(SOURCE ${source} APPEND PROPERTY COMPILE_DEFINITIONS ${variable}="${${variable}}")
  foreach(scope PUBLIC PRIVATE)
    foreach(package IN LISTS ARG_${scope}_HEADERS)
      target_include_directories(${target} ${scope} $<TARGET_PROPERTY:${package},INTERFACE_INCLUDE_DIRECTORIES>)
      target_compile_options(${target} ${scope} $<TARGET_PROPERTY:${package},INTERFACE_COMPILE_OPTIONS>)
    endforeach()
  endforeach()
  target_link_libraries(${target} PRIVATE diro_lazy_library)
endfunction()

# The heavy GTK headers are precompiled once, in a library of their own, and every target that
# includes them reuses that header (a precompiled gtkmm.h is about 250 MB and half a minute).
function(diro_use_gtk_pch target)
  if(NOT TARGET diro_gtk_pch)
    # Written only when its text changes: a new time on it at every configuration (every run of
    # scripts/test.sh configures) would rebuild the precompiled header and all that uses it.
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/diro_gtk_pch.cpp
         CONTENT "// Carries the shared precompiled gtkmm header.\n")
    add_library(diro_gtk_pch STATIC ${CMAKE_BINARY_DIR}/diro_gtk_pch.cpp)
    target_link_libraries(diro_gtk_pch PRIVATE PkgConfig::GTKMM)
    target_precompile_headers(diro_gtk_pch PRIVATE <gtkmm.h>)
  endif()
  target_precompile_headers(${target} REUSE_FROM diro_gtk_pch)
endfunction()

# diro_write_packaged_asset(<target> OUTPUTS <file>... COMMAND <command> [<argument>...]
#                           [DEPENDS <file>...] COMMENT <text> [FOR <library>...])
# Writes packaged data into the asset bundle in place of data made outside this repository:
# COMMAND makes OUTPUTS whenever one of DEPENDS changes, as part of every build (the custom
# target <target>), and each FOR library is built only after it.
function(diro_write_packaged_asset target)
  cmake_parse_arguments(A "" "COMMENT" "OUTPUTS;COMMAND;DEPENDS;FOR" ${ARGN})
  add_custom_command(OUTPUT ${A_OUTPUTS} COMMAND ${A_COMMAND} DEPENDS ${A_DEPENDS} COMMENT "${A_COMMENT}" VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${A_OUTPUTS})
  foreach(library IN LISTS A_FOR)
    add_dependencies(${library} ${target})
  endforeach()
endfunction()

# diro_require_sha256_setting(<variable>): fails the configuration unless the setting holds a
# SHA-256 digest written as 64 lower-case hexadecimal digits.
function(diro_require_sha256_setting variable)
  if(NOT ${variable} MATCHES "^[0-9a-f]+$")
    message(FATAL_ERROR "${variable} must be lower-case hexadecimal digits, not \"${${variable}}\"")
  endif()
  string(LENGTH "${${variable}}" length)
  if(NOT length EQUAL 64)
    message(FATAL_ERROR "${variable} must be 64 hexadecimal digits, not ${length}")
  endif()
endfunction()

# diro_add_subsystem(<target> [GTK] SOURCES ... [LINKS ...])
# One subsystem of the application, from the directory that calls it: the static library
# <target> built from SOURCES, with include/ as its public include folder, linked publicly with
# LINKS (diro_platform when none are named; a GTK subsystem names diro_ui), the shared
# precompiled gtkmm header for a GTK subsystem, and tests/ when tests are built. The
# application library links every subsystem.
function(diro_add_subsystem target)
  cmake_parse_arguments(S "GTK" "" "SOURCES;LINKS" ${ARGN})
  add_library(${target} STATIC ${S_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  if(NOT S_LINKS)
    set(S_LINKS diro_platform)
  endif()
  target_link_libraries(${target} PUBLIC ${S_LINKS})
  if(S_GTK)
    diro_use_gtk_pch(${target})
  endif()
  if(DIRO_BUILD_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests/CMakeLists.txt)
    add_subdirectory(tests)
  endif()
  set_property(GLOBAL APPEND PROPERTY DIRO_APP_SUBSYSTEMS ${target})
endfunction()

# Fails the configuration when `target` links (directly or through its libraries) any of the
# libraries named after it: a lower layer must stay free of what it must not depend on.
function(diro_forbid_links target)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
    get_target_property(private_links ${current} LINK_LIBRARIES)
    foreach(link IN LISTS links private_links)
      if(link MATCHES "^\\$<" OR link MATCHES "NOTFOUND$")
        continue()
      endif()
      if(link IN_LIST ARGN)
        message(FATAL_ERROR "${target} must not link ${link} (reached through ${current}).")
      endif()
      list(APPEND queue ${link})
    endforeach()
  endwhile()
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
