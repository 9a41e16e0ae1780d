#pragma once

// Names for every one of the 16,777,216 RGB colours, and search by hex code, full name or
// words. A colour's family file (the family's RGB values in ascending order) gives its index,
// and the index picks one word from each of three lists: "holy · playful Family · gem". The
// words and the family files are installed assets under "assets/ostrel/colors/"; one catalogue
// is shared by the process and never changes once loaded, except for its cache of the two
// family files used last.

#include <diro/platform/json.h>
#include <diro/platform/shared_result.h>
#include <diro/platform/task.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace diro::paint {

struct DiroOstrelColor {
  std::uint32_t rgb = 0;  // 0 to 0xFFFFFF
  std::string name;
  bool operator==(const DiroOstrelColor&) const = default;
};

// At most 16 colours; the cursor ("family:index" of the first colour not returned) only when
// more match.
struct DiroOstrelColorPage {
  std::vector<DiroOstrelColor> colors;
  std::optional<std::string> cursor;
};

// Reads one asset by its name inside the bundle ("assets/ostrel/colors/manifest.json").
using DiroAssetReader = std::function<platform::Task<std::string>(std::string name)>;

class DiroOstrelColorCatalog {
 public:
  // "Gray", "Red", ... "Rose".
  static const std::vector<std::string>& familyNames();

  // The shared catalogue from the application's asset bundle. Concurrent callers wait for one
  // load; a failed load is forgotten, so the next call tries again. Fails with FormatError
  // "Incomplete Ostrel color catalog" when the assets are not the complete catalogue.
  static platform::Task<std::shared_ptr<DiroOstrelColorCatalog>> load();
  // A catalogue of its own from `reader` (tests, tools).
  static platform::Task<std::shared_ptr<DiroOstrelColorCatalog>> loadFrom(DiroAssetReader reader);

  // The eight featured colours, named, in their fixed order; looked up once.
  platform::Task<std::vector<DiroOstrelColor>> featured();
  // The named colour of `rgb`. ArgumentError outside 0 to 0xFFFFFF; FormatError "RGB missing
  // from index" when its family file lacks it, "Truncated Ostrel color index" when that file
  // is not count x 4 bytes long.
  platform::Task<DiroOstrelColor> color(std::int64_t rgb);
  // A page of matches: a hex code or a full name gives that colour alone; else words, where
  // colour words narrow the families and the others must begin a word of the name. Fails with
  // ArgumentError "Invalid search bounds" past 160 characters, "Too many search words" past 12
  // words, FormatError "Invalid search cursor" for a cursor that names no place.
  platform::Task<DiroOstrelColorPage> search(std::string query, std::optional<std::string> cursor = std::nullopt);

  static int family(std::int64_t rgb);
  std::int64_t count(int family) const;
  std::string norm(std::string_view text) const;

  // How often a family file was read through the reader (tests of the cache).
  int familyReads() const { return familyReads_; }

  // Built by load(); public for std::make_shared.
  struct Words {
    std::vector<std::string> entries;
    std::map<std::string, std::set<int>> tokens;  // token -> entry positions
    std::map<std::string, int> exact;             // normalised entry -> position
    std::int64_t size() const { return static_cast<std::int64_t>(entries.size()); }
  };
  DiroOstrelColorCatalog(DiroAssetReader reader, std::map<std::string, std::string> normalization,
                         std::vector<std::string> holy, std::vector<std::string> playful,
                         std::vector<std::string> gems, std::vector<std::int64_t> counts);

 private:
  struct NameConstraint {
    std::set<int> holy, playful, gems;
  };

  DiroOstrelColor named(int family, std::int64_t index, std::uint32_t rgb) const;
  platform::Task<std::shared_ptr<const std::string>> index(int family);
  platform::Task<std::optional<DiroOstrelColor>> exact(const std::string& text);
  platform::Task<std::vector<DiroOstrelColor>> loadFeatured();
  std::set<int> prefixed(const Words& words, const std::string& word) const;
  static std::uint32_t record(const std::string& file, std::int64_t at);

  DiroAssetReader reader_;
  std::map<std::string, std::string> normalization_;
  Words holy_, playful_, gems_;
  std::vector<std::int64_t> counts_;
  // Most recently used last; at most two.
  std::vector<std::pair<int, std::shared_ptr<const std::string>>> cache_;
  std::optional<std::vector<DiroOstrelColor>> featured_;
  platform::SharedPending<std::vector<DiroOstrelColor>> featuring_;
  int familyReads_ = 0;
};

}  // namespace diro::paint
