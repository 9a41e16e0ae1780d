/*
 * Checks how a JSON catalogue of diets becomes one merged list of foods, and how names turn into
 * ids, expansion keys and allergens. The first test compares the whole parsed list for a fixture
 * in which spellings, diets and expansions collide. The others pass single names to static
 * functions or feed in malformed documents.
 */
#include <diro/wellbeing/food_catalog.h>

#include <gtest/gtest.h>

namespace diro::wellbeing {
namespace {

using Strings = std::vector<std::string>;

// The 7, the null and the diet that is plain text are skipped without an error, unlike the
// malformed members that a later test expects to be refused.
constexpr const char* kFixture = R"json({
  "dietCount": 2,
  "sourceVolumes": [],
  "basicFoodExpansion": {"greek yogurt": "yogurt", "yogurt": "Milk"},
  "diets": [
    {"id": "mediterranean", "categories": {
      "Proteins": ["Fish & Chips", "Greek Yogurt", 7, null],
      "Snacks": ["Peanut butter (natural)", "Greek yogurt"],
      "Sides": ["Jalapeño"]}},
    "not a diet",
    {"id": "dash", "categories": {"Dairy": ["fish and chips", "Yogurt", "Greek yogurt"]}}
  ]
})json";

TEST(FoodCatalogTest, MergesSpellingsDietsAndExpansions) {
  const DiroFoodCatalog catalog = DiroFoodCatalog::fromJsonString(kFixture);
  // Listed by id, as the comparison is order-sensitive. The first spelling met gives the name, so
  // "fish and chips" from the second diet only adds a diet to "Fish & Chips". The two UTF-8 bytes
  // of "ñ" fold into a single underscore.
  const std::vector<DiroFood> expected = {
      {"fish_and_chips", "Fish & Chips", {"mediterranean", "dash"}, {"fish"}},
      {"greek_yogurt", "Greek Yogurt", {"mediterranean", "dash"}, {"milk"}},
      {"jalape_o", "Jalapeño", {"mediterranean"}, {}},
      // Added only by the expansion of Yogurt in the second diet: an expanded name is not
      // expanded again.
      {"milk", "Milk", {"dash"}, {"milk"}},
      {"peanut_butter_natural", "Peanut butter (natural)", {"mediterranean"}, {"peanut", "milk"}},
      // Started by the expansion of Greek Yogurt, spelled as the table writes it; Yogurt merges into it.
      {"yogurt", "yogurt", {"mediterranean", "dash"}, {"milk"}},
  };
  EXPECT_EQ(catalog.foods(), expected);
  EXPECT_TRUE(DiroFoodCatalog::fromJsonString(R"({"diets": []})").foods().empty());
}

TEST(FoodCatalogTest, IdsAndExpansionKeysFoldNames) {
  EXPECT_EQ(DiroFoodCatalog::foodIdOf("Fish & Chips"), "fish_and_chips");
  EXPECT_EQ(DiroFoodCatalog::foodIdOf("Peanut butter (natural)"), "peanut_butter_natural");
  // "&" becomes a word of its own even without spaces around it, and separators at either end
  // leave no underscore.
  EXPECT_EQ(DiroFoodCatalog::foodIdOf("  --Rice&Beans--  "), "rice_and_beans");
  // Unlike an id, the key keeps single spaces between words.
  EXPECT_EQ(DiroFoodCatalog::expansionKeyOf("  Peanut   butter (Natural) "), "peanut butter natural");
}

TEST(FoodCatalogTest, MalformedCatalogueIsRefusedWhole) {
  // Several rows pair a valid empty diets list with one bad member elsewhere, which is enough to
  // refuse the document.
  const char* texts[] = {
      "not json",
      "[]",
      R"({})",
      R"({"diets": {}})",
      R"({"diets": [{"categories": {}}]})",
      R"({"diets": [{"id": 3, "categories": {}}]})",
      R"({"diets": [{"id": "d"}]})",
      R"({"diets": [{"id": "d", "categories": {"Fruit": "Apple"}}]})",
      R"({"diets": [], "basicFoodExpansion": {"apple": 1}})",
      R"({"diets": [], "basicFoodExpansion": []})",
      R"({"diets": [], "dietCount": "50"})",
      R"({"diets": [], "sourceVolumes": {}})",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_THROW(DiroFoodCatalog::fromJsonString(text), FormatError);
  }
}

TEST(FoodCatalogTest, AllergensComeFromTheName) {
  struct Case {
    const char* name;
    Strings allergens;
  };
  // Names are matched inside words too: Eggplant yields egg, and Shellfish yields fish but not
  // shellfish. The order within a list counts, since vectors are compared: peanut comes before
  // milk.
  const Case cases[] = {
      {"Peanut butter", {"peanut", "milk"}},
      {"Eggplant", {"egg"}},
      {"Buckwheat groats", {"gluten"}},
      {"Shellfish stock", {"fish"}},
      {"Almond milk", {"tree_nut", "milk"}},
      {"Brazil nuts", {"tree_nut"}},
      {"SALMON fillet", {"fish"}},
      {"Tahini", {"sesame"}},
      {"Apple", {}},
      // Common names that carry an allergen without naming it.
      {"King prawns", {"shellfish"}},
      {"Squid rings", {"shellfish"}},
      {"Octopus", {"shellfish"}},
      {"Anchovy fillets", {"fish"}},
      {"Smoked mackerel", {"fish"}},
      {"Haddock", {"fish"}},
      {"Pickled herring", {"fish"}},
      {"Sourdough bread", {"gluten"}},
      {"Whole-grain pasta", {"gluten"}},
      {"Semolina", {"gluten"}},
      {"Seitan", {"gluten"}},
      {"Miso soup", {"soy"}},
      {"Hummus", {"sesame"}},
      {"Mayonnaise", {"egg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DiroFoodCatalog::allergensOf(c.name), c.allergens);
  }
}

}  // namespace
}  // namespace diro::wellbeing
