#pragma once

// What the Dirav dialogs and pages are made with; every member has the production default, and
// the tests replace them: the clock (lock times, the grant's window), the local time zone of
// lock times, the location service of the GPS step, the client's dependencies, the tool runner
// ("/bin/chmod"), the vault's store and file identities, and the temporary directory of the
// protected viewer.

#include <diro/maps/location_service.h>
#include <diro/platform/local_time_zone.h>
#include <diro/platform/timer.h>
#include <diro/protection/dirav_client.h>
#include <diro/protection/dirav_local_file.h>
#include <diro/protection/dirav_vault.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace diro::protection::pages {

struct DiroDiravServices {
  platform::Clock* clock = nullptr;
  std::optional<platform::DiroLocalTimeZone> zone;
  // A fresh location service for one GPS step; none: maps::DiroLocationService().
  std::function<std::unique_ptr<maps::DiroLocationService>()> makeLocation;
  DiroDiravDependencies client;
  // The vault's preference store, file identities and record times.
  DiroDiravVaultDependencies vault;
  DiroToolRunner runTool = diroDefaultToolRunner();
  // None: the system's temporary directory.
  std::optional<std::filesystem::path> temporaryRoot;

  platform::Clock& clockOrSystem() const { return clock ? *clock : platform::systemClock(); }
  platform::DiroLocalTimeZone zoneOrLocal() const { return zone ? *zone : platform::DiroLocalTimeZone(); }
  std::unique_ptr<maps::DiroLocationService> location() const {
    return makeLocation ? makeLocation() : std::make_unique<maps::DiroLocationService>();
  }
};

}  // namespace diro::protection::pages
