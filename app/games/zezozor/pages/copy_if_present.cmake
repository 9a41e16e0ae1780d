# Copies SOURCE to DEST when SOURCE exists (a fetched file may be missing without network);
# run with cmake -P -DSOURCE=... -DEST=...
if(EXISTS "${SOURCE}")
  get_filename_component(directory "${DEST}" DIRECTORY)
  file(MAKE_DIRECTORY "${directory}")
  file(COPY_FILE "${SOURCE}" "${DEST}" ONLY_IF_DIFFERENT)
endif()
