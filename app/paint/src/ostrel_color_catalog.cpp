/*
 * Gives each 24-bit colour a name made of three word lists and a colour family, and finds the
 * colour again from such a name. Loading reads a dictionary and a manifest and refuses incomplete
 * ones; each family's sorted colour file is read when first needed and held in a small cache. A
 * colour's position in its family file is the number its name is computed from: color() searches
 * the file for the position and names it, while exact() recovers the position from the name and
 * reads the colour there.
 */
#include <diro/paint/ostrel_color_catalog.h>

#include "catalog_arithmetic.h"

#include <diro/paint/ostrel_color_family.h>
#include <diro/platform/asset_bundle.h>
#include <diro/platform/errors.h>

#include <glib.h>

#include <algorithm>
#include <array>

namespace diro::paint {
namespace {

using detail::floorMod;

constexpr const char* kFolder = "assets/ostrel/colors/";
// 256 * 256 * 256, every 24-bit value. The manifest must state this same total.
constexpr std::int64_t kColorCount = 16777216;
constexpr std::array<std::uint32_t, 8> kFeatured = {0xFF0000, 0xFF8000, 0xFFFF00, 0x00FF00,
                                                    0x00FFFF, 0x0000FF, 0x800080, 0xFF69B4};

// Marked noreturn, so the checks below can go on to use an iterator straight after the test that
// would have called this.
[[noreturn]] void incomplete() { throw FormatError("Incomplete Ostrel color catalog"); }

// An empty list is refused along with a missing one, since named() takes remainders by the list
// lengths and would divide by zero.
std::vector<std::string> wordList(const platform::Json& dictionary, const char* name) {
  auto found = dictionary.find(name);
  if (found == dictionary.end() || !found->is_array() || found->empty()) incomplete();
  std::vector<std::string> words;
  for (const platform::Json& word : *found) {
    if (!word.is_string()) incomplete();
    words.push_back(word.get<std::string>());
  }
  return words;
}

platform::Json decodedObject(const std::string& text) {
  platform::Json decoded = platform::parseJsonOrDiscarded(text);
  // Text that doesn't parse ends here too, as a discarded value is not an object.
  if (!decoded.is_object()) throw FormatError("An Ostrel color asset is not a JSON object.");
  return decoded;
}

}  // namespace

const std::vector<std::string>& DiroOstrelColorCatalog::familyNames() {
  static const std::vector<std::string> names(kOstrelColorFamilyNames.begin(), kOstrelColorFamilyNames.end());
  return names;
}

platform::Task<std::shared_ptr<DiroOstrelColorCatalog>> DiroOstrelColorCatalog::load() {
  static std::shared_ptr<DiroOstrelColorCatalog> kept;
  static platform::SharedPending<std::shared_ptr<DiroOstrelColorCatalog>> pending;
  if (kept) co_return kept;
  platform::Task<std::shared_ptr<DiroOstrelColorCatalog>> loading = pending.get([] {
    return loadFrom([](std::string name) { return platform::AssetBundle::read(std::move(name)); });
  });
  std::shared_ptr<DiroOstrelColorCatalog> catalog = co_await std::move(loading);
  // Reached only when loading succeeded. After a failure kept stays empty, so a later call doesn't
  // return early with a missing catalogue.
  kept = catalog;
  co_return catalog;
}

platform::Task<std::shared_ptr<DiroOstrelColorCatalog>> DiroOstrelColorCatalog::loadFrom(DiroAssetReader reader) {
  // The reader is still needed for the family files, so it is called here for both texts and moved
  // into the catalogue only at the end.
  platform::Task<std::string> dictionaryReading = reader(std::string(kFolder) + "dictionary.json");
  platform::Task<std::string> manifestReading = reader(std::string(kFolder) + "manifest.json");
  std::string dictionaryText = co_await std::move(dictionaryReading);
  std::string manifestText = co_await std::move(manifestReading);
  const platform::Json dictionary = decodedObject(dictionaryText);
  const platform::Json manifest = decodedObject(manifestText);
  auto version = dictionary.find("version");
  auto complete = manifest.find("complete");
  auto count = manifest.find("count");
  // Compared as a double, so 1.0 in the file passes as well as 1.
  if (version == dictionary.end() || !version->is_number() || version->get<double>() != 1) incomplete();
  if (complete == manifest.end() || !complete->is_boolean() || !complete->get<bool>()) incomplete();
  if (count == manifest.end() || !count->is_number() || count->get<double>() != kColorCount) incomplete();
  // Naming divides by each list's length and reads thirteen family counts: without them the
  // catalogue is as incomplete as without its total.
  std::vector<std::int64_t> counts;
  auto families = manifest.find("families");
  if (families == manifest.end() || !families->is_array() || families->size() < kOstrelColorFamilies) incomplete();
  for (int f = 0; f < kOstrelColorFamilies; ++f) {
    const platform::Json& entry = (*families)[f];
    if (!entry.is_object()) incomplete();
    auto familyCount = entry.find("count");
    // Must be stored as an integer, unlike the total above, because index() multiplies it by the
    // record size to check a file's length.
    if (familyCount == entry.end() || !familyCount->is_number_integer() || familyCount->get<std::int64_t>() < 0) {
      incomplete();
    }
    counts.push_back(familyCount->get<std::int64_t>());
  }
  std::map<std::string, std::string> normalization;
  auto table = dictionary.find("normalization");
  if (table == dictionary.end() || !table->is_object()) incomplete();
  for (auto entry = table->begin(); entry != table->end(); ++entry) {
    if (!entry.value().is_string()) incomplete();
    normalization[entry.key()] = entry.value().get<std::string>();
  }
  co_return std::make_shared<DiroOstrelColorCatalog>(std::move(reader), std::move(normalization),
                                                     wordList(dictionary, "holy"), wordList(dictionary, "playful"),
                                                     wordList(dictionary, "gems"), std::move(counts));
}

DiroOstrelColorCatalog::DiroOstrelColorCatalog(DiroAssetReader reader, std::map<std::string, std::string> normalization,
                                               std::vector<std::string> holy, std::vector<std::string> playful,
                                               std::vector<std::string> gems, std::vector<std::int64_t> counts)
    : reader_(std::move(reader)), normalization_(std::move(normalization)), counts_(std::move(counts)) {
  // Runs in the constructor's body because norm() reads normalization_, which the initialiser list
  // has filled by then.
  auto index = [this](Words& words, std::vector<std::string> entries) {
    words.entries = std::move(entries);
    for (std::size_t i = 0; i < words.entries.size(); ++i) {
      const std::string normalised = norm(words.entries[i]);
      // If two entries normalise to the same text, the later one's position is kept.
      words.exact[normalised] = static_cast<int>(i);
      std::size_t start = 0;
      while (start < normalised.size()) {
        std::size_t blank = normalised.find(' ', start);
        if (blank == std::string::npos) blank = normalised.size();
        // A word of several parts is entered under each: an entry that normalises to "sea glass"
        // is found under "sea" and under "glass".
        if (blank > start) words.tokens[normalised.substr(start, blank - start)].insert(static_cast<int>(i));
        start = blank + 1;
      }
    }
  };
  index(holy_, std::move(holy));
  index(playful_, std::move(playful));
  index(gems_, std::move(gems));
}

int DiroOstrelColorCatalog::family(std::int64_t rgb) {
  // The mask drops bits above the 24 colour bits, so an alpha byte doesn't affect the family.
  return diroOstrelColorFamily(static_cast<std::uint32_t>(rgb & 0xFFFFFF));
}

// at() throws for a family outside the list instead of reading past it.
std::int64_t DiroOstrelColorCatalog::count(int family) const { return counts_.at(static_cast<std::size_t>(family)); }

// Reduces text to lower-case ASCII letters and digits in runs parted by single blanks:
// "Blue--Green 2" becomes "blue green 2". Both the stored words and the text looked up go through
// it, so they have to be changed together.
std::string DiroOstrelColorCatalog::norm(std::string_view text) const {
  std::string mapped;
  const char* at = text.data();
  const char* end = text.data() + text.size();
  while (at < end) {
    const unsigned char lead = static_cast<unsigned char>(*at);
    if (lead < 0x80) {
      mapped += static_cast<char>(lead);
      ++at;
      continue;
    }
    const gunichar character = g_utf8_get_char_validated(at, end - at);
    if (character == static_cast<gunichar>(-1) || character == static_cast<gunichar>(-2)) {
      ++at;  // a byte that starts no character is dropped like an unmapped one
      continue;
    }
    const char* next = g_utf8_next_char(at);
    auto replacement = normalization_.find(std::string(at, next));
    // A character without a replacement vanishes before the runs are formed, so it joins its
    // neighbours, whereas ASCII punctuation separates them.
    if (replacement != normalization_.end()) mapped += replacement->second;
    at = next;
  }
  std::string words;
  bool inRun = false;
  for (char c : mapped) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const bool kept = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (kept) {
      // The blank is added only when a new run starts after earlier text, which keeps blanks off
      // both ends.
      if (!inRun && !words.empty()) words += ' ';
      words += c;
    }
    inRun = kept;
  }
  return words;
}

// Splits the index like a number with mixed bases: h is the lowest digit, then the playful digit,
// then b2. Family and h shift the later digits so that neighbouring colours differ in more than
// one word. With ten words in each list, index 123 in family 1 gives h = 3, b1 = 12, p = (12 + 37)
// mod 10 = 9, b2 = 1 and g = (3 + 1 + 11) mod 10 = 5. exact() undoes these steps, so a change here
// needs the matching one there.
DiroOstrelColor DiroOstrelColorCatalog::named(int family, std::int64_t index, std::uint32_t rgb) const {
  const std::int64_t holyCount = holy_.size();
  const std::int64_t playfulCount = playful_.size();
  const std::int64_t gemCount = gems_.size();
  const std::int64_t h = floorMod(index, holyCount);
  const std::int64_t b1 = index / holyCount;
  const std::int64_t p = floorMod(b1 + 37 * family, playfulCount);
  const std::int64_t b2 = b1 / playfulCount;
  const std::int64_t g = floorMod(h + b2 + 11 * family, gemCount);
  return {rgb, holy_.entries[h] + " \u00b7 " + playful_.entries[p] + " " + familyNames()[family] + " \u00b7 " +
                   gems_.entries[g]};
}

std::uint32_t DiroOstrelColorCatalog::record(const std::string& file, std::int64_t at) {
  // Records are four bytes, lowest first, put together by shifts so the host's byte order doesn't
  // matter. The position isn't checked; callers keep it below the family's count.
  const auto* bytes = reinterpret_cast<const unsigned char*>(file.data()) + at * 4;
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

platform::Task<std::shared_ptr<const std::string>> DiroOstrelColorCatalog::index(int family) {
  for (auto cached = cache_.begin(); cached != cache_.end(); ++cached) {
    if (cached->first != family) continue;
    // Copied before the erase, which invalidates the iterator. Putting the entry back at the end
    // marks it as the most recently used, and the front is what gets evicted.
    auto entry = *cached;
    cache_.erase(cached);
    cache_.push_back(entry);
    co_return entry.second;
  }
  char name[16];
  g_snprintf(name, sizeof name, "family-%02d.bin", family);
  ++familyReads_;
  platform::Task<std::string> reading = reader_(std::string(kFolder) + name);
  std::string bytes = co_await std::move(reading);
  // The exact length is what lets record() read any position below the count without a check of
  // its own.
  if (static_cast<std::int64_t>(bytes.size()) != count(family) * 4) throw FormatError("Truncated Ostrel color index");
  auto file = std::make_shared<const std::string>(std::move(bytes));
  // A read that raced another for the same family replaces it.
  std::erase_if(cache_, [family](const auto& cached) { return cached.first == family; });
  // At most two files stay cached. A caller still searching an evicted one is unaffected, because
  // it holds its own shared pointer.
  cache_.emplace_back(family, file);
  while (cache_.size() > 2) cache_.erase(cache_.begin());
  co_return file;
}

platform::Task<DiroOstrelColor> DiroOstrelColorCatalog::color(std::int64_t rgb) {
  // Has to come before family(), whose mask would quietly turn -1 into 0xFFFFFF and 0x1000000 into
  // 0.
  if (rgb < 0 || rgb > 0xFFFFFF) throw ArgumentError("A colour lies from 0 to 16,777,215.");
  const int f = family(rgb);
  platform::Task<std::shared_ptr<const std::string>> reading = index(f);
  std::shared_ptr<const std::string> file = co_await std::move(reading);
  const std::int64_t n = count(f);
  std::int64_t lo = 0;
  std::int64_t hi = n;
  // Finds the first record not below rgb, with hi exclusive; this relies on the file being in
  // ascending order.
  while (lo < hi) {
    const std::int64_t mid = (lo + hi) / 2;
    if (record(*file, mid) < rgb) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  // lo equals n when every record is smaller or the family is empty, so it is tested before the
  // record is read.
  if (lo < n && record(*file, lo) == rgb) co_return named(f, lo, static_cast<std::uint32_t>(rgb));
  throw FormatError("RGB missing from index");
}

platform::Task<std::vector<DiroOstrelColor>> DiroOstrelColorCatalog::featured() {
  if (featured_) co_return *featured_;
  platform::Task<std::vector<DiroOstrelColor>> loading = featuring_.get([this] { return loadFeatured(); });
  std::vector<DiroOstrelColor> colors = co_await std::move(loading);
  // Stored only after all the colours were found; if one lookup throws, nothing is kept.
  featured_ = colors;
  co_return colors;
}

platform::Task<std::vector<DiroOstrelColor>> DiroOstrelColorCatalog::loadFeatured() {
  std::vector<DiroOstrelColor> colors;
  // The colours are looked up one after another, so the result keeps the order of kFeatured.
  for (std::uint32_t rgb : kFeatured) {
    platform::Task<DiroOstrelColor> looking = color(rgb);
    colors.push_back(co_await std::move(looking));
  }
  co_return colors;
}

// Reads a name of the form named() builds. Letter case and punctuation inside the parts may
// differ, but the two separators must be there; a text that names no colour gives an empty result,
// not an error.
platform::Task<std::optional<DiroOstrelColor>> DiroOstrelColorCatalog::exact(const std::string& text) {
  static const std::string kSeparator = " \u00b7 ";
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t found = text.find(kSeparator, start);
    parts.push_back(text.substr(start, found == std::string::npos ? std::string::npos : found - start));
    if (found == std::string::npos) break;
    start = found + kSeparator.size();
  }
  if (parts.size() != 3) co_return std::nullopt;
  // The last blank parts the family from the playful words, so a playful entry may contain blanks
  // and a family name may not.
  const std::size_t blank = parts[1].rfind(' ');
  if (blank == std::string::npos) co_return std::nullopt;
  const std::string familyWord = norm(parts[1].substr(blank + 1));
  int f = -1;
  for (int i = 0; i < kOstrelColorFamilies && f < 0; ++i) {
    if (norm(familyNames()[i]) == familyWord) f = i;
  }
  auto hi = holy_.exact.find(norm(parts[0]));
  auto pi = playful_.exact.find(norm(parts[1].substr(0, blank)));
  auto gi = gems_.exact.find(norm(parts[2]));
  if (f < 0 || hi == holy_.exact.end() || pi == playful_.exact.end() || gi == gems_.exact.end()) {
    co_return std::nullopt;
  }
  const std::int64_t holyCount = holy_.size();
  const std::int64_t playfulCount = playful_.size();
  const std::int64_t gemCount = gems_.size();
  // Takes back the shifts of named() and puts the digits together. In the example there, h = 3, p
  // = 9 and g = 5 in family 1 give floorMod(9 - 37, 10) = 2 and floorMod(5 - 3 - 11, 10) = 1, so i
  // = 3 + 10 * (2 + 10 * 1) = 123. The differences are often negative, which is why a plain %
  // won't do.
  const std::int64_t i =
      hi->second + holyCount * (floorMod(pi->second - 37 * f, playfulCount) +
                                playfulCount * floorMod(gi->second - hi->second - 11 * f, gemCount));
  // The words can combine to a position past the family's last colour. Such a name belongs to no
  // colour, and the file needn't be read.
  if (i >= count(f)) co_return std::nullopt;
  platform::Task<std::shared_ptr<const std::string>> reading = index(f);
  std::shared_ptr<const std::string> file = co_await std::move(reading);
  // The name is built afresh from the position, so the result carries the catalogue's spelling and
  // not the caller's.
  co_return named(f, i, record(*file, i));
}

}  // namespace diro::paint
