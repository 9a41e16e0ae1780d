#pragma once

// The packaged world-giving data: the country directory (each country with the one researched
// organisation and its public contact) and the world shapes the map draws. Both files are read
// strictly: one record that breaks a rule makes the whole file unusable, with a FormatError
// whose sentence names the problem. Loads are shared for the whole run; a failed load is
// forgotten, so the next load reads the file again.
//
//   std::shared_ptr<const DazaRaDirectory> directory = co_await DazaRaDirectory::load();
//   std::vector<DazaRaCountry> found = directory->search("ke");

#include <diro/platform/json.h>
#include <diro/platform/task.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace diro::rings {

inline constexpr std::string_view kDazaRaDirectoryAsset = "assets/common/daza_ra_directory.json";
inline constexpr std::string_view kDazaRaWorldAsset = "assets/common/daza_ra_world.json";

struct DazaRaOrganization {
  std::string name;
  std::string email;
  std::string website;  // empty when the file gives none
  std::string sourceUrl;
  std::string notes;             // the contact's qualification
  std::string contactCheckedOn;  // shown as written

  static DazaRaOrganization fromJson(const platform::Json& object);
};

struct DazaRaCountry {
  std::string code;  // two upper-case letters
  std::string name;
  double longitude = 0;
  double latitude = 0;
  DazaRaOrganization organization;

  static DazaRaCountry fromJson(const platform::Json& object);
};

class DazaRaDirectory {
 public:
  // The one shared load of the packaged directory.
  static platform::Task<std::shared_ptr<const DazaRaDirectory>> load();
  static DazaRaDirectory fromJson(const platform::Json& object);

  // Sorted by name (UTF-16 code units), codes unique, never empty.
  const std::vector<DazaRaCountry>& countries() const { return countries_; }

  // The countries whose code is the query (trimmed, any case); when none, those whose name
  // contains it, ignoring case; in directory order.
  std::vector<DazaRaCountry> search(std::string_view query) const;

  // Forgets the shared load, for tests that change the packaged file.
  static void forgetLoadForTesting();

 private:
  explicit DazaRaDirectory(std::vector<DazaRaCountry> countries);
  std::vector<DazaRaCountry> countries_;
};

struct DazaRaPoint {
  double x = 0;  // longitude
  double y = 0;  // latitude
};

// One drawable path in degrees: every ring of every polygon, each ring closed, filled by the
// even-odd rule so that inner rings cut holes.
struct DazaRaPath {
  std::vector<std::vector<DazaRaPoint>> rings;
};

struct DazaRaShape {
  std::string code;  // not checked: it may name a country the directory lacks
  DazaRaPath path;

  // The one shared load of the packaged world shapes, in the file's order.
  static platform::Task<std::shared_ptr<const std::vector<DazaRaShape>>> load();
  static DazaRaShape fromJson(const platform::Json& object);
  // Reads the whole file's object ("shapes": a list of shape objects).
  static std::vector<DazaRaShape> listFromJson(const platform::Json& object);

  static void forgetLoadForTesting();
};

}  // namespace diro::rings
