# Puts libvosk.so into the bundle's library directory, taken from the npm package "vosk"
# (Debian has no Vosk package). Run with cmake -P at build time:
#   -DWORK_DIR=<scratch directory> -DDEST=<bundle lib>/libvosk.so -DVOSK_VERSION=<npm version>
# It never fails the build: without npm or network the plug-in is built all the same and
# reports the missing library when dictation is first initialised.

if(EXISTS "${DEST}")
  return()
endif()

function(vosk_unavailable reason)
  message(NOTICE "dictavox: Vosk library not fetched (${reason}); dictation will report the missing "
                 "library at run time. Install libvosk.so on the library search path or rebuild with "
                 "npm reachable.")
endfunction()

find_program(NPM_PROGRAM npm)
if(NOT NPM_PROGRAM)
  vosk_unavailable("npm is not installed")
  return()
endif()

file(MAKE_DIRECTORY "${WORK_DIR}")
set(tarball "${WORK_DIR}/vosk-${VOSK_VERSION}.tgz")
if(NOT EXISTS "${tarball}")
  message(NOTICE "dictavox: fetching Vosk ${VOSK_VERSION} with npm pack (about 24 MB)")
  execute_process(
    COMMAND "${NPM_PROGRAM}" pack "vosk@${VOSK_VERSION}" --loglevel=error --cache "${WORK_DIR}/npm-cache"
            --fetch-retries=1 --fetch-timeout=60000
    WORKING_DIRECTORY "${WORK_DIR}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    TIMEOUT 600)
  if(NOT result EQUAL 0 OR NOT EXISTS "${tarball}")
    string(STRIP "${errors}" errors)
    string(REGEX REPLACE "\n.*" "" errors "${errors}")
    vosk_unavailable("npm pack failed: ${result} ${errors}")
    file(REMOVE "${tarball}")
    return()
  endif()
endif()

set(unpacked "${WORK_DIR}/unpacked")
file(REMOVE_RECURSE "${unpacked}")
file(ARCHIVE_EXTRACT INPUT "${tarball}" DESTINATION "${unpacked}"
     PATTERNS package/lib/linux-x86_64/libvosk.so)
set(library "${unpacked}/package/lib/linux-x86_64/libvosk.so")
if(NOT EXISTS "${library}")
  vosk_unavailable("the npm package has no lib/linux-x86_64/libvosk.so")
  return()
endif()

# Copy under a temporary name first, so an interrupted build never leaves half a library.
file(COPY_FILE "${library}" "${DEST}.partial")
file(RENAME "${DEST}.partial" "${DEST}")
message(NOTICE "dictavox: ${DEST} is in place")
