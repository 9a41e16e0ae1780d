/*
 * Reads a JSON catalogue of diets into a list of foods sorted by id. The loader walks diets, then
 * categories, then names, and a collector merges spellings that fold to the same id, so a food
 * gathers the diets it appears under. A name found in the expansion table also enters its basic
 * food under the same diet and category. Allergens do not come from the JSON but from matching
 * each food's first spelling against a fixed table.
 */
#include <diro/wellbeing/food_catalog.h>

#include <diro/platform/json.h>

#include <algorithm>
#include <unordered_map>

namespace diro::wellbeing {
namespace {

using platform::OrderedJson;

[[noreturn]] void malformed(const std::string& what) { throw FormatError("The food catalogue " + what); }

// Changes only A to Z, so the result does not depend on the locale and the bytes of other UTF-8
// characters pass through.
std::string asciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The lower-cased name with "&" as " and " and every run of other characters than a-z and 0-9
// replaced by `separator`, trimmed of it.
std::string folded(std::string_view name, char separator) {
  std::string expanded;
  for (char c : asciiLower(name)) {
    if (c == '&') {
      expanded += " and ";
    } else {
      expanded += c;
    }
  }
  std::string result;
  // A separator is held back until the next kept character, so a run writes one and leading or
  // trailing runs write none. With '_', "Mac & Cheese" gives "mac_and_cheese"; a name without
  // ASCII letters or digits gives an empty text.
  bool pending = false;
  for (char c : expanded) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      if (pending && !result.empty()) result += separator;
      pending = false;
      result += c;
    } else {
      pending = true;
    }
  }
  return result;
}

// One part found anywhere in the lower-cased name is enough, so the parts must be written in lower
// case.
struct AllergenRow {
  const char* allergen;
  std::vector<std::string_view> parts;
};

// Besides the usual words, common names that carry the allergen without naming it (prawn,
// anchovy, bread, miso, hummus, mayonnaise ...), so an excluded allergen is never suggested.
const AllergenRow kAllergens[] = {
    {"peanut", {"peanut"}},
    {"tree_nut", {"almond", "walnut", "cashew", "pistachio", "pecan", "hazelnut", "macadamia", "brazil nut"}},
    {"milk", {"milk", "yogurt", "cheese", "cream", "butter", "ghee", "kefir"}},
    {"egg", {"egg", "mayonnaise"}},
    {"fish", {"salmon", "tuna", "cod", "trout", "sardine", "fish", "halibut", "tilapia", "anchovy", "mackerel",
              "haddock", "herring"}},
    {"shellfish", {"shrimp", "crab", "lobster", "clam", "oyster", "mussel", "scallop", "prawn", "squid", "octopus"}},
    {"soy", {"soy", "tofu", "tempeh", "edamame", "miso"}},
    {"gluten", {"wheat", "barley", "rye", "spelt", "farro", "bulgur", "couscous", "bread", "pasta", "semolina",
                "seitan"}},
    {"sesame", {"sesame", "tahini", "hummus"}},
};

// A food while the catalogue is read: the first spelling, its categories and diets.
struct MutableFood {
  std::string name;
  std::vector<std::string> categories;
  std::vector<std::string> diets;
};

// Keeps the order of first appearance; a food listed twice under one diet still names that diet
// once.
void addDistinct(std::vector<std::string>& values, const std::string& value) {
  if (std::find(values.begin(), values.end(), value) == values.end()) values.push_back(value);
}

// Merges foods by id. `ids_` and `foods_` grow together, and `index_` holds the position they
// share. The reference `food` returns points into a vector, so it holds only until a later call
// adds a food.
class Collector {
 public:
  // The food with `name`'s id, started with this spelling when new.
  MutableFood& food(const std::string& name) {
    const std::string id = DiroFoodCatalog::foodIdOf(name);
    auto found = index_.find(id);
    if (found != index_.end()) return foods_[found->second];
    index_.emplace(id, foods_.size());
    ids_.push_back(id);
    foods_.push_back(MutableFood{name, {}, {}});
    return foods_.back();
  }

  // Ids are unique by now, so the final order depends on them alone and not on the order of the
  // diets. Categories are not carried over.
  std::vector<DiroFood> finish() const {
    std::vector<DiroFood> foods;
    for (std::size_t i = 0; i < foods_.size(); ++i) {
      foods.push_back(DiroFood{ids_[i], foods_[i].name, foods_[i].diets, DiroFoodCatalog::allergensOf(foods_[i].name)});
    }
    std::stable_sort(foods.begin(), foods.end(), [](const DiroFood& a, const DiroFood& b) { return a.id < b.id; });
    return foods;
  }

 private:
  std::unordered_map<std::string, std::size_t> index_;
  std::vector<std::string> ids_;
  std::vector<MutableFood> foods_;
};

// An absent or null table gives no expansions. Keys are kept as written but looked up by
// `expansionKeyOf`, so a key must already be in that folded form: "brown rice" is found for the
// food "Brown Rice".
std::unordered_map<std::string, std::string> expansionsOf(const OrderedJson& root) {
  std::unordered_map<std::string, std::string> expansions;
  auto member = root.find("basicFoodExpansion");
  if (member == root.end() || member->is_null()) return expansions;
  if (!member->is_object()) malformed("expansion table is not an object.");
  for (const auto& [key, value] : member->items()) {
    if (!value.is_string()) malformed("expansion of \"" + key + "\" is not a name.");
    expansions.emplace(key, value.get<std::string>());
  }
  return expansions;
}

// Takes the type test as a member pointer, so one function serves several types. An absent or null
// member passes.
void checkOptionalType(const OrderedJson& root, const char* key, bool (OrderedJson::*isType)() const noexcept,
                       const char* expected) {
  auto member = root.find(key);
  if (member != root.end() && !member->is_null() && !((*member).*isType)()) {
    malformed(std::string("member \"") + key + "\" is not " + expected + ".");
  }
}

}  // namespace

// Shares its folding with `expansionKeyOf` and differs only in the separator: "Greek Yogurt"
// becomes "greek_yogurt" here and "greek yogurt" there.
std::string DiroFoodCatalog::foodIdOf(std::string_view name) { return folded(name, '_'); }

std::string DiroFoodCatalog::expansionKeyOf(std::string_view name) { return folded(name, ' '); }

// Returns each allergen at most once, in table order: "Prawn Miso Soup" gives shellfish, then soy.
// Parts also match inside longer words, so "Cheesecake" gives milk.
std::vector<std::string> DiroFoodCatalog::allergensOf(std::string_view name) {
  const std::string lower = asciiLower(name);
  std::vector<std::string> allergens;
  for (const AllergenRow& row : kAllergens) {
    const bool carries = std::any_of(row.parts.begin(), row.parts.end(),
                                     [&](std::string_view part) { return lower.find(part) != std::string::npos; });
    if (carries) allergens.emplace_back(row.allergen);
  }
  return allergens;
}

DiroFoodCatalog DiroFoodCatalog::fromJsonString(std::string_view text) {
  const OrderedJson root = platform::parseOrderedJson(text, "The food catalogue");
  if (!root.is_object()) malformed("is not an object.");
  const std::unordered_map<std::string, std::string> expansions = expansionsOf(root);
  auto diets = root.find("diets");
  if (diets == root.end() || !diets->is_array()) malformed("has no list of diets.");

  Collector collector;
  for (const OrderedJson& diet : *diets) {
    // An entry that is no object is skipped, but an object without a string id or a categories
    // object stops the whole load.
    if (!diet.is_object()) continue;
    auto id = diet.find("id");
    auto categories = diet.find("categories");
    if (id == diet.end() || !id->is_string()) malformed("has a diet without an id.");
    if (categories == diet.end() || !categories->is_object()) malformed("has a diet without categories.");
    const std::string dietId = id->get<std::string>();
    for (const auto& [category, names] : categories->items()) {
      if (!names.is_array()) malformed("category \"" + category + "\" is not a list.");
      for (const OrderedJson& entry : names) {
        if (!entry.is_string()) continue;
        const std::string name = entry.get<std::string>();
        MutableFood& food = collector.food(name);
        addDistinct(food.categories, category);
        addDistinct(food.diets, dietId);
        auto expansion = expansions.find(expansionKeyOf(name));
        if (expansion == expansions.end()) continue;
        // This call may grow the collector's vector and so invalidate `food`, which is why `food`
        // is filled in first. The basic food's own name is not looked up again, so expansions do
        // not chain.
        MutableFood& basic = collector.food(expansion->second);
        addDistinct(basic.categories, category);
        addDistinct(basic.diets, dietId);
      }
    }
  }
  // These two members are checked for their type only; their values are not used.
  checkOptionalType(root, "dietCount", &OrderedJson::is_number, "a number");
  checkOptionalType(root, "sourceVolumes", &OrderedJson::is_array, "a list");
  return DiroFoodCatalog(collector.finish());
}

}  // namespace diro::wellbeing
