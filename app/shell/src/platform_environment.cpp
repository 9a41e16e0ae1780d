/*
 * Copies the process environment into an ordered map, skipping names whose value is gone by the
 * time it is read.
 */
#include <diro/shell/platform_environment.h>

#include <glib.h>

namespace diro::shell {

std::map<std::string, std::string> DiroPlatform::environment() {
  std::map<std::string, std::string> values;
  gchar** names = g_listenv();
  for (gchar** name = names; name && *name; ++name) {
    if (const gchar* value = g_getenv(*name)) values.emplace(*name, value);
  }
  g_strfreev(names);
  return values;
}

}  // namespace diro::shell
