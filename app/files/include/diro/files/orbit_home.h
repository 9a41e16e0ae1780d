#pragma once

// What the Dara home decides without drawing: its home directory (HOME, or the build's fixed
// fallback when HOME is unset or empty), the Orbits each shelf lists, the SD card's subtitle,
// and the making of a local or SD Orbit: a new folder through the folder engine, then its
// record appended to the saved Orbits.

#include <diro/files/file_orbs_store.h>
#include <diro/files/orb_file_operations.h>
#include <diro/files/orb_sd_guard.h>
#include <diro/platform/task.h>

#include <map>
#include <string>
#include <vector>

namespace diro::files {

// The fixed home of a process without HOME: a build setting (DIRO_FALLBACK_HOME).
const std::string& diroFallbackHomeDirectory();
// HOME from `environment` when set and not empty, else the fallback above.
std::string diroOrbsHomeDirectory(const std::map<std::string, std::string>& environment);
// The same for this process's environment.
std::string diroOrbsHomeDirectory();

// The first record of each path, in order.
std::vector<DiroOrbitRecord> diroUniqueOrbitRecords(const std::vector<DiroOrbitRecord>& records);
// The saved local Orbits, one per path.
std::vector<DiroOrbitRecord> diroLocalOrbits(const DiroFileOrbPreferences& preferences);
// One record per mount ("mount-<index>", never stored), then the saved SD Orbits, one per path.
std::vector<DiroOrbitRecord> diroSdOrbits(const DiroFileOrbPreferences& preferences,
                                          const std::vector<std::string>& mounts);
// "No SD card is mounted", "1 mounted storage home", "2 mounted storage homes".
std::string diroSdGatewaySubtitle(std::size_t mounts);

// Makes the folder for an Orbit named `name` in `parent` (the home, or the card's mount) and
// appends its record; answers the store's preferences. Fails when the name gives no folder
// name, the folder exists or the store refuses; the store is then unchanged.
platform::Task<DiroFileOrbPreferences> diroCreateFolderOrbit(DiroFileOrbStore store, DiroOrbitLocation location,
                                                             std::string parent, std::string name,
                                                             DiroStorageCheck guard = {},
                                                             DiroOrbFileOperationsDependencies engine = {});

}  // namespace diro::files
