#pragma once

// The saved Orbits, the presentation a folder opens in and the placement of every orb, kept in
// one JSON file (~/.config/diro/file-orbs.json). Display reads are lenient and never fail;
// strict reads for a change fail on anything they could not keep unchanged, so a change is
// never built on a partly understood file. Every change to one file, from any store in the
// process, runs one after another on a fresh strict read.
//
//   DiroFileOrbStore store(diroFileOrbsPath(home));
//   DiroFileOrbPreferences shown = co_await store.load();
//   co_await store.update([&](const DiroFileOrbPreferences& now) {
//     return now.copyWith({}, withOrbit(now.orbits(), record));
//   });

#include <diro/platform/json.h>
#include <diro/platform/task.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace diro::files {

enum class DiroFilePresentation { orbs, directory };
enum class DiroOrbitLocation { local, cloud, sd };

// "orbs", "directory" / "local", "cloud", "sd".
std::string_view name(DiroFilePresentation presentation);
std::string_view name(DiroOrbitLocation location);
// "DiroFilePresentation.orbs", "DiroOrbitLocation.sd".
std::string toString(DiroFilePresentation presentation);
std::string toString(DiroOrbitLocation location);

class DiroOrbitRecord {
 public:
  // Throws ArgumentError when the values break the record's rules (see fromJson).
  DiroOrbitRecord(std::string id, std::string name, DiroOrbitLocation location, std::string path);

  // A record from its JSON form, or nothing when any rule is broken: a non-empty "id", a "name"
  // not blank (kept trimmed), a known "location", and a "path" that is absolute for local and
  // SD Orbits and empty for cloud ones.
  static std::optional<DiroOrbitRecord> fromJson(const platform::OrderedJson& value);
  platform::OrderedJson toJson() const;

  const std::string& id() const { return id_; }
  const std::string& name() const { return name_; }
  DiroOrbitLocation location() const { return location_; }
  const std::string& path() const { return path_; }
  // The de-duplication key: the cloud id, or "<location>:<path>" for local and SD Orbits.
  std::string key() const;

  bool operator==(const DiroOrbitRecord&) const = default;

 private:
  std::string id_;
  std::string name_;
  DiroOrbitLocation location_;
  std::string path_;
};

inline constexpr double kDiroOrbOffsetLimit = 1000000.0;
inline constexpr double kDiroOrbMinDiameter = 64.0;
inline constexpr double kDiroOrbMaxDiameter = 220.0;

class DiroOrbLayout {
 public:
  // Clamps the offsets to ±1,000,000 and the diameter to 64..220; throws ArgumentError for a
  // value that is not finite.
  DiroOrbLayout(double dx, double dy, double diameter);

  static std::optional<DiroOrbLayout> fromJson(const platform::OrderedJson& value);
  platform::OrderedJson toJson() const;

  double dx() const { return dx_; }
  double dy() const { return dy_; }
  double diameter() const { return diameter_; }
  bool operator==(const DiroOrbLayout&) const = default;

 private:
  double dx_;
  double dy_;
  double diameter_;
};

// Layout key -> layout, in insertion order; keys are opaque to the store.
using DiroOrbLayouts = std::vector<std::pair<std::string, DiroOrbLayout>>;

class DiroFileOrbPreferences {
 public:
  DiroFileOrbPreferences() = default;
  DiroFileOrbPreferences(DiroFilePresentation presentation, std::vector<DiroOrbitRecord> orbits,
                         DiroOrbLayouts layouts);

  // Presentation orbs, no Orbits, no layouts.
  static const DiroFileOrbPreferences& defaults();

  DiroFilePresentation defaultPresentation() const { return presentation_; }
  const std::vector<DiroOrbitRecord>& orbits() const { return orbits_; }
  const DiroOrbLayouts& layouts() const { return layouts_; }
  std::optional<DiroOrbLayout> layout(std::string_view key) const;

  DiroFileOrbPreferences copyWith(std::optional<DiroFilePresentation> presentation,
                                  std::optional<std::vector<DiroOrbitRecord>> orbits = {},
                                  std::optional<DiroOrbLayouts> layouts = {}) const;

  // Equal presentations, equal Orbits in order, and the same layout for every key (the order
  // of the layouts does not count).
  bool operator==(const DiroFileOrbPreferences& other) const;

 private:
  DiroFilePresentation presentation_ = DiroFilePresentation::orbs;
  std::vector<DiroOrbitRecord> orbits_;
  DiroOrbLayouts layouts_;
};

inline constexpr std::size_t kDiroFileOrbsLimit = 4u * 1024u * 1024u;

// <home>/.config/diro/file-orbs.json.
std::string diroFileOrbsPath(const std::string& home);

class DiroFileOrbStore {
 public:
  using Transform = std::function<DiroFileOrbPreferences(const DiroFileOrbPreferences&)>;

  explicit DiroFileOrbStore(std::string file) : file_(std::move(file)) {}
  const std::string& file() const { return file_; }

  // forMutation false: never fails; any problem gives the defaults, bad entries are dropped.
  // forMutation true: fails with FormatError (or the file-system error) on anything it could
  // not keep unchanged.
  platform::Task<DiroFileOrbPreferences> load(bool forMutation = false) const;

  // Reads strictly, applies `transform` and writes the result when it differs from what was
  // read; returns the result. Changes to one file run one at a time in the order asked.
  platform::Task<DiroFileOrbPreferences> update(Transform transform) const;

  // Writes the preferences (Orbits de-duplicated) atomically with mode 600 in a mode 700
  // folder; FormatError "Orb preferences exceed the safe size limit." above 4 MiB, with nothing
  // written. Only update() calls it.
  platform::Task<void> save(DiroFileOrbPreferences preferences) const;

 private:
  std::string file_;
};

}  // namespace diro::files
