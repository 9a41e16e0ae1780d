#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

#include "diro_engine/engine_view.h"
#include "playback_lease.h"
#include "power_key_reader.h"

namespace diro::portal {

// What the player and the key readers depend on outside the window; tests point the paths
// at fixture trees and the addresses at local pages.
struct PortalSettings {
  // The origin of the generated video page: https://<application id>.
  std::string applicationId;
  // The video site's embedded-player programming interface script.
  std::string playerScriptAddress;
  // The one radio page that "page" accepts; empty accepts none.
  std::string radioAddress;
  std::string sysRoot = "/sys";
  std::string devRoot = "/dev";
  PowerKeyReader::Clock clock = [] { return static_cast<int64_t>(g_get_monotonic_time()); };
  // "~/.local/state/diro/thermal-hold" and how often it is looked for.
  std::string thermalHoldPath;
  unsigned thermalIntervalMs = 2000;
  LeasePaths leasePaths;
  std::shared_ptr<CgroupDirectories> cgroups;

  static PortalSettings standard();
};

// Registers with explicit settings (diro_zudo_portal_register uses the standard ones).
void registerPortal(GtkWindow* window, GtkOverlay* overlay, engine::EngineView* view, PortalSettings settings);

}  // namespace diro::portal
