# cmake -DFILE=<asset> -DEXPECTED=<sha256 hex> -DSETTING=<cache setting> -P check_sealed_digest.cmake
# Fails the build when the written asset is not the sealed one, so a changed generator cannot
# ship an asset that the library would refuse at run time.
file(SHA256 "${FILE}" actual)
if(NOT actual STREQUAL EXPECTED)
  file(REMOVE "${FILE}")
  message(FATAL_ERROR "${FILE} has SHA-256 ${actual}, but the sealed edition is ${EXPECTED}; "
                      "set ${SETTING} to the digest of the edition that ships.")
endif()
