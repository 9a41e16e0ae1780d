#pragma once

// The records of Cloud Dara that the rest of the system passes around: a cloud folder ("Cloud
// Orbit", stored as a sphere) and a cloud file, with the identifier, name and path rules of
// their documents and storage objects.
//
// Documents: "orb_spheres/<uid>_<sphere id>", "orb_files/<uid>_<file id>", "orb_users/<uid>".
// Objects: "orb/<uid>/<sphere id>/<upload id>/<file id>-<safe name>".

#include <diro/platform/json.h>
#include <diro/platform/timer.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace diro::cloud {

inline constexpr const char* kOrbSpheres = "orb_spheres";
inline constexpr const char* kOrbFiles = "orb_files";
inline constexpr const char* kOrbUsers = "orb_users";
inline constexpr const char* kServerSphereId = "server";
inline constexpr const char* kLoadingDockSphereId = "loading_dock";

struct DiroOrbFolder {
  std::string id;
  std::string name;
  std::optional<std::string> mergedInto;
  std::optional<std::string> parentSphereId;

  // One decoded "orb_spheres" field map of `uid`. FormatError "Invalid Orb folder ownership or
  // path" (or "Invalid Orb counter") when it is not that user's well-formed folder.
  static DiroOrbFolder fromRecord(const platform::Json& map, const std::string& uid);

  bool operator==(const DiroOrbFolder&) const = default;
};

struct DiroOrbFile {
  // Held protected by Dirav: opened through Dirav, not downloaded plainly.
  bool dirav = false;
  std::string id;
  std::string uid;
  std::string sphereId;
  std::string name;
  std::int64_t sizeBytes = 0;
  std::string storagePath;
  std::string contentType;

  bool operator==(const DiroOrbFile&) const = default;
};

// ^[a-z0-9_-]+$: folder and file ids.
bool diroIsOrbId(std::string_view id);
// ^[a-zA-Z0-9_-]+$: upload identifiers.
bool diroIsOrbUploadId(std::string_view id);

// A time id: microseconds since the epoch, "_", and a secure random integer below 2^32.
std::string diroOrbTimeId(platform::Clock& clock, const std::function<std::uint32_t()>& random);
// The secure random integer of production time ids.
std::uint32_t diroOrbSecureRandom();

// The time written into documents: ISO-8601 UTC with three (or six) fractional digits and "Z".
std::string diroOrbTimeText(platform::Clock& clock);

// The name with every run of characters outside [a-zA-Z0-9._-] replaced by one "_".
std::string diroOrbSafeObjectName(std::string_view name);

// Whether `path` lies in the user's area: it begins with "orb/<uid>/", has at least
// `minimumSegments` "/"-separated segments, and none of them is empty, "." or "..".
bool diroOrbPathOfUser(std::string_view path, std::string_view uid, std::size_t minimumSegments = 0);

// The lower-case form names are compared in within one destination.
std::string diroOrbLowerName(const std::string& name);
// The first of the name, "name (1)", "name (2)" ... whose lower-case form is not in `taken`,
// which then holds it. The file form puts the counter before the extension ("notes (1).txt";
// a leading dot is no extension: ".profile (1)").
std::string diroOrbUniqueName(const std::string& name, std::set<std::string>& taken, bool fileForm);

// Whether `a` sorts before `b` by UTF-16 code units (no locale).
bool diroUtf16Before(std::string_view a, std::string_view b);

// Folder order: "loading_dock" first, then by name compared by UTF-16 code units.
bool diroOrbFolderBefore(const DiroOrbFolder& a, const DiroOrbFolder& b);

}  // namespace diro::cloud
