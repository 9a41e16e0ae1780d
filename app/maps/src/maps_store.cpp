/*
 * Keeps saved places and saved directions as two JSON array files under one root directory.
 * Loading and saving are tied together by a writable flag for each file: a load that succeeds
 * turns it on, a load that fails turns it off, and a save is refused while it is off. This keeps a
 * file that could not be read from being overwritten. Both saves go through safeWrite, which
 * prepares the directory and has the pending file restricted by chmod. The exceptions caught in
 * loads and saves become results with a fixed message.
 */
#include <diro/maps/maps_store.h>

#include <diro/maps/pending_file.h>
#include <diro/platform/errors.h>
#include <diro/platform/paths.h>
#include <diro/platform/private_files.h>
#include <diro/platform/utf16_text.h>

#include <fstream>
#include <sstream>

namespace diro::maps {

using platform::Json;

namespace {

constexpr const char* kPlacesUnreadable = "Saved places could not be read. Existing data is preserved.";
constexpr const char* kPlacesLocked = "Saved places are locked because existing data could not be read.";
constexpr const char* kPlacesInvalid = "Saved places are invalid.";
constexpr const char* kPlacesNotUpdated = "Saved places could not be updated.";
constexpr const char* kDirectionsUnreadable =
    "Saved directions could not be read. Existing data is preserved.";
constexpr const char* kDirectionsLocked =
    "Saved directions are locked because existing data could not be read.";
constexpr const char* kDirectionsInvalid = "Saved directions are invalid.";
constexpr const char* kDirectionsNotUpdated = "Saved directions could not be updated.";
constexpr platform::Milliseconds kChmodWait{10000};

// The file's entries, or nullopt when there is no file; throws when it cannot be read, is not
// JSON or is not an array of at most `maxEntries` objects.
std::optional<Json> readArrayFile(const std::filesystem::path& file, int maxEntries,
                                  const char* formatError) {
  std::error_code error;
  // symlink_status looks at the link itself, so a link whose target is gone still counts as
  // existing. It then fails to open and is reported as unreadable, not as an absent file.
  if (!std::filesystem::exists(std::filesystem::symlink_status(file, error))) {
    // Only "no such file" may count as nothing saved yet. Another error, such as a denied
    // directory, must throw, or the caller would take it for an empty list and allow saving.
    if (error && error != std::errc::no_such_file_or_directory) throw platform::FileSystemError("unreadable");
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) throw platform::FileSystemError("unreadable");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw platform::FileSystemError("unreadable");
  Json entries = platform::parseJsonOrDiscarded(text.str());
  // The size limit is the one the saves use, so lowering a maximum makes a longer existing file
  // fail to load and locks it.
  if (!entries.is_array() || entries.size() > static_cast<std::size_t>(maxEntries)) {
    throw FormatError(formatError);
  }
  for (const Json& entry : entries) {
    if (!entry.is_object()) throw FormatError(formatError);
  }
  return entries;
}

// Applies the limits of DiroMapPlace::fromJson, with lengths also measured before trimming, so
// that a place accepted here can be loaded again.
bool isStorable(const DiroMapPlace& place) {
  return !diroMapsTrimmed(place.name).empty() &&
         platform::utf16Length(place.name) <= DiroMapPlace::kMaxName &&
         platform::utf16Length(place.address) <= DiroMapPlace::kMaxAddress && place.coordinate.isValid();
}

}  // namespace

// Only the pointer to tools is kept, so a resolver passed in must outlive the store. With null,
// the store uses its own ownTools_.
DiroMapsStore::DiroMapsStore(std::filesystem::path root, int maxPlaces, int maxDirections,
                             const platform::ToolResolver* tools)
    : root_(std::move(root)), maxPlaces_(maxPlaces), maxDirections_(maxDirections),
      tools_(tools ? tools : &ownTools_) {}

std::filesystem::path DiroMapsStore::_defaultRoot() {
  return platform::dataHome() / "diro" / "orvonix-maps";
}

platform::Task<DiroMapsStoreResult> DiroMapsStore::load() {
  try {
    std::vector<DiroMapPlace> places;
    // A missing file skips the loop and counts as success with no places, which also opens the
    // store for the first save. One invalid entry throws and fails the whole load.
    if (const auto entries = readArrayFile(file(), maxPlaces_, "Invalid favorites")) {
      for (const Json& entry : *entries) places.push_back(DiroMapPlace::fromJson(entry));
    }
    // Set only after every entry has been read, so a partly valid file never becomes writable.
    placesWritable_ = true;
    co_return DiroMapsStoreResult::success(std::move(places));
  } catch (const std::exception&) {
  }
  // Reached only after an exception. From here save() refuses to write until a later load
  // succeeds.
  placesWritable_ = false;
  co_return DiroMapsStoreResult::failure(kPlacesUnreadable);
}

platform::Task<DiroSavedDirectionsResult> DiroMapsStore::loadDirections() {
  try {
    std::vector<DiroSavedDirections> directions;
    if (const auto entries = readArrayFile(directionsFile(), maxDirections_, "Invalid saved directions")) {
      for (const Json& entry : *entries) directions.push_back(DiroSavedDirections::fromJson(entry));
    }
    directionsWritable_ = true;
    co_return DiroSavedDirectionsResult::success(std::move(directions));
  } catch (const std::exception&) {
  }
  // Independent of placesWritable_: unreadable directions do not stop places from being saved.
  directionsWritable_ = false;
  co_return DiroSavedDirectionsResult::failure(kDirectionsUnreadable);
}

platform::Task<DiroMapsStoreResult> DiroMapsStore::save(std::vector<DiroMapPlace> places) {
  if (!placesWritable_) co_return DiroMapsStoreResult::failure(kPlacesLocked);
  // Counts the list before duplicates are merged, so repeated coordinates use up the limit too.
  if (places.size() > static_cast<std::size_t>(maxPlaces_)) co_return DiroMapsStoreResult::failure(kPlacesInvalid);
  // Keyed by coordinate in insertion order: a later place of the same coordinate replaces the
  // earlier one and takes the later position.
  std::vector<DiroMapPlace> stored;
  for (const DiroMapPlace& place : places) {
    if (!isStorable(place)) co_return DiroMapsStoreResult::failure(kPlacesInvalid);
    // With A, B and then A2 at A's coordinate, stored goes from [A] to [A, B] to [B, A2].
    std::erase_if(stored, [&](const DiroMapPlace& kept) { return kept.coordinate == place.coordinate; });
    stored.push_back(DiroMapPlace{diroMapsTrimmed(place.name), diroMapsTrimmed(place.address), place.coordinate});
  }
  bool written = false;
  try {
    platform::OrderedJson json = platform::OrderedJson::array();
    for (const DiroMapPlace& place : stored) json.push_back(place.toJson());
    co_await safeWrite(file(), json.dump());
    written = true;
  } catch (const std::exception&) {
  }
  if (!written) co_return DiroMapsStoreResult::failure(kPlacesNotUpdated);
  // Returns what was written, trimmed and merged, which may differ from the list passed in.
  co_return DiroMapsStoreResult::success(std::move(stored));
}

platform::Task<DiroSavedDirectionsResult> DiroMapsStore::saveDirections(
    std::vector<DiroSavedDirections> directions) {
  if (!directionsWritable_) co_return DiroSavedDirectionsResult::failure(kDirectionsLocked);
  if (directions.size() > static_cast<std::size_t>(maxDirections_)) {
    co_return DiroSavedDirectionsResult::failure(kDirectionsInvalid);
  }
  std::vector<DiroSavedDirections> stored;
  bool written = false;
  try {
    platform::OrderedJson json = platform::OrderedJson::array();
    for (const DiroSavedDirections& entry : directions) {
      // Each entry is written to text and read back, so it meets exactly the checks the next load
      // will apply and comes out trimmed. An invalid entry throws before safeWrite is reached,
      // leaving the file untouched; the caller then gets the "could not be updated" message.
      // Entries with equal ids are not merged.
      stored.push_back(DiroSavedDirections::fromJson(Json::parse(entry.toJson().dump())));
      json.push_back(stored.back().toJson());
    }
    co_await safeWrite(directionsFile(), json.dump());
    written = true;
  } catch (const std::exception&) {
  }
  if (!written) co_return DiroSavedDirectionsResult::failure(kDirectionsNotUpdated);
  co_return DiroSavedDirectionsResult::success(std::move(stored));
}

platform::Task<void> DiroMapsStore::safeWrite(std::filesystem::path target, std::string content) {
  // The saved places say where the user lives and goes: the directory is the owner's alone.
  platform::ensurePrivateDirectory(root_);
  DiroPendingFileSteps steps;
  // The step captures this, so the store must stay alive until the write has finished.
  steps.secure = [this](std::filesystem::path pending) { return securePending(std::move(pending)); };
  co_await writeThroughPendingFile(std::move(target), std::move(content), std::move(steps));
}

// Mode 600 lets only the owner read and write the file. A missing chmod or a run that does not end
// well throws, so the step never passes silently with the mode unset.
platform::Task<void> DiroMapsStore::securePending(std::filesystem::path pending) {
  const std::optional<std::filesystem::path> chmod = tools_->find("chmod");
  if (!chmod) throw platform::FileSystemError("chmod is not installed.");
  platform::ProcessOptions options;
  options.timeout = kChmodWait;
  std::vector<std::string> arguments{"600", pending.string()};
  platform::Task<platform::ProcessResult> run = platform::runProcess(*chmod, std::move(arguments), options);
  const platform::ProcessResult result = co_await std::move(run);
  if (!result.ok()) throw platform::FileSystemError("The saved file could not be secured.");
}

}  // namespace diro::maps
