# The library map: what the include check (testing/layers) reads of this build, so that it
# judges the libraries as CMake made them instead of guessing from directory names.
#
# diro_write_library_map(<file>) writes, at generation time, one JSON object per library target
# of every directory of this build: its name, its sources, the include folders it sets itself
# (published: INTERFACE_INCLUDE_DIRECTORIES; own: INCLUDE_DIRECTORIES), the libraries it links
# (LINK_LIBRARIES and INTERFACE_LINK_LIBRARIES, aliases resolved, outside packages left out) and
# the include path its sources are compiled with, as the compiler gets it.

function(_diro_library_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _diro_library_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Entries of a target's list property that name something here: generator expressions other
# than $<BUILD_INTERFACE:...> and $<LINK_ONLY:...> are left out.
function(_diro_plain_entries target property out)
  get_target_property(values ${target} ${property})
  set(plain "")
  foreach(value IN LISTS values)
    if(value MATCHES "^\\$<(BUILD_INTERFACE|LINK_ONLY):(.*)>$")
      set(value "${CMAKE_MATCH_2}")
    endif()
    if(value STREQUAL "" OR value MATCHES "NOTFOUND$" OR value MATCHES "\\$<")
      continue()
    endif()
    list(APPEND plain "${value}")
  endforeach()
  set(${out} ${plain} PARENT_SCOPE)
endfunction()

# A JSON array of strings from a CMake list (paths and target names hold no quotes).
function(_diro_json_array out)
  set(items "")
  foreach(value IN LISTS ARGN)
    list(APPEND items "\"${value}\"")
  endforeach()
  list(JOIN items ", " joined)
  set(${out} "[${joined}]" PARENT_SCOPE)
endfunction()

function(diro_write_library_map file)
  _diro_library_targets(${CMAKE_SOURCE_DIR} targets)
  set(entries "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC|SHARED|MODULE|OBJECT|INTERFACE)_LIBRARY$")
      continue()
    endif()
    get_target_property(source_dir ${target} SOURCE_DIR)
    _diro_plain_entries(${target} SOURCES sources)
    set(absolute_sources "")
    foreach(source IN LISTS sources)
      if(source MATCHES "\\.(c|cc|cpp|cxx|h|hpp)$")
        get_filename_component(source "${source}" ABSOLUTE BASE_DIR ${source_dir})
        list(APPEND absolute_sources "${source}")
      endif()
    endforeach()
    _diro_plain_entries(${target} INTERFACE_INCLUDE_DIRECTORIES published)
    set(own "")
    set(links "")
    _diro_plain_entries(${target} INTERFACE_LINK_LIBRARIES interface_links)
    if(type STREQUAL "INTERFACE_LIBRARY")
      set(search "$<TARGET_PROPERTY:${target},INTERFACE_INCLUDE_DIRECTORIES>")
    else()
      _diro_plain_entries(${target} INCLUDE_DIRECTORIES own)
      _diro_plain_entries(${target} LINK_LIBRARIES links)
      set(search "$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>")
    endif()
    set(linked "")
    foreach(link IN LISTS links interface_links)
      if(NOT TARGET ${link})
        continue()
      endif()
      get_target_property(aliased ${link} ALIASED_TARGET)
      if(aliased)
        set(link ${aliased})
      endif()
      get_target_property(imported ${link} IMPORTED)
      if(NOT imported)
        list(APPEND linked ${link})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES linked)
    _diro_json_array(sources_json ${absolute_sources})
    _diro_json_array(published_json ${published})
    _diro_json_array(own_json ${own})
    _diro_json_array(links_json ${linked})
    string(APPEND entries "${separator}  {\"name\": \"${target}\", \"type\": \"${type}\",\n"
      "   \"directory\": \"${source_dir}\",\n"
      "   \"sources\": ${sources_json},\n"
      "   \"published_includes\": ${published_json},\n"
      "   \"own_includes\": ${own_json},\n"
      "   \"links\": ${links_json},\n"
      "   \"include_path\": [\"$<JOIN:$<REMOVE_DUPLICATES:${search}>,\", \">\"]}")
    set(separator ",\n")
  endforeach()
  file(GENERATE OUTPUT ${file} CONTENT "{\"source_dir\": \"${CMAKE_SOURCE_DIR}\",\n \"libraries\": [\n${entries}\n]}\n")
endfunction()
