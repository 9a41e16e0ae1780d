// The exercise browser, the daily plan and the prescription editor of the Fitness page.

#include <diro/wellbeing/pages/fitness_page.h>

#include <diro/platform/errors.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/dialog.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/own_look.h>
#include <diro/ui/route.h>
#include <diro/ui/text_field.h>
#include <diro/ui/theme_host.h>
#include <diro/wellbeing/daily_workout_plan.h>
#include <diro/wellbeing/pages/fitness_texts.h>

#include <gtkmm/comboboxtext.h>
#include <gtkmm/image.h>

#include <charconv>

#include "busy_flag.h"
#include "fitness_collection.h"
#include "fitness_parts.h"

namespace diro::wellbeing {

namespace {

// The order of the buttons in the level dialog, from top to bottom.
constexpr DiroWorkoutLevel kLevels[] = {DiroWorkoutLevel::easy,    DiroWorkoutLevel::intermediate,
                                        DiroWorkoutLevel::hard,    DiroWorkoutLevel::extreme,
                                        DiroWorkoutLevel::crucified, DiroWorkoutLevel::eternal};

struct LevelAccent {
  ui::Argb dark;
  ui::Argb light;
};

// Gives the two inks of a level; createDailyWorkout() picks one by the theme's brightness and
// derives text, border and a faint background from it. There is no default case, so a compiler can
// warn about a level left out.
LevelAccent accentOf(DiroWorkoutLevel level) {
  switch (level) {
    case DiroWorkoutLevel::easy: return {0xFFF0CF75, 0xFF795500};
    case DiroWorkoutLevel::intermediate: return {0xFF9CBFFF, 0xFF214EA0};
    case DiroWorkoutLevel::hard: return {0xFFD4ADFF, 0xFF702CA3};
    case DiroWorkoutLevel::extreme: return {0xFFFFABA8, 0xFFAB292D};
    case DiroWorkoutLevel::crucified: return {0xFFFFBE8A, 0xFF914000};
    case DiroWorkoutLevel::eternal: return {0xFFFFDE85, 0xFF735200};
  }
  return {};
}

// Null means that the level has no note, and its button then gets no extra label.
const char* levelNote(DiroWorkoutLevel level) {
  switch (level) {
    case DiroWorkoutLevel::crucified:
      return "Designed around the duration of Zozazi’s crucifixion. Actual completion time varies. Elite endurance "
             "challenge. Very high volume; plan rest and recovery, scale as needed, and split across sessions. "
             "Completion within one day is not required.";
    case DiroWorkoutLevel::eternal:
      return "A multi-day challenge inspired by Zozazi’s resurrection on the third day. It might take three days or "
             "longer; this is a theme, not a verified completion estimate. Elite endurance challenge. Very high "
             "volume; plan rest and recovery, scale as needed, and split across sessions. Completion within one "
             "day is not required.";
    default: return nullptr;
  }
}

// Builds the widget key from the level's label in lower case: a label "Hard" would give
// "fitness-level-hard". Renaming a label therefore changes the key too. The cast to unsigned char
// is needed because std::tolower is undefined for negative values.
std::string levelKey(DiroWorkoutLevel level) {
  std::string key(DiroWorkoutLevelTraits::of(level).label);
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return "fitness-level-" + key;
}

// A whole number, or nothing for any other text.
std::optional<std::int64_t> wholeNumber(const std::string& text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, value);
  // The number must reach to the end of the text: "12" gives 12, while "12a", "1.5", " 5" and an
  // empty text give nothing, as does a number too large for 64 bits. "-3" does give -3, so the
  // caller has to check the range.
  if (text.empty() || error != std::errc() || at != end) return std::nullopt;
  return value;
}

// Repetitions leave the switch and share the last return, so the function has a result for
// whatever kind it is given.
DiroPrescription prescriptionOf(DiroPrescriptionKind kind, std::int64_t value) {
  switch (kind) {
    case DiroPrescriptionKind::duration: return DiroDuration{value};
    case DiroPrescriptionKind::distance: return DiroDistance{value};
    case DiroPrescriptionKind::repetitions: break;
  }
  return DiroRepetitions{value};
}

// What the prescription dialog holds while it is open.
struct PrescriptionForm {
  // The kind follows the measurement box, while the two numbers stay text until the confirm button
  // reads them.
  DiroPrescriptionKind kind = DiroPrescriptionKind::repetitions;
  platform::TextEditingController sets;
  platform::TextEditingController value;
  // Not owned: the label belongs to the dialog's content. It is used by the measurement box's
  // handler, which lives in the same content.
  Gtk::Label* valueLabel = nullptr;
};

// Has no confirming action, because each level button in `choices` closes the dialog with its own
// level. Cancel carries no value, which the caller reads as no choice.
ui::AlertDialog levelDialog(std::unique_ptr<Gtk::Widget> choices) {
  ui::AlertDialog dialog;
  dialog.title = "Create your daily workout plan";
  dialog.message = "Choose your level. A varied bodyweight plan with editable repetitions and time.";
  dialog.content = std::move(choices);
  dialog.actions.push_back({.label = "Cancel", .key = "fitness-level-cancel"});
  dialog.scrollable = true;
  return dialog;
}

// Answers true for the replacement and false for Cancel; closing it in another way gives no value,
// which createDailyWorkout() also takes as a no.
ui::AlertDialog replaceWorkoutDialog() {
  ui::AlertDialog dialog;
  dialog.title = "Replace your current workout?";
  dialog.message = "The new daily plan will replace your current exercise list and its set progress.";
  dialog.actions.push_back({.label = "Cancel", .value = false, .key = "fitness-replace-cancel"});
  dialog.actions.push_back({.label = "Replace Workout", .value = true, .key = "fitness-replace-workout", .filled = true});
  return dialog;
}

// The filled action checks the numbers and closes the dialog with the new item; numbers out of
// range keep it open.
ui::AlertDialog prescriptionDialog(const DiroExercise& exercise, const std::optional<DiroWorkoutItem>& item,
                                   std::shared_ptr<PrescriptionForm> form, std::unique_ptr<Gtk::Widget> content) {
  ui::AlertDialog dialog;
  dialog.title = "Choose " + exercise.name;
  dialog.content = std::move(content);
  dialog.scrollable = true;
  dialog.actions.push_back({.label = "Cancel", .key = "fitness-prescription-cancel"});
  // The completed sets are captured when the dialog is built: an edited item keeps its progress, a
  // new one starts at 0. The form is shared with the measurement box's handler, so the kind read
  // here is the last one picked.
  dialog.actions.push_back(
      {.label = item ? "Save Changes" : "Add to Workout",
       .key = "fitness-prescription-confirm",
       .filled = true,
       .onPressed = [form, id = exercise.id, completed = item ? item->completedSets() : 0](Gtk::Button& button) {
         const std::optional<std::int64_t> sets = wholeNumber(form->sets.text());
         const std::optional<std::int64_t> value = wholeNumber(form->value.text());
         // Sets may be 1 to 99 and the value at least 1, so "0", "100" sets or an empty field
         // leave the dialog as it is. The rules of the exercise itself are checked afterwards, by
         // validate() in editPrescription().
         if (!sets || *sets < 1 || *sets > 99 || !value || *value < 1) return;
         if (ui::Route* route = ui::Route::maybeOf(button)) {
           route->close(DiroWorkoutItem(id, prescriptionOf(form->kind, *value), *sets, completed));
         }
       }});
  return dialog;
}

}  // namespace

// Groups the search result by category and fills two lists side by side: the entries browserRow()
// builds from, and the keys and revisions given to the list. Row and entry must be added together,
// since the index is their sole link.
void DiroFitnessPage::showBrowser() {
  browserEntries_.clear();
  const std::vector<const DiroExercise*> result = DiroExerciseCatalog::search(query_);
  std::vector<std::string> categories;
  // Categories keep the order in which the search first meets them. A result of A1, B1, A2 becomes
  // five rows: A with a count of 2, A1, A2, B with a count of 1, B1.
  for (const DiroExercise* exercise : result) {
    if (std::find(categories.begin(), categories.end(), exercise->category) == categories.end()) {
      categories.push_back(exercise->category);
    }
  }
  std::vector<FitnessRow> rows;
  for (const std::string& category : categories) {
    int count = 0;
    // Adds 1 for each match, as a comparison counts as 0 or 1.
    for (const DiroExercise* exercise : result) count += exercise->category == category;
    // A null exercise marks the category's own row.
    browserEntries_.push_back({category, count, nullptr});
    rows.push_back({"fitness-category-" + category, contentRevision({std::to_string(count)})});
    for (const DiroExercise* exercise : result) {
      if (exercise->category != category) continue;
      browserEntries_.push_back({category, count, exercise});
      // The revision holds nothing but whether the exercise is selected, so moving the selection
      // alters two rows at most: the one left and the one taken.
      rows.push_back({"fitness-exercise-" + exercise->id, contentRevision({std::to_string(selectedExercise_ == exercise->id)})});
    }
  }
  // The header stays as built while only the query changes, so the search field keeps its focus.
  browser_->show(contentRevision({workoutCaption(), std::to_string(creatingWorkout_ || saving_ > 0),
                                  selectedExercise_.value_or("")}),
                 std::move(rows), 0);
}

// Used for the tile and also in the header's revision, so the header is built again when this text
// changes. Four exercises with twelve open sets read "4 exercises · 12 sets remaining".
std::string DiroFitnessPage::workoutCaption() const {
  if (state_.workout().empty()) return "Your exercises and progress";
  return std::to_string(state_.workout().size()) + " exercises · " + std::to_string(state_.remainingWorkoutSets()) +
         " sets remaining";
}

// Builds the two tiles, the plan button, the search field and, when an exercise is selected, the
// card that leads on to its prescription.
std::unique_ptr<Gtk::Widget> DiroFitnessPage::browserHeader() {
  auto header = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);

  auto* tiles = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  tiles->set_homogeneous(true);
  tiles->set_size_request(-1, -1);
  tiles->set_halign(Gtk::ALIGN_FILL);
  tiles->set_margin_bottom(16);
  tiles->set_margin_top(4);
  const auto tile = [this](const std::string& caption, const char* icon, const std::string& key, const std::string& title,
                           std::function<void()> action) -> Gtk::Button& {
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->get_style_context()->add_class("diro-filled");
    ui::setOwnLook(*button, "padding: 0;");
    ui::setKey(*button, key);
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    content->set_margin_start(12);
    content->set_margin_end(12);
    content->set_margin_top(16);
    content->set_margin_bottom(16);
    content->pack_start(parts::buttonIcon(icon, 28), Gtk::PACK_SHRINK);
    auto* heading = Gtk::make_managed<Gtk::Label>();
    // The title is escaped because the label reads it as markup; a bare "&" or "<" would spoil it.
    heading->set_markup("<span size=\"16500\" weight=\"600\">" + Glib::Markup::escape_text(title) + "</span>");
    heading->set_margin_top(8);
    heading->set_justify(Gtk::JUSTIFY_CENTER);
    heading->set_line_wrap(true);
    // Asking for one character of width lets the wrapped text narrow with its tile, so long
    // captions do not force the two equal tiles apart.
    heading->set_width_chars(1);
    content->pack_start(*heading, Gtk::PACK_SHRINK);
    auto* line = Gtk::make_managed<Gtk::Label>(caption);
    line->set_margin_top(6);
    line->set_justify(Gtk::JUSTIFY_CENTER);
    line->set_line_wrap(true);
    line->set_width_chars(1);
    line->set_max_width_chars(18);
    content->pack_start(*line, Gtk::PACK_SHRINK);
    button->add(*content);
    parts::onPress(*button, std::move(action));
    return *button;
  };
  tiles->pack_start(tile(workoutCaption(), "view-list-symbolic", "fitness-my-workout", "My Workout", [this] {
    showWorkout_ = true;
    refresh();
  }), Gtk::PACK_EXPAND_WIDGET);
  tiles->pack_start(tile("Your daily meals and plans", "emblem-favorite-symbolic", "fitness-my-meals", "My Meals", [this] {
    // My Meals lies within the diet side of the page, so both flags are set, and the app bar is
    // built anew before the refresh.
    showDiet_ = true;
    showMyMeals_ = true;
    buildAppBar();
    refresh();
  }), Gtk::PACK_EXPAND_WIDGET);
  header->pack_start(*tiles, Gtk::PACK_SHRINK);

  Gtk::Button& create = parts::filledButton("Create your daily workout plan", "starred-symbolic", "fitness-create-daily-plan");
  create.set_margin_bottom(12);
  parts::onPress(create, [this] { run(createDailyWorkout(), "Creating the daily workout"); });
  // createDailyWorkout() starts with the same test, so a press that slips through does nothing.
  create.set_sensitive(!creatingWorkout_ && saving_ == 0);
  header->pack_start(create, Gtk::PACK_SHRINK);

  auto* search = Gtk::make_managed<ui::TextField>(searchController_, ui::TextFieldOptions{
      .key = "fitness-search",
      .label = "Search exercises or military collections",
      .clearButton = true,
      .textInputAction = ui::TextInputAction::search,
      .onChanged = [this](const std::string& text) {
        // Calls showBrowser() directly: the query affects the rows and nothing else on the page.
        query_ = text;
        showBrowser();
      },
      .unfocusOnTapOutside = true});
  search->entry().set_icon_from_icon_name("system-search-symbolic", Gtk::ENTRY_ICON_PRIMARY);
  header->pack_start(*search, Gtk::PACK_SHRINK);

  // Looked up in the catalogue and not in the search result, so the card stays when the query
  // hides the chosen exercise. An id that the catalogue does not know gives null and no card.
  const DiroExercise* selected = selectedExercise_ ? DiroExerciseCatalog::byId(*selectedExercise_) : nullptr;
  if (selected) {
    const ui::ColorScheme& scheme = ui::Theme::of(*this).colorScheme;
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    auto* check = Gtk::make_managed<Gtk::Image>();
    check->set_from_icon_name("emblem-ok-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
    row->pack_start(*check, Gtk::PACK_SHRINK);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    Gtk::Label& title = parts::text(selected->name + " selected", "diro-title-medium");
    Gtk::Label& subtitle = parts::text("Choose sets and repetitions, time, or distance.");
    for (Gtk::Label* label : {&title, &subtitle}) {
      ui::setOwnLook(*label, "color: " + ui::cssColor(scheme.onSecondaryContainer) + ";");
      texts->pack_start(*label, Gtk::PACK_SHRINK);
    }
    row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    Gtk::Button& choose = parts::filledButton("Choose", nullptr, "fitness-choose-exercise");
    choose.set_valign(Gtk::ALIGN_CENTER);
    const std::string id = selected->id;
    // Carries the id and looks the exercise up again when pressed, so the handler holds no pointer
    // from the time of building. The empty item tells editPrescription() that this is an addition.
    parts::onPress(choose, [this, id] {
      if (const DiroExercise* exercise = DiroExerciseCatalog::byId(id)) run(editPrescription(*exercise, std::nullopt), "Adding an exercise");
    });
    row->pack_start(choose, Gtk::PACK_SHRINK);
    std::unique_ptr<Gtk::Widget> card = parts::card(*this, *row, 12, scheme.secondaryContainer);
    ui::setKey(*card, "fitness-selection-card");
    card->set_margin_top(12);
    header->pack_start(*Gtk::manage(card.release()), Gtk::PACK_SHRINK);
  }
  return header;
}

// Builds the row for an index of the last showBrowser(). at() throws for an index beyond the
// entries instead of reading past them.
std::unique_ptr<Gtk::Widget> DiroFitnessPage::browserRow(int index) {
  const BrowserEntry& entry = browserEntries_.at(static_cast<std::size_t>(index));
  if (!entry.exercise) {
    auto label = std::make_unique<Gtk::Label>(entry.category + " · " + std::to_string(entry.count) + " exercises");
    label->get_style_context()->add_class("diro-title-medium");
    label->set_xalign(0);
    label->set_margin_start(4);
    label->set_margin_end(4);
    label->set_margin_top(18);
    label->set_margin_bottom(6);
    return label;
  }
  const DiroExercise& exercise = *entry.exercise;
  // The selection is optional; while it is empty the comparison is false for each exercise.
  const bool selected = selectedExercise_ == exercise.id;
  auto button = std::make_unique<Gtk::Button>();
  button->get_style_context()->add_class("diro-list-tile");
  button->get_style_context()->add_class("diro-card");
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  content->set_margin_top(6);
  content->set_margin_bottom(6);
  // The chosen exercise's tick; the others' empty ring in the tile's ink (the icon theme's ring
  // is a faint grey by design, all but lost on the card).
  Gtk::Widget* mark = nullptr;
  if (selected) {
    auto* tick = Gtk::make_managed<Gtk::Image>();
    tick->set_from_icon_name("emblem-ok-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
    mark = tick;
  } else {
    auto* ring = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{
        .borderRadius = 10, .borderColor = ui::Theme::of(*this).colorScheme.onSurfaceVariant, .borderWidth = 2});
    ring->set_size_request(20, 20);
    ring->set_margin_start(2);
    ring->set_margin_end(2);
    ring->set_valign(Gtk::ALIGN_CENTER);
    mark = ring;
  }
  content->pack_start(*mark, Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  texts->pack_start(parts::text(exercise.name, "diro-list-tile-title"), Gtk::PACK_SHRINK);
  // Names the first source only, and leaves out the separating dot when there is none.
  const std::string source = exercise.sources.empty() ? std::string() : " · " + exercise.sources.front().title;
  texts->pack_start(parts::text(prescriptionKindsText(exercise) + source, "diro-list-tile-subtitle"), Gtk::PACK_SHRINK);
  content->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  button->add(*content);
  if (selected) {
    // The false keeps the flags already set. The description below says in words what the state
    // otherwise shows by looks alone.
    button->set_state_flags(Gtk::STATE_FLAG_SELECTED, false);
    if (auto accessible = button->get_accessible()) accessible->set_description("Selected");
  }
  const std::string id = exercise.id;
  parts::onPress(*button, [this, id] {
    selectedExercise_ = id;
    // The header with the selection card is at the top, so the list goes there for the card to be
    // seen. A list that is not on screen is left where it is.
    if (browser_->view().get_mapped()) browser_->view().jumpToOffset(0);
    refresh();
  });
  return button;
}

// Asks for a level, asks again if a workout would be lost, then saves the generated plan and
// switches to it. Leaving either dialog without a yes changes nothing.
platform::Task<void> DiroFitnessPage::createDailyWorkout() {
  if (creatingWorkout_ || saving_ > 0) co_return;
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  // Stays set through both dialogs and the save, which keeps the create button off and makes a
  // second call return above. It is cleared on each way out.
  const BusyFlag creating(creatingWorkout_, ticket, [this] { refresh(); });

  const bool dark = ui::Theme::of(*this).colorScheme.brightness == ui::Brightness::dark;
  auto choices = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  for (DiroWorkoutLevel level : kLevels) {
    const DiroWorkoutLevelTraits& traits = DiroWorkoutLevelTraits::of(level);
    const LevelAccent accent = accentOf(level);
    // The accent also tints the button at 12 percent in the dark theme and 7 percent in the light
    // one.
    const ui::Argb colour = dark ? accent.dark : accent.light;
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->get_style_context()->add_class("diro-outlined");
    ui::setKey(*button, levelKey(level));
    ui::setOwnLook(*button, "color: " + ui::cssColor(colour) + "; border-color: " + ui::cssColor(colour) +
                                "; background-color: " + ui::cssColor(ui::withOpacity(colour, dark ? 0.12 : 0.07)) +
                                "; padding: 14px;");
    auto* lines = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    auto* name = Gtk::make_managed<Gtk::Label>();
    name->set_markup("<b>" + Glib::Markup::escape_text(std::string(traits.label)) + "</b>");
    lines->pack_start(*name, Gtk::PACK_SHRINK);
    lines->pack_start(*Gtk::make_managed<Gtk::Label>(workoutLevelSummary(level)), Gtk::PACK_SHRINK);
    lines->pack_start(*Gtk::make_managed<Gtk::Label>(std::to_string(traits.repetitions) + " reps per set"), Gtk::PACK_SHRINK);
    if (const char* note = levelNote(level)) {
      Gtk::Label& small = parts::text(note, "diro-body-small");
      small.set_justify(Gtk::JUSTIFY_CENTER);
      small.set_xalign(0.5);
      small.set_margin_top(8);
      small.set_max_width_chars(40);
      lines->pack_start(small, Gtk::PACK_SHRINK);
    }
    // Runs after the last label is packed, so the optional note gets the level's colour as well.
    for (Gtk::Widget* child : lines->get_children()) {
      if (auto* label = dynamic_cast<Gtk::Label*>(child)) ui::setOwnLook(*label, "color: " + ui::cssColor(colour) + ";");
    }
    button->add(*lines);
    // The button closes the dialog it sits in, with its level as the answer that the co_await
    // below receives. The raw pointer is good for as long as the handler can run, since the button
    // itself holds the handler.
    button->signal_clicked().connect(sound::DiroOsSoundControls::press(*button, [button, level] {
      if (ui::Route* route = ui::Route::maybeOf(*button)) route->close(level);
    }));
    choices->pack_start(*button, Gtk::PACK_SHRINK);
  }
  const ui::RouteResult levelAsked = parts::ask(*this, levelDialog(std::move(choices)), "fitness-level-dialog");
  const std::optional<DiroWorkoutLevel> level = co_await levelAsked.as<DiroWorkoutLevel>();
  // The ticket comes before any further use of the page, which may have gone while the dialog was
  // open.
  if (!level || !ticket.holds()) co_return;

  // With an empty workout there is nothing to lose, so the second question is skipped.
  if (!state_.workout().empty()) {
    const ui::RouteResult replaceAsked = parts::ask(*this, replaceWorkoutDialog(), "fitness-replace-dialog");
    const std::optional<bool> replace = co_await replaceAsked.as<bool>();
    if (!replace.value_or(false) || !ticket.holds()) co_return;
  }

  const DiroWorkoutLevel chosen = *level;
  const std::optional<std::string> failure =
      co_await trySave([&] { return state_.copyWith({.workout = DiroDailyWorkoutPlan::generate(chosen)}); });
  // After a failed save the selection and the view stay, so the user is still in the browser and
  // can try again.
  if (failure) {
    showMessage("Workout plan could not be saved: " + *failure);
    co_return;
  }
  selectedExercise_.reset();
  showWorkout_ = true;
  refresh();
}

// Serves both adding and editing: with an item the form starts from its numbers, without one from
// defaults. The dialog's answer is checked against the exercise and then stored as part of a new
// workout list.
platform::Task<void> DiroFitnessPage::editPrescription(const DiroExercise& exerciseRef, std::optional<DiroWorkoutItem> item) {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  // A copy, because a reference handed to a coroutine may not outlast its first wait, and the
  // exercise is needed after the dialog.
  const DiroExercise exercise = exerciseRef;
  // An exercise without a kind of prescription cannot be filled in, and front() below must not be
  // called on an empty list.
  if (exercise.prescriptionKinds.empty()) co_return;

  auto form = std::make_shared<PrescriptionForm>();
  form->kind = item ? kindOf(item->prescription()) : exercise.prescriptionKinds.front();
  form->sets.setText(item ? std::to_string(item->sets()) : "1");
  // A new item starts with one set of 30 for a duration, or of 10 for repetitions and distance.
  form->value.setText(item ? std::to_string(valueOf(item->prescription()))
                           : form->kind == DiroPrescriptionKind::duration ? "30" : "10");

  auto content = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  content->pack_start(*Gtk::make_managed<ui::TextField>(form->sets, ui::TextFieldOptions{
      .key = "fitness-sets", .label = "Sets", .keyboardType = ui::KeyboardType::number(), .unfocusOnTapOutside = true}),
      Gtk::PACK_SHRINK);
  content->pack_start(parts::text("Measurement", "diro-field-label"), Gtk::PACK_SHRINK);
  auto* measurement = Gtk::make_managed<Gtk::ComboBoxText>();
  ui::setKey(*measurement, "fitness-measurement");
  int active = 0;
  for (std::size_t i = 0; i < exercise.prescriptionKinds.size(); ++i) {
    measurement->append(prescriptionKindChoice(exercise.prescriptionKinds[i]));
    if (exercise.prescriptionKinds[i] == form->kind) active = static_cast<int>(i);
  }
  // Chosen before the handler is connected, so the preselection does not count as a pick by the
  // user.
  measurement->set_active(active);
  content->pack_start(*measurement, Gtk::PACK_SHRINK);
  form->valueLabel = &parts::text(prescriptionValueLabel(form->kind), "diro-field-label");
  ui::setKey(*form->valueLabel, "fitness-value-label");
  content->pack_start(*form->valueLabel, Gtk::PACK_SHRINK);
  content->pack_start(*Gtk::make_managed<ui::TextField>(form->value, ui::TextFieldOptions{
      .key = "fitness-value", .keyboardType = ui::KeyboardType::number(), .unfocusOnTapOutside = true}),
      Gtk::PACK_SHRINK);
  const std::vector<DiroPrescriptionKind> kinds = exercise.prescriptionKinds;
  auto picked = sound::DiroOsSoundControls::selection<int>(*measurement, [form, kinds](std::optional<int> index) {
    // GTK reports -1 when no row is active; the check keeps that from being used as an index.
    if (!index || *index < 0 || *index >= static_cast<int>(kinds.size())) return;
    // Changes what the number means but leaves the number: a typed 30 stays 30 when the kind goes
    // from duration to distance.
    form->kind = kinds[static_cast<std::size_t>(*index)];
    form->valueLabel->set_text(prescriptionValueLabel(form->kind));
  });
  measurement->signal_changed().connect([measurement, picked] { picked(measurement->get_active_row_number()); });

  const ui::RouteResult asked =
      parts::ask(*this, prescriptionDialog(exercise, item, form, std::move(content)), "fitness-prescription-dialog");
  const std::optional<DiroWorkoutItem> result = co_await asked.as<DiroWorkoutItem>();
  if (!result || !ticket.holds()) co_return;
  try {
    // The dialog has checked plain ranges; this applies the exercise's own rules. A refused item
    // is dropped without a message and the workout stays.
    result->validate(exercise);
  } catch (const ArgumentError&) {
    co_return;
  }
  std::vector<DiroWorkoutItem> workout;
  for (const DiroWorkoutItem& existing : state_.workout()) {
    // An exercise appears once in the workout. The old item is left out and the new one put at the
    // end, so editing A in A, B, C gives B, C, A, and adding an exercise already there replaces
    // it.
    if (existing.exerciseId() != exercise.id) workout.push_back(existing);
  }
  workout.push_back(*result);
  if (co_await trySave([&] { return state_.copyWith({.workout = std::move(workout)}); })) co_return;  // it stays as it was
  showWorkout_ = true;
  refresh();
}

}  // namespace diro::wellbeing
