/*
 * Sets variables through setenv, whose last argument keeps an existing latency but replaces an
 * existing schema directory once gschemas.compiled is readable.
 */
#include "process_environment.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

void diro_prepare_environment() {
  setenv("PULSE_LATENCY_MSEC", "60", 0);
  if (const char* release = std::getenv("DIRO_ACTIVE_RELEASE")) {
    const std::string schemas = std::string(release) + "/portal-runtime/schemas";
    if (access((schemas + "/gschemas.compiled").c_str(), R_OK) == 0) setenv("GSETTINGS_SCHEMA_DIR", schemas.c_str(), 1);
  }
}
