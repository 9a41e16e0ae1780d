/*
 * Collects the places a user can open, from the environment, the saved preferences and the mounted
 * cards, and adds new folder orbits to the store. The list functions filter saved records by
 * location and then drop repeated paths, where the first record wins, so the order in which
 * records are gathered decides which survives. Creating an orbit changes the disk first and the
 * store second.
 */
#include <diro/files/orbit_home.h>

#include <diro/files/cloud_orbit_parts.h>
#include <diro/files/file_system.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <set>

#ifndef DIRO_FALLBACK_HOME
#error "DIRO_FALLBACK_HOME is set by app/files/CMakeLists.txt"
#endif

namespace diro::files {

const std::string& diroFallbackHomeDirectory() {
  static const std::string home = DIRO_FALLBACK_HOME;
  return home;
}

std::string diroOrbsHomeDirectory(const std::map<std::string, std::string>& environment) {
  return resolveDiroHomeDirectory(environment, diroFallbackHomeDirectory());
}

std::string diroOrbsHomeDirectory() {
  std::map<std::string, std::string> environment;
  // An unset HOME leaves the map empty instead of storing a null pointer in a string.
  if (const char* home = std::getenv("HOME")) environment["HOME"] = home;
  return diroOrbsHomeDirectory(environment);
}

std::vector<DiroOrbitRecord> diroUniqueOrbitRecords(const std::vector<DiroOrbitRecord>& records) {
  std::vector<DiroOrbitRecord> unique;
  std::set<std::string> paths;
  for (const DiroOrbitRecord& record : records) {
    // insert reports true only for a path not seen before, so order is kept. Paths are compared as
    // text: "/a" and "/a/" are two records.
    if (paths.insert(record.path()).second) unique.push_back(record);
  }
  return unique;
}

namespace {

std::vector<DiroOrbitRecord> savedOf(const DiroFileOrbPreferences& preferences, DiroOrbitLocation location) {
  std::vector<DiroOrbitRecord> saved;
  for (const DiroOrbitRecord& record : preferences.orbits()) {
    if (record.location() == location) saved.push_back(record);
  }
  return saved;
}

}  // namespace

std::vector<DiroOrbitRecord> diroLocalOrbits(const DiroFileOrbPreferences& preferences) {
  return diroUniqueOrbitRecords(savedOf(preferences, DiroOrbitLocation::local));
}

// Mounts come before saved records, so a mounted card replaces a saved orbit with the same path.
// The ids follow the position in mounts and change when that order does.
std::vector<DiroOrbitRecord> diroSdOrbits(const DiroFileOrbPreferences& preferences,
                                          const std::vector<std::string>& mounts) {
  std::vector<DiroOrbitRecord> records;
  for (std::size_t i = 0; i < mounts.size(); ++i) {
    const std::string name = diroFileName(mounts[i]);
    // A mount without a file name is labelled with its whole path.
    records.emplace_back("mount-" + std::to_string(i), name.empty() ? mounts[i] : name, DiroOrbitLocation::sd,
                         mounts[i]);
  }
  for (DiroOrbitRecord& saved : savedOf(preferences, DiroOrbitLocation::sd)) records.push_back(std::move(saved));
  return diroUniqueOrbitRecords(records);
}

std::string diroSdGatewaySubtitle(std::size_t mounts) {
  if (mounts == 0) return "No SD card is mounted";
  return std::to_string(mounts) + " mounted storage " + (mounts == 1 ? "home" : "homes");
}

platform::Task<DiroFileOrbPreferences> diroCreateFolderOrbit(DiroFileOrbStore store, DiroOrbitLocation location,
                                                             std::string parent, std::string name,
                                                             DiroStorageCheck guard,
                                                             DiroOrbFileOperationsDependencies engine) {
  const std::string folder = diroSafeOrbitDirectoryName(name);
  // The parent serves as the engine's root as well as the folder to create in.
  DiroOrbFileOperations operations(parent, std::move(guard), std::move(engine));
  platform::Task<std::string> creating = operations.createFolder(parent, folder);
  // If this throws, no record is saved, so a failed creation leaves no orbit pointing nowhere.
  const std::string created = co_await std::move(creating);
  const std::string stamp = std::to_string(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
  // The files:: qualifier is needed because the parameter name hides the function of that name.
  auto record = std::make_shared<DiroOrbitRecord>(std::string(files::name(location)) + "-" + stamp, folder, location,
                                                  created);
  DiroFileOrbStore::Transform append = [record](const DiroFileOrbPreferences& now) {
    // Appends to the list the store holds at the time of the update, so orbits added while the
    // folder was being created are kept.
    std::vector<DiroOrbitRecord> orbits = now.orbits();
    orbits.push_back(*record);
    return now.copyWith(std::nullopt, std::move(orbits));
  };
  platform::Task<DiroFileOrbPreferences> updating = store.update(std::move(append));
  co_return co_await std::move(updating);
}

}  // namespace diro::files
