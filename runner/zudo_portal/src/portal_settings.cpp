/*
 * Builds the settings for a normal run from build-time addresses, the running application and the
 * user's home; members not set here keep their defaults.
 */
#include "portal_settings.h"

#include <gio/gio.h>

#ifndef DIRO_PLAYER_SCRIPT_ADDRESS
#error "DIRO_PLAYER_SCRIPT_ADDRESS must be set by the build"
#endif
#ifndef DIRO_RADIO_PAGE_ADDRESS
#error "DIRO_RADIO_PAGE_ADDRESS must be set by the build"
#endif

namespace diro::portal {

PortalSettings PortalSettings::standard() {
  PortalSettings settings;
  GApplication* application = g_application_get_default();
  const char* id = application ? g_application_get_application_id(application) : nullptr;
  // The program name stands in when there is no default application or it has no id; with neither,
  // the id is empty.
  if (!id) id = g_get_prgname();
  settings.applicationId = id ? id : "";
  settings.playerScriptAddress = DIRO_PLAYER_SCRIPT_ADDRESS;
  settings.radioAddress = DIRO_RADIO_PAGE_ADDRESS;
  // The user's home, whatever XDG_STATE_HOME says: the writer of the marker looks there.
  settings.thermalHoldPath = std::string(g_get_home_dir()) + "/.local/state/diro/thermal-hold";
  settings.leasePaths = LeasePaths::system();
  return settings;
}

}  // namespace diro::portal
