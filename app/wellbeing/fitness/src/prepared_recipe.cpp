/*
 * Reads, writes and hashes prepared recipes. Reading requires every member, and an absent,
 * mistyped or blank one gives the same FormatError, as does a time that cannot be parsed.
 */
#include <diro/wellbeing/prepared_recipe.h>

#include "fitness_text.h"

namespace diro::wellbeing {
namespace {

using platform::OrderedJson;

[[noreturn]] void invalid() { throw FormatError("Invalid prepared recipe."); }

// Returns a reference into `object`, so the caller must copy the text before the object changes or
// goes away. Surrounding white space is kept.
const std::string& nonBlankText(const OrderedJson& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end() || !found->is_string()) invalid();
  const std::string& text = found->get_ref<const std::string&>();
  if (detail::isBlank(text)) invalid();
  return text;
}

// An empty list is accepted; only its entries must not be blank.
std::vector<std::string> nonBlankTexts(const OrderedJson& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end() || !found->is_array()) invalid();
  std::vector<std::string> texts;
  for (const OrderedJson& entry : *found) {
    if (!entry.is_string() || detail::isBlank(entry.get_ref<const std::string&>())) invalid();
    texts.push_back(entry.get<std::string>());
  }
  return texts;
}

// A recipe written by another program may carry the time as a number of a compact date
// (20260307); its decimal text is read like a string.
DiroTimestamp readPreparedAt(const OrderedJson& object) {
  auto found = object.find("preparedAt");
  if (found == object.end()) invalid();
  std::string text;
  if (found->is_string()) {
    text = found->get<std::string>();
  } else if (found->is_number_integer()) {
    // 20260307 becomes "20260307", which `DiroTimestamp::parse` reads as local midnight of that
    // day. Fractions, booleans and null are refused below.
    text = found->dump();
  } else {
    invalid();
  }
  // Replaces the parser's message, so callers see one error for the whole recipe.
  try {
    return DiroTimestamp::parse(text);
  } catch (const FormatError&) {
    invalid();
  }
}

// The result depends on the order of the calls, so swapped values normally hash differently.
void combine(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

}  // namespace

std::size_t DiroPreparedRecipe::hash() const {
  std::hash<std::string> text;
  std::size_t seed = 0;
  for (const std::string* field : {&id, &title, &mealType}) combine(seed, text(*field));
  for (const std::string& ingredient : ingredients) combine(seed, text(ingredient));
  // The size marks where the list ends. Without it, ingredients "a", "b" with body "c" would feed
  // the same texts as ingredient "a", body "b" and book "c".
  combine(seed, ingredients.size());
  combine(seed, text(body));
  for (const std::string& book : sourceBooks) combine(seed, text(book));
  combine(seed, sourceBooks.size());
  combine(seed, std::hash<std::int64_t>()(preparedAt.instant.time_since_epoch().count()));
  // The same instant marked as UTC and as local time feeds different values.
  combine(seed, preparedAt.utc ? 1 : 0);
  return seed;
}

OrderedJson DiroPreparedRecipe::toJson() const {
  OrderedJson object = OrderedJson::object();
  object["id"] = id;
  object["title"] = title;
  object["mealType"] = mealType;
  object["ingredients"] = ingredients;
  object["body"] = body;
  object["sourceBooks"] = sourceBooks;
  // Keeps the kind of time: UTC is written with its zone letter and local time without one, which
  // is how `DiroTimestamp::parse` tells them apart.
  object["preparedAt"] = preparedAt.toIso8601();
  return object;
}

DiroPreparedRecipe DiroPreparedRecipe::fromJson(const OrderedJson& object) {
  if (!object.is_object()) invalid();
  DiroPreparedRecipe recipe;
  recipe.id = nonBlankText(object, "id");
  recipe.title = nonBlankText(object, "title");
  recipe.mealType = nonBlankText(object, "mealType");
  recipe.ingredients = nonBlankTexts(object, "ingredients");
  recipe.body = nonBlankText(object, "body");
  recipe.sourceBooks = nonBlankTexts(object, "sourceBooks");
  recipe.preparedAt = readPreparedAt(object);
  return recipe;
}

}  // namespace diro::wellbeing
