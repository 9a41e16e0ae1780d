/*
 * Turns stored, planned, approved and prepared meals into JSON and back. Outer records delegate to
 * inner ones: a planned meal holds a stored meal and a daily prepared meal holds a recipe, each
 * read by its own `fromJson`. Slots travel as names, and one table of names serves both
 * directions. Reading also checks rules that span members, such as a meal's type fitting its slot.
 */
#include <diro/wellbeing/meal_records.h>

#include "fitness_json.h"
#include "fitness_text.h"

#include <array>
#include <chrono>
#include <cstdio>

namespace diro::wellbeing {
namespace {

using platform::OrderedJson;

// The slots that can be found by name. A new slot must be added here as well as to
// `dailyMealSlotName`, or it could be written but not read back.
constexpr std::array<DiroDailyMealSlot, 5> kSlots = {DiroDailyMealSlot::breakfast, DiroDailyMealSlot::lunch,
                                                     DiroDailyMealSlot::dinner, DiroDailyMealSlot::snack1,
                                                     DiroDailyMealSlot::snack2};

// Empty text is refused too, so a text that passes has at least one digit for `std::stoi` to read.
bool digits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return !text.empty();
}

// A day key is a calendar date written YYYY-MM-DD (the year padded to four digits, longer years
// without leading zeros). A date that does not exist (2026-02-30) is no day key.
bool isDayKey(std::string_view text) {
  // The first dash ends the year, so its position limits the year to four to six digits. What
  // follows must be exactly six characters, "-MM-DD".
  const std::size_t firstDash = text.find('-');
  if (firstDash == std::string_view::npos || firstDash < 4 || firstDash > 6) return false;
  const std::string_view year = text.substr(0, firstDash);
  const std::string_view rest = text.substr(firstDash);
  if (!digits(year) || rest.size() != 6 || rest[0] != '-' || rest[3] != '-') return false;
  if (!digits(rest.substr(1, 2)) || !digits(rest.substr(4, 2))) return false;
  // "0999-01-01" is accepted, but "02026-01-01" is not, so a year has a single spelling.
  if (year.size() > 4 && year[0] == '0') return false;
  const std::chrono::year_month_day date{std::chrono::year(std::stoi(std::string(year))),
                                         std::chrono::month(static_cast<unsigned>(std::stoi(std::string(rest.substr(1, 2))))),
                                         std::chrono::day(static_cast<unsigned>(std::stoi(std::string(rest.substr(4, 2)))))};
  // Takes month lengths and leap years into account: 2028-02-29 passes and 2026-02-29 does not.
  return date.ok();
}

// A role listed twice leaves one member, holding the later food.
OrderedJson foodMapToJson(const DiroRoleFoodMap& map) {
  OrderedJson object = OrderedJson::object();
  for (const auto& [role, food] : map) object[role] = food;
  return object;
}

}  // namespace

const char* dailyMealSlotName(DiroDailyMealSlot slot) {
  switch (slot) {
    case DiroDailyMealSlot::breakfast: return "breakfast";
    case DiroDailyMealSlot::lunch: return "lunch";
    case DiroDailyMealSlot::dinner: return "dinner";
    case DiroDailyMealSlot::snack1: return "snack1";
    case DiroDailyMealSlot::snack2: return "snack2";
  }
  return "breakfast";
}

// The match is exact, including case; an unknown name gives no slot, and the caller decides
// whether that is an error.
std::optional<DiroDailyMealSlot> dailyMealSlotNamed(std::string_view name) {
  for (DiroDailyMealSlot slot : kSlots) {
    if (name == dailyMealSlotName(slot)) return slot;
  }
  return std::nullopt;
}

// Both snack slots share the meal type "snack"; for the other slots the slot name is also the type
// name.
const char* mealTypeNameOf(DiroDailyMealSlot slot) {
  return slot == DiroDailyMealSlot::snack1 || slot == DiroDailyMealSlot::snack2 ? "snack" : dailyMealSlotName(slot);
}

// Changes only the copy; this meal keeps its own locked roles.
DiroStoredMeal DiroStoredMeal::copyWith(std::set<std::string> newLockedRoles) const {
  DiroStoredMeal meal = *this;
  meal.lockedRoles = std::move(newLockedRoles);
  return meal;
}

OrderedJson DiroStoredMeal::toJson() const {
  OrderedJson object = OrderedJson::object();
  object["id"] = id;
  object["type"] = type;
  object["foodIdsByRole"] = foodMapToJson(foodIdsByRole);
  object["lockedRoles"] = detail::sortedStringArray(lockedRoles);
  object["generationIndex"] = generationIndex;
  object["approved"] = approved;
  return object;
}

// Takes any string as the type, since a stored meal has no slot to compare it with;
// `DiroPlannedMeal::fromJson` makes that comparison.
DiroStoredMeal DiroStoredMeal::fromJson(const OrderedJson& object) {
  platform::requireObject(object, "The stored meal");
  DiroStoredMeal meal;
  meal.id = platform::requireString(object, "id");
  meal.type = platform::requireString(object, "type");
  // Roles are appended in the order the members are visited. One food id that is not a string
  // rejects the whole meal.
  for (const auto& [role, food] : platform::requireObjectMember(object, "foodIdsByRole").items()) {
    if (!food.is_string()) throw FormatError("The member \"foodIdsByRole\" must map roles to food ids.");
    meal.foodIdsByRole.emplace_back(role, food.get<std::string>());
  }
  meal.lockedRoles = detail::optionalStringSet(object, "lockedRoles");
  meal.generationIndex = detail::requireTruncated(object, "generationIndex");
  // A meal without this member counts as not approved.
  meal.approved = platform::optionalBool(object, "approved").value_or(false);
  return meal;
}

OrderedJson DiroPlannedMeal::toJson() const {
  OrderedJson object = OrderedJson::object();
  object["dayKey"] = dayKey;
  object["slot"] = dailyMealSlotName(slot);
  object["meal"] = meal.toJson();
  object["ingredientNames"] = ingredientNames;
  return object;
}

// Throws on the first rule broken, so no partly filled record is returned.
DiroPlannedMeal DiroPlannedMeal::fromJson(const OrderedJson& object) {
  platform::requireObject(object, "The planned meal");
  DiroPlannedMeal planned;
  auto day = object.find("dayKey");
  // The type test must come before `get_ref`, which throws the JSON library's own error for a
  // value that is not a string.
  if (day == object.end() || !day->is_string() || !isDayKey(day->get_ref<const std::string&>())) {
    throw FormatError("Invalid planned meal date.");
  }
  planned.dayKey = day->get<std::string>();
  // Read before the slot is checked, so a fault inside the meal is reported ahead of a bad slot
  // name.
  planned.meal = DiroStoredMeal::fromJson(platform::requireObjectMember(object, "meal"));
  auto slotName = object.find("slot");
  std::optional<DiroDailyMealSlot> slot;
  if (slotName != object.end() && slotName->is_string()) slot = dailyMealSlotNamed(slotName->get_ref<const std::string&>());
  if (!slot) throw FormatError("Invalid planned meal slot.");
  planned.slot = *slot;
  planned.ingredientNames = platform::requireStringList(object, "ingredientNames");
  // At least one ingredient name is required, and a single blank one makes the list invalid.
  bool namesValid = !planned.ingredientNames.empty();
  for (const std::string& name : planned.ingredientNames) namesValid = namesValid && !detail::isBlank(name);
  // The slot decides the type: "snack2" needs a meal of type "snack", and "lunch" one of type
  // "lunch".
  if (planned.meal.type != mealTypeNameOf(planned.slot) || !namesValid) {
    throw FormatError("Invalid planned meal ingredients or slot.");
  }
  return planned;
}

OrderedJson DiroMealApproval::toJson() const {
  OrderedJson object = OrderedJson::object();
  object["mealId"] = mealId;
  object["localDateKey"] = localDateKey;
  // Written in UTC so the text names its zone and reads back as the same instant, whatever the
  // local zone is then. The local day is kept apart in `localDateKey`.
  object["approvedAt"] = approvedAt.toUtc().toIso8601();
  return object;
}

// The id and day key are taken as any string; the time must parse, or `DiroTimestamp::parse`
// throws.
DiroMealApproval DiroMealApproval::fromJson(const OrderedJson& object) {
  platform::requireObject(object, "The meal approval");
  DiroMealApproval approval;
  approval.mealId = platform::requireString(object, "mealId");
  approval.localDateKey = platform::requireString(object, "localDateKey");
  approval.approvedAt = DiroTimestamp::parse(platform::requireString(object, "approvedAt"));
  return approval;
}

OrderedJson DiroDailyPreparedMeal::toJson() const {
  OrderedJson object = OrderedJson::object();
  object["dayKey"] = dayKey;
  object["slot"] = dailyMealSlotName(slot);
  object["recipe"] = recipe.toJson();
  return object;
}

// The day key only has to be non-blank here, while a planned meal requires a real calendar date.
DiroDailyPreparedMeal DiroDailyPreparedMeal::fromJson(const OrderedJson& object) {
  platform::requireObject(object, "The daily prepared meal");
  auto day = object.find("dayKey");
  auto slotName = object.find("slot");
  auto recipe = object.find("recipe");
  // The tests run from left to right, so `get_ref` is reached only for a string and the iterators
  // are read only when found.
  if (day == object.end() || !day->is_string() || detail::isBlank(day->get_ref<const std::string&>()) ||
      slotName == object.end() || !slotName->is_string() || recipe == object.end() || !recipe->is_object()) {
    throw FormatError("Invalid daily prepared meal.");
  }
  std::optional<DiroDailyMealSlot> slot = dailyMealSlotNamed(slotName->get_ref<const std::string&>());
  if (!slot) throw FormatError("Invalid daily meal slot.");
  return DiroDailyPreparedMeal{day->get<std::string>(), *slot, DiroPreparedRecipe::fromJson(*recipe)};
}

}  // namespace diro::wellbeing
