// The current-ingredients view of the Fitness page: meal types, food needs, generated
// ingredients with their locks, and the lock-in of a meal for a day and slot.

#include <diro/wellbeing/pages/fitness_page.h>

#include <diro/platform/errors.h>
#include <diro/ui/dialog.h>
#include <diro/ui/keys.h>
#include <diro/ui/wrap.h>
#include <diro/wellbeing/pages/fitness_texts.h>

#include <gtkmm/expander.h>
#include <gtkmm/image.h>
#include <gtkmm/togglebutton.h>

#include "busy_flag.h"
#include "fitness_collection.h"
#include "fitness_parts.h"
#include "meal_plan_items.h"

namespace diro::wellbeing {

namespace {

// These words are what the state stores, and they also end the chips' keys. Changing one here
// would no longer match an exclusion saved under the old word.
constexpr const char* kAllergens[] = {"peanut", "tree_nut", "milk", "egg", "fish", "shellfish", "soy", "gluten", "sesame"};
constexpr DiroMealType kMealTypes[] = {DiroMealType::breakfast, DiroMealType::lunch, DiroMealType::dinner, DiroMealType::snack};

// Turns a stored word into a chip's label, "tree_nut" into "tree nut". The label is for display;
// toggleAllergen() gets the stored word.
std::string chipWord(const std::string& allergen) {
  std::string word = allergen;
  for (char& c : word) {
    if (c == '_') c = ' ';
  }
  return word;
}

// Sets the state before the caller connects to the clicked signal: in GTK 3 set_active() emits
// that signal too, so a handler connected earlier would run while the chip is being built.
Gtk::ToggleButton& chip(const std::string& label, const std::string& key, bool selected) {
  auto* button = Gtk::make_managed<Gtk::ToggleButton>(label);
  button->get_style_context()->add_class("diro-chip");
  button->set_active(selected);
  ui::setKey(*button, key);
  return *button;
}

// "Oats" and "Milk" give "Oats, Milk"; an empty list gives an empty text.
std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// The names are copied into the message, so the dialog does not depend on the planned meal they
// came from. "Keep current" answers false, which lockMeal() treats like a dialog closed without an
// answer.
ui::AlertDialog replaceMealDialog(DiroDailyMealSlot slot, const std::string& day, const std::vector<std::string>& names) {
  ui::AlertDialog dialog;
  dialog.title = "Replace locked meal?";
  dialog.message = std::string(mealSlotLabel(slot)) + " on " + day + " already has " + joined(names) + ".";
  dialog.actions.push_back({.label = "Keep current", .value = false, .key = "diet-keep-current"});
  dialog.actions.push_back({.label = "Replace", .value = true, .key = "diet-replace-meal", .filled = true});
  dialog.scrollable = true;
  return dialog;
}

}  // namespace

// Hands the list its rows and a revision for each, made from the texts the row shows, and one more
// revision for the header.
void DiroFitnessPage::showDiet() {
  dietPlan_ = mealPlanItems();
  std::vector<FitnessRow> rows;
  for (const PlanItem& item : dietPlan_) rows.push_back({item.key, contentRevision({item.text, item.detail})});
  // The comma after each word keeps neighbouring words apart, and the set's sorted order makes
  // equal choices give equal texts.
  std::string allergens;
  for (const std::string& allergen : state_.excludedAllergens()) allergens += allergen + ",";
  std::string locks;
  if (state_.activeMeal()) {
    for (const std::string& role : state_.activeMeal()->lockedRoles) locks += role + ",";
  }
  // Whatever dietHeader() and suggestionCard() read from the page has to be part of this revision,
  // or the header can stay as built with old values. The save counter goes in as yes or no,
  // because the card only asks whether it is zero; going from one running save to two changes
  // nothing here.
  dietList().show(contentRevision({mealTypeName(mealType_), std::to_string(snackNumber_), allergens, locks,
                               std::to_string(foods_.has_value()), suggestion_ ? suggestion_->id : "",
                               std::to_string(savingMeal_), std::to_string(saving_ > 0), mealDayKey(), dayKey()}),
              std::move(rows), 0);
}

// Builds the header from the page's present state. The handlers do not alter its widgets: they
// change the page's fields and call refresh(), so what is on screen follows from the state.
std::unique_ptr<Gtk::Widget> DiroFitnessPage::dietHeader() {
  auto header = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  auto* top = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  top->pack_start(parts::heading("Current Ingredients", "diro-headline-small"), Gtk::PACK_EXPAND_WIDGET);
  Gtk::Button& myMeals = parts::textButton("My Meals", nullptr, "fitness-my-meals");
  parts::onPress(myMeals, [this] {
    showMyMeals_ = true;
    refresh();
  });
  top->pack_start(myMeals, Gtk::PACK_SHRINK);
  header->pack_start(*top, Gtk::PACK_SHRINK);
  header->pack_start(parts::text("Generated suggestion—not medical nutrition advice. Check labels and individual allergy, "
                                 "religious, clinical, medication, pregnancy, disability, portion, and energy needs."),
                     Gtk::PACK_SHRINK);
  // The unique_ptr gives up the widget and Gtk::manage leaves it to the box; without release() it
  // would be destroyed at the end of this statement.
  header->pack_start(*Gtk::manage(mealDayControls().release()), Gtk::PACK_SHRINK);

  auto* types = Gtk::make_managed<ui::Wrap>(ui::WrapOptions{.spacing = 8, .runSpacing = 8});
  for (DiroMealType type : kMealTypes) {
    Gtk::ToggleButton& button = chip(mealTypeLabel(type), std::string("diet-meal-type-") + mealTypeName(type), type == mealType_);
    // The suggestion was made for the former type, so it goes, and the generation index starts
    // again at 0.
    button.signal_clicked().connect([this, type] {
      mealType_ = type;
      suggestion_.reset();
      generation_ = 0;
      refresh();
    });
    types->add(button);
  }
  header->pack_start(*types, Gtk::PACK_SHRINK);

  if (mealType_ == DiroMealType::snack) {
    auto* snacks = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
    snacks->get_style_context()->add_class("diro-segmented");
    snacks->get_style_context()->add_class("linked");
    snacks->set_halign(Gtk::ALIGN_START);
    Gtk::RadioButton* first = nullptr;
    for (int number : {1, 2}) {
      auto* segment = Gtk::make_managed<Gtk::RadioButton>("Snack " + std::to_string(number));
      if (first) segment->join_group(*first);
      first = first ? first : segment;
      // Draws the radio button as a plain button without the round mark, which gives the segmented
      // look.
      segment->set_mode(false);
      segment->set_size_request(96, 40);
      segment->set_active(number == snackNumber_);
      ui::setKey(*segment, "diet-snack-" + std::to_string(number));
      segment->signal_toggled().connect([this, segment, number] {
        // A change of segment emits toggled twice, once for the one switched off and once for the
        // one switched on. The check lets just the newly chosen number through. Unlike a change of
        // meal type, this leaves the generation index running.
        if (!segment->get_active() || number == snackNumber_) return;
        snackNumber_ = number;
        suggestion_.reset();
        refresh();
      });
      snacks->pack_start(*segment, Gtk::PACK_SHRINK);
    }
    header->pack_start(*snacks, Gtk::PACK_SHRINK);
  }

  auto* needs = Gtk::make_managed<Gtk::Expander>();
  ui::setKey(*needs, "diet-food-needs");
  auto* needsLabel = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* shield = Gtk::make_managed<Gtk::Image>();
  shield->set_from_icon_name("security-high-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
  needsLabel->pack_start(*shield, Gtk::PACK_SHRINK);
  auto* needsTexts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  needsTexts->pack_start(parts::text("Food needs", "diro-list-tile-title"), Gtk::PACK_SHRINK);
  needsTexts->pack_start(parts::text("Apply exclusions before mixing foods.", "diro-list-tile-subtitle"), Gtk::PACK_SHRINK);
  needsLabel->pack_start(*needsTexts, Gtk::PACK_EXPAND_WIDGET);
  needs->set_label_widget(*needsLabel);
  auto* allergens = Gtk::make_managed<ui::Wrap>(ui::WrapOptions{.spacing = 6, .runSpacing = 6});
  allergens->set_margin_top(8);
  for (const char* allergen : kAllergens) {
    const bool excluded = state_.excludedAllergens().contains(allergen);
    Gtk::ToggleButton& button = chip(chipWord(allergen), std::string("diet-allergen-") + allergen, excluded);
    const std::string word = allergen;
    // Asks for the opposite of the choice stored when the chip was built, not for the button's own
    // toggled state. That state has already flipped on the click, while the save may still fail.
    button.signal_clicked().connect([this, word, excluded] { toggleAllergen(word, !excluded); });
    allergens->add(button);
  }
  needs->add(*allergens);
  needs->set_expanded(foodNeedsOpen_);
  // Connected after the first set_expanded(). The field remembers the expander's position, so a
  // rebuilt header opens it again as the user left it.
  needs->property_expanded().signal_changed().connect([this, needs] { foodNeedsOpen_ = needs->get_expanded(); });
  header->pack_start(*needs, Gtk::PACK_SHRINK);

  Gtk::Button& generate = parts::filledButton(suggestion_ ? "Regenerate ingredients" : "Generate ingredients",
                                              "view-refresh-symbolic", "diet-generate");
  parts::onPress(generate, [this] { run(generateMeal(), "Generating ingredients"); });
  // Without the foods generateMeal() would return at once, so the button is off until they are
  // there.
  generate.set_sensitive(foods_.has_value());
  header->pack_start(generate, Gtk::PACK_SHRINK);
  if (suggestion_) header->pack_start(*Gtk::manage(suggestionCard().release()), Gtk::PACK_SHRINK);
  return header;
}

// Needs `suggestion_` to be set; dietHeader() checks that before calling. The ingredients come
// from the suggestion, but their locks come from the active meal in the state.
std::unique_ptr<Gtk::Widget> DiroFitnessPage::suggestionCard() {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  const std::optional<DiroStoredMeal>& active = state_.activeMeal();
  for (std::size_t i = 0; i < suggestion_->components.size(); ++i) {
    const DiroMealComponent& component = suggestion_->components[i];
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    ui::setKey(*row, "diet-ingredient-" + std::to_string(i));
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    texts->pack_start(parts::text(component.food.name, "diro-list-tile-title"), Gtk::PACK_SHRINK);
    texts->pack_start(parts::text("Ingredient " + std::to_string(i + 1), "diro-list-tile-subtitle"), Gtk::PACK_SHRINK);
    row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    const bool locked = active && active->lockedRoles.contains(component.role);
    Gtk::Button& lock = parts::iconButton(*this, locked ? "changes-prevent-symbolic" : "changes-allow-symbolic",
                                          (locked ? "Unlock " : "Lock ") + component.role,
                                          "diet-ingredient-lock-" + std::to_string(i), true);
    // A copy, because `component` refers into `suggestion_`, which a new generation or another
    // meal type replaces while the handler may still exist.
    const std::string role = component.role;
    parts::onPress(lock, [this, role] { toggleMealLock(role); });
    lock.set_valign(Gtk::ALIGN_CENTER);
    row->pack_start(lock, Gtk::PACK_SHRINK);
    row->set_margin_bottom(4);
    column->pack_start(*row, Gtk::PACK_SHRINK);
  }
  Gtk::Button& lockIn = parts::filledButton(savingMeal_ ? "Saving meal…" : "Lock in meal", "changes-prevent-symbolic", "diet-lock-meal");
  lockIn.set_margin_top(12);
  lockIn.set_halign(Gtk::ALIGN_START);
  parts::onPress(lockIn, [this] { run(lockMeal(), "Locking in a meal"); });
  // The same two conditions stand at the top of lockMeal(), which also covers a press that arrives
  // before the button is redrawn.
  lockIn.set_sensitive(!savingMeal_ && saving_ == 0);
  column->pack_start(lockIn, Gtk::PACK_SHRINK);
  Gtk::Label& target = parts::text(std::string(mealSlotLabel(currentSlot())) + " · " + mealDayKey());
  ui::setKey(target, "diet-lock-target");
  target.set_margin_top(6);
  column->pack_start(target, Gtk::PACK_SHRINK);
  Gtk::Label& hint = parts::text("Prepare these ingredients yourself and lock in your meal for the day you choose.");
  hint.set_margin_top(12);
  column->pack_start(hint, Gtk::PACK_SHRINK);
  std::unique_ptr<Gtk::Widget> card = parts::card(*this, *column, 16);
  ui::setKey(*card, "diet-suggestion");
  return card;
}

// Works on a copy of the stored set; adding a word already there or removing a missing one leaves
// it as it was. The suggestion on screen is not touched: new exclusions count from the next
// generateMeal().
void DiroFitnessPage::toggleAllergen(const std::string& allergen, bool excluded) {
  std::set<std::string> allergens = state_.excludedAllergens();
  if (excluded) {
    allergens.insert(allergen);
  } else {
    allergens.erase(allergen);
  }
  saveQuietly(state_.copyWith({.excludedAllergens = std::move(allergens)}), "Changing food needs");
  refresh();  // the chip shows the stored choice until the save has succeeded
}

platform::Task<void> DiroFitnessPage::generateMeal() {
  if (!foods_) co_return;
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  DiroRoleFoodMap locked;
  std::set<std::string> lockedRoles;
  const std::optional<DiroStoredMeal>& active = state_.activeMeal();
  // Locks are carried over within one meal type. A lock made for breakfast has no effect when
  // dinner is generated.
  if (active && active->type == mealTypeName(mealType_)) {
    for (const std::string& role : active->lockedRoles) {
      // Finds the food stored for the locked role and takes the first match. A role without a
      // stored food is dropped from both collections, so the new meal does not keep a lock that
      // holds nothing.
      for (const auto& [storedRole, foodId] : active->foodIdsByRole) {
        if (storedRole != role) continue;
        locked.emplace_back(role, foodId);
        lockedRoles.insert(role);
        break;
      }
    }
  }
  DiroMealInput input;
  input.mealType = mealType_;
  input.dayKey = dayKey();
  // The first generation gets 0, the next 1. The index is used up even if no meal is found or the
  // save fails, so another press asks for a different one.
  input.generationIndex = generation_++;
  input.excludedFoodIds = state_.excludedFoodIds();
  input.excludedAllergens = state_.excludedAllergens();
  input.lockedFoodIdsByRole = std::move(locked);
  DiroMealResult result = DiroMealGenerator::generate(*foods_, input);
  // The former suggestion and the stored meal stay as they were; the user just gets the message.
  if (!result.suggestion) {
    showMessage(result.message.value_or("No eligible meal is available."));
    co_return;
  }
  DiroStoredMeal meal;
  meal.id = result.suggestion->id;
  meal.type = mealTypeName(result.suggestion->mealType);
  for (const DiroMealComponent& component : result.suggestion->components) meal.foodIdsByRole.emplace_back(component.role, component.food.id);
  meal.lockedRoles = std::move(lockedRoles);
  meal.generationIndex = result.suggestion->generationIndex;
  meal.approved = false;
  // trySave() yields the failure's text, or nothing on success. Showing the suggestion only after
  // the save keeps its id equal to the active meal's, which lockMeal() insists on.
  if (co_await trySave([&] { return state_.copyWith({.activeMeal = std::move(meal)}); })) co_return;  // nothing changes
  suggestion_ = std::move(result.suggestion);
  refresh();
}

void DiroFitnessPage::toggleMealLock(const std::string& role) {
  const std::optional<DiroStoredMeal>& active = state_.activeMeal();
  if (!active) return;
  std::set<std::string> roles = active->lockedRoles;
  // erase() returns 0 when the role was not locked, and then it is added: one call toggles either
  // way.
  if (!roles.erase(role)) roles.insert(role);
  saveQuietly(state_.copyWith({.activeMeal = active->copyWith(std::move(roles))}), "Locking an ingredient");
}

platform::Task<void> DiroFitnessPage::lockMeal() {
  const std::optional<DiroStoredMeal>& active = state_.activeMeal();
  // The id check makes sure that the ingredients on screen are those of the stored meal, since the
  // names are taken from one and the meal from the other.
  if (savingMeal_ || saving_ > 0 || !suggestion_ || !active || active->id != suggestion_->id) co_return;
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  // Day and slot are fixed before the question is asked, so the dialog, the save and the closing
  // message all speak of the same place in the plan.
  const std::string day = mealDayKey();
  const DiroDailyMealSlot slot = currentSlot();
  const DiroPlannedMeal* existing = state_.plannedMealFor(day, slot);
  const bool replace = existing != nullptr;
  // Lives until the coroutine ends, so the button stays off during the question as well as the
  // save, and comes back on each co_return below.
  const BusyFlag lockingIn(savingMeal_, ticket, [this] { refresh(); });

  if (existing) {
    // `existing` points into the state and is read before the wait only; afterwards `replace`
    // carries what is still needed.
    const ui::RouteResult asked = parts::ask(*this, replaceMealDialog(slot, day, existing->ingredientNames), "diet-replace-dialog");
    const std::optional<bool> confirmed = co_await asked.as<bool>();
    // No answer counts as "Keep current". The ticket is asked because the page may have gone while
    // the dialog was open.
    if (!confirmed.value_or(false) || !ticket.holds()) co_return;
  }
  std::vector<std::string> names;
  for (const DiroMealComponent& component : suggestion_->components) names.push_back(component.food.name);
  const std::optional<std::string> failure =
      co_await trySave([&] { return state_.lockMeal(day, slot, *state_.activeMeal(), std::move(names), replace); });
  showMessage(failure ? "Meal could not be saved: " + *failure
                      : std::string(mealSlotLabel(slot)) + " locked for " + day + ".");
}

}  // namespace diro::wellbeing
