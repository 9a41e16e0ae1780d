# Unwraps a fetched WOFF font into the bundle as a plain font file (see woff_to_sfnt.py). Run
# with cmake -P: -DSOURCE=<font.woff> -DDEST=<font.ttf>. Does nothing when the source was not
# fetched or the result is already there; never fails the build.
if(EXISTS "${DEST}" OR NOT EXISTS "${SOURCE}")
  return()
endif()
find_program(PYTHON3 python3)
if(NOT PYTHON3)
  message(NOTICE "fonts: python3 is missing, ${SOURCE} is left unused")
  return()
endif()
get_filename_component(dest_dir "${DEST}" DIRECTORY)
file(MAKE_DIRECTORY "${dest_dir}")
execute_process(COMMAND "${PYTHON3}" "${CMAKE_CURRENT_LIST_DIR}/woff_to_sfnt.py" "${SOURCE}" "${DEST}"
                RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(NOTICE "fonts: ${SOURCE} could not be unwrapped: ${errors}")
endif()
