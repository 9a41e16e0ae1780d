// Meal days and the meal plan of the Fitness page: the day controls with the date picker, the
// My Meals view and the plan sections both Diet views end with.

#include <diro/wellbeing/pages/fitness_page.h>

#include <diro/ui/date_time_pickers.h>
#include <diro/ui/keys.h>
#include <diro/wellbeing/pages/fitness_texts.h>

#include <gtkmm/image.h>

#include <algorithm>
#include <set>

#include "fitness_collection.h"
#include "fitness_parts.h"
#include "meal_plan_items.h"

namespace diro::wellbeing {

namespace {

// The order in which a day's meals are listed in the plan.
constexpr DiroDailyMealSlot kSlots[] = {DiroDailyMealSlot::breakfast, DiroDailyMealSlot::lunch, DiroDailyMealSlot::dinner,
                                        DiroDailyMealSlot::snack1, DiroDailyMealSlot::snack2};

Gtk::Button& dayButton(const char* icon, const char* tooltip, const std::string& key) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_image_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  button->get_style_context()->add_class("diro-icon");
  button->set_tooltip_text(tooltip);
  if (auto accessible = button->get_accessible()) accessible->set_name(tooltip);
  ui::setKey(*button, key);
  return *button;
}

ui::RouteResult pickMealDay(const Gtk::Widget& context, std::chrono::year_month_day initial) {
  // The starting day is clamped because it must lie within the range offered: a day before
  // kFirstMealDay opens the picker on kFirstMealDay, a day after kLastMealDay on kLastMealDay.
  return ui::showDatePicker(context, {.initialDate = std::clamp(initial, kFirstMealDay, kLastMealDay),
                                      .firstDate = kFirstMealDay,
                                      .lastDate = kLastMealDay,
                                      .key = "diet-date-picker"});
}

}  // namespace

// Builds a fresh row from the present state on each call. The enabled states are fixed here, so a
// change of day or of the saving state shows once the row is built again.
std::unique_ptr<Gtk::Widget> DiroFitnessPage::mealDayControls() {
  const std::chrono::year_month_day day = mealDay();
  const bool busy = savingMeal_ || saving_ > 0;
  auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  Gtk::Button& previous = dayButton("go-previous-symbolic", "Previous meal day", "diet-previous-day");
  // The handler reads mealDay() when pressed, not the day captured while building, so it steps
  // from the day chosen at that moment.
  parts::onPress(previous, [this] { setMealDate(previousDay(mealDay())); });
  // Strictly later than the first day: on kFirstMealDay itself the button is off, so stepping back
  // cannot leave the range. The next button mirrors this at kLastMealDay.
  previous.set_sensitive(!busy && std::chrono::sys_days{day} > std::chrono::sys_days{kFirstMealDay});
  row->pack_start(previous, Gtk::PACK_SHRINK);
  const std::string key = mealDayKey();
  // The date wraps rather than push the chevrons off a narrow screen.
  Gtk::Button& date = parts::textButton("", nullptr, "diet-plan-date");
  auto* face = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  face->set_halign(Gtk::ALIGN_CENTER);
  auto* calendar = Gtk::make_managed<Gtk::Image>();
  calendar->set_from_icon_name("x-office-calendar-symbolic", Gtk::ICON_SIZE_BUTTON);
  face->pack_start(*calendar, Gtk::PACK_SHRINK);
  Gtk::Label& caption = parts::text("Meal date: " + key + (key == dayKey() ? " · Today" : ""));
  caption.set_justify(Gtk::JUSTIFY_CENTER);
  face->pack_start(caption, Gtk::PACK_SHRINK);
  // A Gtk button holds a single child, so the one made by textButton() has to go before the icon
  // and caption can be added.
  date.remove();
  date.add(*face);
  parts::onPress(date, [this] { run(selectMealDate(), "Choosing a meal day"); });
  date.set_sensitive(!busy);
  row->pack_start(date, Gtk::PACK_EXPAND_WIDGET);
  Gtk::Button& next = dayButton("go-next-symbolic", "Next meal day", "diet-next-day");
  parts::onPress(next, [this] { setMealDate(nextDay(mealDay())); });
  next.set_sensitive(!busy && std::chrono::sys_days{day} < std::chrono::sys_days{kLastMealDay});
  row->pack_start(next, Gtk::PACK_SHRINK);
  return row;
}

void DiroFitnessPage::setMealDate(std::chrono::year_month_day date) {
  mealDate_ = date;
  refresh();
}

// Returns to the event loop while the picker is open, so the page may be gone when the answer
// arrives.
platform::Task<void> DiroFitnessPage::selectMealDate() {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  const ui::RouteResult asked = pickMealDay(*this, mealDay());
  const std::optional<std::chrono::year_month_day> picked = co_await asked.as<std::chrono::year_month_day>();
  // A dismissed picker gives no value and keeps the current day. The ticket, taken before the
  // wait, is tested before any member of the page is touched.
  if (picked && ticket.holds()) setMealDate(*picked);
}

void DiroFitnessPage::showMyMeals() {
  // The items are stored before the list is shown, because the rows passed on hold only a key and
  // a revision; the texts themselves stay in myMealsPlan_, matched by position.
  myMealsPlan_ = mealPlanItems();
  std::vector<FitnessRow> rows;
  for (const PlanItem& item : myMealsPlan_) rows.push_back({item.key, contentRevision({item.text, item.detail})});
  // The first revision covers what the day controls depend on: whether a save is running, the
  // chosen day and today. It changes with them even when no planned meal does.
  myMealsList().show(contentRevision({std::to_string(savingMeal_ || saving_ > 0), mealDayKey(), dayKey()}), std::move(rows), 0);
}

std::unique_ptr<Gtk::Widget> DiroFitnessPage::myMealsHeader() {
  auto header = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  header->pack_start(parts::heading("My Meals", "diro-headline-small"), Gtk::PACK_SHRINK);
  // release() gives up the unique_ptr and Gtk::manage() hands the row to the header, which then
  // destroys it.
  header->pack_start(*Gtk::manage(mealDayControls().release()), Gtk::PACK_SHRINK);
  Gtk::Button& plan = parts::textButton("Plan a meal", "list-add-symbolic", "diet-plan-a-meal");
  plan.set_halign(Gtk::ALIGN_START);
  parts::onPress(plan, [this] {
    showMyMeals_ = false;
    refresh();
  });
  header->pack_start(plan, Gtk::PACK_SHRINK);
  return header;
}

// Flattens the plan into one list: the chosen day with its meals or a note, then each later
// planned day in order. The keys have to be unique within the list, which is why spaces are
// numbered and the chosen day is left out of the upcoming ones.
std::vector<PlanItem> DiroFitnessPage::mealPlanItems() const {
  const std::string today = dayKey();
  const std::string chosen = mealDayKey();
  // The set drops duplicates and sorts: three meals on one later day give a single heading. Days
  // are compared as text, which relies on day keys whose text order is their date order.
  std::set<std::string> upcoming;
  for (const DiroPlannedMeal& meal : state_.plannedMeals()) {
    if (meal.dayKey > today && meal.dayKey != chosen) upcoming.insert(meal.dayKey);
  }
  std::vector<PlanItem> items;
  int spaces = 0;
  const auto space = [&](int height) {
    // The counter gives each gap its own key: the two section gaps take 0 and 1, the gap before
    // the first upcoming day takes 2.
    items.push_back({.kind = PlanItem::Kind::space, .key = "meal-plan-space-" + std::to_string(spaces++), .height = height});
  };
  // Adds one item for each filled slot of the day, in kSlots order, and tells whether there was
  // any, so that the chosen day can show a note instead.
  const auto mealsOf = [&](const std::string& day) {
    bool any = false;
    for (DiroDailyMealSlot slot : kSlots) {
      const DiroPlannedMeal* meal = state_.plannedMealFor(day, slot);
      if (!meal) continue;
      any = true;
      std::string names;
      // The comma goes before every name but the first: oats and milk become "oats, milk". Empty
      // names at the start would add no comma.
      for (const std::string& name : meal->ingredientNames) names += (names.empty() ? "" : ", ") + name;
      items.push_back({.kind = PlanItem::Kind::meal,
                       .key = "planned-meal-" + day + "-" + dailyMealSlotName(slot),
                       .text = mealSlotLabel(slot),
                       .detail = names});
    }
    return any;
  };
  space(16);
  items.push_back({.kind = PlanItem::Kind::title, .key = "meal-plan-title",
                   .text = chosen == today ? "My Diet · Today" : "My Diet · Selected day"});
  items.push_back({.kind = PlanItem::Kind::day, .key = chosen == today ? "meal-plan-today" : "planned-day-" + chosen, .text = chosen});
  if (!mealsOf(chosen)) {
    items.push_back({.kind = PlanItem::Kind::note, .key = "meal-plan-chosen-empty",
                     .text = chosen == today ? "No meals locked for today yet." : "No meals locked for this day yet."});
  }
  space(16);
  items.push_back({.kind = PlanItem::Kind::heading, .key = "meal-plan-upcoming", .text = "Upcoming planned days"});
  if (upcoming.empty()) {
    items.push_back({.kind = PlanItem::Kind::note, .key = "meal-plan-upcoming-empty", .text = "No upcoming meals planned yet."});
  }
  for (const std::string& day : upcoming) {
    space(8);
    items.push_back({.kind = PlanItem::Kind::dayHeading, .key = "planned-day-" + day, .text = day});
    mealsOf(day);
  }
  return items;
}

std::unique_ptr<Gtk::Widget> DiroFitnessPage::planRow(const std::vector<PlanItem>& items, int index) {
  // at() throws on an index outside the list instead of reading past it.
  const PlanItem& item = items.at(static_cast<std::size_t>(index));
  if (item.kind != PlanItem::Kind::meal) {
    auto line = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    switch (item.kind) {
      case PlanItem::Kind::space: line->set_size_request(-1, item.height); break;
      case PlanItem::Kind::title: line->pack_start(parts::text(item.text, "diro-title-large"), Gtk::PACK_SHRINK); break;
      case PlanItem::Kind::heading: line->pack_start(parts::text(item.text, "diro-title-medium"), Gtk::PACK_SHRINK); break;
      case PlanItem::Kind::dayHeading: line->pack_start(parts::bold(item.text), Gtk::PACK_SHRINK); break;
      // The chosen day's line and the notes share the plain text style.
      default: line->pack_start(parts::text(item.text), Gtk::PACK_SHRINK); break;
    }
    return line;
  }
  // A planned meal becomes a card with a padlock, the slot's label and the ingredient names
  // beneath it.
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* lock = Gtk::make_managed<Gtk::Image>();
  lock->set_from_icon_name("changes-prevent-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
  row->pack_start(*lock, Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  texts->pack_start(parts::text(item.text, "diro-list-tile-title"), Gtk::PACK_SHRINK);
  texts->pack_start(parts::text(item.detail, "diro-list-tile-subtitle"), Gtk::PACK_SHRINK);
  row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  std::unique_ptr<Gtk::Widget> card = parts::card(*this, *row, 12);
  card->set_margin_top(4);
  return card;
}

}  // namespace diro::wellbeing
