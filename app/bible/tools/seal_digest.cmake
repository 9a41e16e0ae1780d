# cmake -DFILE=<asset> -DHEADER=<header> [-DEXPECTED=<sha256 hex>] -P seal_digest.cmake
# Writes the header that seals the asset's SHA-256 into the library (DIRO_ELVAR_SEALED_DIGEST).
# With EXPECTED (the DIRO_ELVAR_EDITION_SHA256 setting, for an edition made outside this build), the
# asset must have that digest, else the build fails and the asset is removed, so the build can
# never ship an edition that the library refuses at run time. The header is rewritten only
# when the digest changes, so an unchanged edition recompiles nothing.
file(SHA256 "${FILE}" actual)
if(EXPECTED AND NOT actual STREQUAL EXPECTED)
  file(REMOVE "${FILE}")
  message(FATAL_ERROR "${FILE} has SHA-256 ${actual}, but DIRO_ELVAR_EDITION_SHA256 is ${EXPECTED}; "
                      "set it to the digest of the edition that ships, or leave it empty.")
endif()
set(text "// Written by the build: the SHA-256 of the Elvar edition it packaged.\n#pragma once\n#define DIRO_ELVAR_SEALED_DIGEST \"${actual}\"\n")
if(EXISTS "${HEADER}")
  file(READ "${HEADER}" previous)
endif()
if(NOT previous STREQUAL text)
  file(WRITE "${HEADER}" "${text}")
endif()
