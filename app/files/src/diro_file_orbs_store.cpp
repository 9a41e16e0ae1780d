/*
 * Reads, checks and writes the saved Orbits, the orb layouts and the default presentation, kept
 * together in one JSON file of limited size. load() parses on a worker in one of two modes: for
 * display, damaged parts are dropped and a file that can't be used counts as defaults, while for a
 * change the same damage throws. save() encodes a whole new file and replaces the old one.
 * update() joins the two around a transform and queues them per file. Code that changes what is
 * saved should go through update(), since load() and save() called on their own don't take turns.
 */
#include <diro/files/file_orbs_store.h>

#include <diro/files/file_system.h>
#include <diro/platform/keyed_serial_queue.h>
#include <diro/platform/private_files.h>
#include <diro/platform/text_helpers.h>
#include <diro/platform/worker.h>

#include <glib.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace diro::files {

using platform::OrderedJson;

namespace {

const char* const kTooLarge = "Orb preferences exceed the safe size limit.";

// A name without the white space around it, Unicode's included (a name of no-break spaces is
// as blank as one of spaces).
std::string trimmed(std::string_view text) { return std::string(platform::diroTrimSpaceAndMark(text)); }

// Exact, lower-case matches only; another word gives nullopt and so makes the whole record
// invalid.
std::optional<DiroOrbitLocation> locationNamed(std::string_view text) {
  if (text == "local") return DiroOrbitLocation::local;
  if (text == "cloud") return DiroOrbitLocation::cloud;
  if (text == "sd") return DiroOrbitLocation::sd;
  return std::nullopt;
}

// The one rule that both the constructor and fromJson apply. A cloud Orbit must have no path, the
// others need an absolute one; the name is expected to be trimmed already, so a blank one arrives
// here empty.
bool validRecord(const std::string& id, const std::string& trimmedName, DiroOrbitLocation location,
                 const std::string& path) {
  if (id.empty() || trimmedName.empty()) return false;
  if (location == DiroOrbitLocation::cloud) return path.empty();
  return !path.empty() && path.front() == '/';
}

bool finiteNumber(const OrderedJson& value) {
  return value.is_number() && std::isfinite(value.get<double>());
}

// The Orbits without repeats: cloud Orbits by id, the others by location and path; first wins.
std::vector<DiroOrbitRecord> withoutRepeats(const std::vector<DiroOrbitRecord>& orbits) {
  std::set<std::string> seen;
  std::vector<DiroOrbitRecord> kept;
  for (const DiroOrbitRecord& orbit : orbits) {
    if (seen.insert(orbit.key()).second) kept.push_back(orbit);
  }
  return kept;
}

// With forMutation set, anything that would be dropped is an error, because the next save would
// erase it from the file for good. Without it, bad entries are skipped and the rest is shown. Bad
// UTF-8, a wrong version or a missing Orbit list throws in both modes.
DiroFileOrbPreferences parsePreferences(const std::string& bytes, bool forMutation) {
  if (!g_utf8_validate_len(bytes.data(), bytes.size(), nullptr)) {
    throw FormatError("Orb preferences are not UTF-8 text.");
  }
  OrderedJson root = platform::parseOrderedJson(bytes, "Orb preferences");
  if (!root.is_object()) throw FormatError("Unsupported Orb preferences.");
  auto version = root.find("version");
  // The number 2 is accepted as 2 or 2.0, but the string "2" is not.
  if (version == root.end() || !version->is_number() || version->get<double>() != 2.0) {
    throw FormatError("Unsupported Orb preferences.");
  }

  DiroFilePresentation presentation = DiroFilePresentation::orbs;
  if (auto found = root.find("defaultPresentation"); found != root.end()) {
    // A missing or null value means orbs in both modes. Another unknown value also shows as orbs,
    // but stops a change.
    if (found->is_string() && *found == "directory") {
      presentation = DiroFilePresentation::directory;
    } else if (forMutation && !found->is_null() && !(found->is_string() && *found == "orbs")) {
      throw FormatError("Unsupported Orb presentation.");
    }
  }

  auto list = root.find("orbits");
  if (list == root.end() || !list->is_array()) throw FormatError("Invalid Orbit list.");
  std::vector<DiroOrbitRecord> orbits;
  std::set<std::string> seen;
  for (const OrderedJson& element : *list) {
    std::optional<DiroOrbitRecord> record = DiroOrbitRecord::fromJson(element);
    if (!record) {
      if (forMutation) throw FormatError("Invalid saved Orbit.");
      continue;
    }
    // Repeated keys are no error even in the strict mode: the first record is kept, as in
    // encodePreferences. The key is taken before the record is moved away.
    if (seen.insert(record->key()).second) orbits.push_back(std::move(*record));
  }

  DiroOrbLayouts layouts;
  if (auto found = root.find("layouts"); found != root.end()) {
    if (found->is_object()) {
      for (const auto& [key, value] : found->items()) {
        std::optional<DiroOrbLayout> layout = DiroOrbLayout::fromJson(value);
        if (!layout) {
          if (forMutation) throw FormatError("Invalid saved Orb layout.");
          continue;
        }
        layouts.emplace_back(key, *layout);
      }
    } else if (forMutation && !found->is_null()) {
      throw FormatError("Invalid Orb layouts.");
    }
  }
  return DiroFileOrbPreferences(presentation, std::move(orbits), std::move(layouts));
}

DiroFileOrbPreferences readPreferences(const std::string& file, bool forMutation) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) {
    // No file yet is the normal first start, not a failure, so even a change begins from the
    // defaults. Other errors, such as a denied permission, throw.
    if (errno == ENOENT) return DiroFileOrbPreferences::defaults();
    throwFileSystemError("Orb preferences could not be read", file, "stat", errno);
  }
  // Refuses an oversized file by its measured size, before any of it is read.
  if (static_cast<std::uintmax_t>(info.st_size) > kDiroFileOrbsLimit) throw FormatError(kTooLarge);
  // The read stops one byte past the cap: the file may have grown since it was measured.
  std::optional<std::string> bytes = readDiroBoundedFile(file, kDiroFileOrbsLimit);
  if (!bytes) throw FormatError(kTooLarge);
  return parsePreferences(*bytes, forMutation);
}

// Writes what parsePreferences accepts in its strict mode, including version 2. Repeated Orbits
// are dropped here, because the preferences object itself may hold them.
std::string encodePreferences(const DiroFileOrbPreferences& preferences) {
  OrderedJson orbits = OrderedJson::array();
  for (const DiroOrbitRecord& orbit : withoutRepeats(preferences.orbits())) {
    orbits.push_back(orbit.toJson());
  }
  // The layouts are written member by member: an ordered JSON object looks each key up one by
  // one, which is quadratic for the tens of thousands of orbs a 4 MiB file can hold. A key
  // given twice keeps its first place and its last layout, as an object would.
  std::unordered_map<std::string_view, std::size_t> lastOf;
  // Later entries overwrite earlier ones, which leaves the index of each key's last layout. The
  // views point into the preferences' own strings, so these must stay unchanged until the text is
  // built.
  for (std::size_t i = 0; i < preferences.layouts().size(); ++i) {
    lastOf[preferences.layouts()[i].first] = i;
  }
  std::string layouts = "{";
  std::unordered_set<std::string_view> written;
  for (const auto& [key, layout] : preferences.layouts()) {
    // For a=1, b=2, a=3 the first a writes the value 3 from the index map, then b writes 2, and
    // the second a is skipped: a:3, b:2.
    if (!written.insert(key).second) continue;
    // More than the opening brace means a member is already there and needs a comma after it.
    if (layouts.size() > 1) layouts += ',';
    // Dumping the key as JSON adds the quotes and escapes characters such as quotes and
    // backslashes in it.
    layouts += OrderedJson(key).dump() + ':' + preferences.layouts()[lastOf[key]].second.toJson().dump();
  }
  layouts += '}';
  return R"({"version":2,"defaultPresentation":")" + std::string(name(preferences.defaultPresentation())) +
         R"(","orbits":)" + orbits.dump() + R"(,"layouts":)" + layouts + "}";
}

// Store and transform are taken by value, so they live in the coroutine's frame across both waits.
platform::Task<DiroFileOrbPreferences> updateStep(DiroFileOrbStore store,
                                                  DiroFileOrbStore::Transform transform) {
  // The strict load makes a damaged file end the update with an exception before anything is
  // written over it.
  DiroFileOrbPreferences current = co_await store.load(/*forMutation=*/true);
  DiroFileOrbPreferences next = transform(current);
  // A transform that changes nothing costs no write, so the file stays as it was.
  if (!(next == current)) co_await store.save(next);
  co_return next;
}

}  // namespace

std::string_view name(DiroFilePresentation presentation) {
  return presentation == DiroFilePresentation::directory ? "directory" : "orbs";
}

std::string_view name(DiroOrbitLocation location) {
  switch (location) {
    case DiroOrbitLocation::local:
      return "local";
    case DiroOrbitLocation::cloud:
      return "cloud";
    case DiroOrbitLocation::sd:
      return "sd";
  }
  // Reached only by a value that is none of the enumerators; the switch covers all of those by
  // name.
  return "local";
}

std::string toString(DiroFilePresentation presentation) {
  return "DiroFilePresentation." + std::string(name(presentation));
}

std::string toString(DiroOrbitLocation location) {
  return "DiroOrbitLocation." + std::string(name(location));
}

// Checks the members rather than the parameters, since id and path have been moved from by then
// and the name must be judged in its trimmed form.
DiroOrbitRecord::DiroOrbitRecord(std::string id, std::string name, DiroOrbitLocation location,
                                 std::string path)
    : id_(std::move(id)), name_(trimmed(name)), location_(location), path_(std::move(path)) {
  if (!validRecord(id_, name_, location_, path_)) {
    throw ArgumentError("A saved Orbit needs an id, a name and a path that fits its location.");
  }
}

// Reports bad data as nullopt where the constructor would throw, so that the caller can choose
// between skipping the entry and failing. The same rule is checked before construction, which
// means the constructor doesn't reject what gets that far.
std::optional<DiroOrbitRecord> DiroOrbitRecord::fromJson(const OrderedJson& value) {
  if (!value.is_object()) return std::nullopt;
  // Returns a pointer into the JSON value, null when the member is missing or not a string. It is
  // valid only as long as that value is.
  auto text = [&value](const char* key) -> const std::string* {
    auto found = value.find(key);
    if (found == value.end() || !found->is_string()) return nullptr;
    return &found->get_ref<const std::string&>();
  };
  const std::string* id = text("id");
  const std::string* recordName = text("name");
  const std::string* location = text("location");
  const std::string* path = text("path");
  if (!id || !recordName || !location || !path) return std::nullopt;
  std::optional<DiroOrbitLocation> place = locationNamed(*location);
  if (!place || !validRecord(*id, trimmed(*recordName), *place, *path)) return std::nullopt;
  return DiroOrbitRecord(*id, *recordName, *place, *path);
}

OrderedJson DiroOrbitRecord::toJson() const {
  OrderedJson json = OrderedJson::object();
  json["id"] = id_;
  json["name"] = name_;
  json["location"] = std::string(files::name(location_));
  json["path"] = path_;
  return json;
}

// The identity used to find repeats: "cloud-id:42" for a cloud Orbit, "sd:/music" for one on a
// card. Two local Orbits with the same path are therefore the same one, even if their ids and
// names differ.
std::string DiroOrbitRecord::key() const {
  if (location_ == DiroOrbitLocation::cloud) return "cloud-id:" + id_;
  return std::string(files::name(location_)) + ":" + path_;
}

DiroOrbLayout::DiroOrbLayout(double dx, double dy, double diameter) {
  // Must come before the clamping: NaN compares false with both bounds, so std::clamp would hand
  // it through.
  if (!std::isfinite(dx) || !std::isfinite(dy) || !std::isfinite(diameter)) {
    throw ArgumentError("An orb layout needs finite numbers.");
  }
  dx_ = std::clamp(dx, -kDiroOrbOffsetLimit, kDiroOrbOffsetLimit);
  dy_ = std::clamp(dy, -kDiroOrbOffsetLimit, kDiroOrbOffsetLimit);
  diameter_ = std::clamp(diameter, kDiroOrbMinDiameter, kDiroOrbMaxDiameter);
}

// Finite numbers beyond the limits are not refused: the constructor pulls them into range. Only a
// missing member, a non-number or a number that isn't finite gives nullopt.
std::optional<DiroOrbLayout> DiroOrbLayout::fromJson(const OrderedJson& value) {
  if (!value.is_object()) return std::nullopt;
  auto dx = value.find("dx");
  auto dy = value.find("dy");
  auto diameter = value.find("diameter");
  if (dx == value.end() || dy == value.end() || diameter == value.end()) return std::nullopt;
  if (!finiteNumber(*dx) || !finiteNumber(*dy) || !finiteNumber(*diameter)) return std::nullopt;
  return DiroOrbLayout(dx->get<double>(), dy->get<double>(), diameter->get<double>());
}

OrderedJson DiroOrbLayout::toJson() const {
  OrderedJson json = OrderedJson::object();
  json["dx"] = dx_;
  json["dy"] = dy_;
  json["diameter"] = diameter_;
  return json;
}

DiroFileOrbPreferences::DiroFileOrbPreferences(DiroFilePresentation presentation,
                                               std::vector<DiroOrbitRecord> orbits,
                                               DiroOrbLayouts layouts)
    : presentation_(presentation), orbits_(std::move(orbits)), layouts_(std::move(layouts)) {}

// Built once on first use and shared by all callers, also those on worker threads; the language
// makes that first initialisation thread-safe.
const DiroFileOrbPreferences& DiroFileOrbPreferences::defaults() {
  static const DiroFileOrbPreferences value;
  return value;
}

std::optional<DiroOrbLayout> DiroFileOrbPreferences::layout(std::string_view key) const {
  // The last entry of a key wins, as it would in the written JSON object.
  for (auto it = layouts_.rbegin(); it != layouts_.rend(); ++it) {
    if (it->first == key) return it->second;
  }
  return std::nullopt;
}

// nullopt keeps the present value, while an empty list is a value like any other and clears the
// Orbits or layouts.
DiroFileOrbPreferences DiroFileOrbPreferences::copyWith(
    std::optional<DiroFilePresentation> presentation,
    std::optional<std::vector<DiroOrbitRecord>> orbits, std::optional<DiroOrbLayouts> layouts) const {
  return DiroFileOrbPreferences(presentation.value_or(presentation_),
                                orbits ? std::move(*orbits) : orbits_,
                                layouts ? std::move(*layouts) : layouts_);
}

// Decides whether update() has to write. The order of the Orbits counts; the order of the layouts
// and entries overridden by a later one with the same key do not, so a change in these alone is
// not saved.
bool DiroFileOrbPreferences::operator==(const DiroFileOrbPreferences& other) const {
  if (presentation_ != other.presentation_ || orbits_ != other.orbits_) return false;
  std::map<std::string_view, const DiroOrbLayout*> mine;
  std::map<std::string_view, const DiroOrbLayout*> theirs;
  // A later entry replaces an earlier one, the same choice layout() makes.
  for (const auto& [key, layout] : layouts_) mine[key] = &layout;
  for (const auto& [key, layout] : other.layouts_) theirs[key] = &layout;
  // With equal sizes it is enough to find each of these keys on the other side; the other can then
  // have none left over.
  if (mine.size() != theirs.size()) return false;
  for (const auto& [key, layout] : mine) {
    auto found = theirs.find(key);
    if (found == theirs.end() || !(*found->second == *layout)) return false;
  }
  return true;
}

std::string diroFileOrbsPath(const std::string& home) { return home + "/.config/diro/file-orbs.json"; }

// Reading and parsing run on a worker. The strict mode lets its exceptions reach the caller, and
// the lenient one turns them into the defaults.
platform::Task<DiroFileOrbPreferences> DiroFileOrbStore::load(bool forMutation) const {
  // A local copy, so that the worker's task holds the path itself and doesn't reach back into the
  // store.
  std::string file = file_;
  if (forMutation) {
    auto strict = platform::runOnWorker([file] { return readPreferences(file, true); });
    co_return co_await std::move(strict);
  }
  try {
    auto lenient = platform::runOnWorker([file] { return readPreferences(file, false); });
    co_return co_await std::move(lenient);
  } catch (const std::exception&) {
    // A damaged file shows as no saved Orbits, and merely opening a screen never rewrites it.
  }
  co_return DiroFileOrbPreferences::defaults();
}

platform::Task<void> DiroFileOrbStore::save(DiroFileOrbPreferences preferences) const {
  std::string bytes = encodePreferences(preferences);
  // Checked on the encoded bytes before the write starts, so a refused save leaves the present
  // file alone, and a file saved here is not too large for readPreferences.
  if (bytes.size() > kDiroFileOrbsLimit) throw FormatError(kTooLarge);
  // Written private from its first byte: a temporary file of mode 600 beside the target in a
  // mode 700 folder, flushed, then renamed over the target.
  auto write = platform::runOnWorker([file = file_, bytes = std::move(bytes)] {
    platform::writePrivateFile(file, std::string_view(bytes));
  });
  co_await std::move(write);
}

// The load, the transform and the save form one step in the queue. If they could interleave, two
// updates might both start from the same state and the later save would undo the earlier one.
platform::Task<DiroFileOrbPreferences> DiroFileOrbStore::update(Transform transform) const {
  // The changes of one file, by absolute path, take turns process-wide, whichever store asks.
  std::string key = std::filesystem::absolute(file_).lexically_normal().string();
  // The step carries its own copy of the store, as it may have to wait behind other updates. Its
  // queue key is normalised as text only: "/a/./b" and "/a/b" share a queue, but a symbolic link
  // to the file gets another.
  auto step = [store = *this, transform = std::move(transform)] { return updateStep(store, transform); };
  auto queued = platform::KeyedSerialQueues::shared().run(key, std::move(step));
  co_return co_await std::move(queued);
}

}  // namespace diro::files
