// The workout list of the Fitness page: one card per item with its set bar, queued set
// updates, undo, edit, remove, the instructions and "Finish Workout".

#include <diro/wellbeing/pages/fitness_page.h>

#include <diro/page_services/text_size.h>
#include <diro/platform/errors.h>
#include <diro/ui/dialog.h>
#include <diro/ui/drag_unfocus.h>
#include <diro/ui/keys.h>
#include <diro/ui/theme_host.h>
#include <diro/wellbeing/pages/fitness_texts.h>

#include <gtkmm/image.h>
#include <gtkmm/scrolledwindow.h>

#include <algorithm>

#include "fitness_collection.h"
#include "fitness_parts.h"
#include "workout_card.h"

namespace diro::wellbeing {

namespace {

// The instructions' scrolling content: a drag across it takes the focus away.
class InstructionsScroller : public Gtk::ScrolledWindow {
  // As a member the subscription lasts as long as the scroller. Its initialiser runs after the
  // base class is constructed, so the widget handed over already exists.
  platform::Subscription unfocus_ = ui::unfocusOnDrag(*this);
};

// An exercise the catalogue lacks is shown by its id. Such an item still gets a card, but one
// without instructions and edit.
std::string displayNameOf(const DiroWorkoutItem& item) {
  const DiroExercise* exercise = DiroExerciseCatalog::byId(item.exerciseId());
  return exercise ? exercise->name : item.exerciseId();
}

// The line break goes before each entry but the first: "a" and "b" give "• a\n• b", and an empty
// list gives an empty text.
std::string bulletLines(const std::vector<std::string>& entries) {
  std::string text;
  for (std::size_t i = 0; i < entries.size(); ++i) text += (i ? "\n• " : "• ") + entries[i];
  return text;
}

}  // namespace

void DiroFitnessPage::showWorkout() {
  // The cards follow the state in place; only the header and the footer are built again, and
  // only when what they show changed.
  std::vector<FitnessRow> rows;
  // The row's revision is the look's and not the item's, so a completed set does not ask for a new
  // card. The loop at the end carries such changes into the cards that exist.
  for (const DiroWorkoutItem& item : state_.workout()) rows.push_back({"fitness-workout-" + item.exerciseId(), lookRevision_});
  const bool pending = pendingSetUpdates_ > 0;
  // Each revision has to name everything its part shows, or that part goes stale. `pending` is in
  // both because it decides whether Back and Finish Workout can be pressed.
  workoutList().show(contentRevision({std::to_string(state_.remainingWorkoutSets()), std::to_string(state_.canFinishWorkout()),
                                  std::to_string(state_.workout().empty()), std::to_string(pending)}),
                 std::move(rows),
                 contentRevision({std::to_string(state_.canFinishWorkout()), std::to_string(pending),
                                  std::to_string(state_.workoutHistory().size())}));
  // This runs after show, when the cards of rows built by then are registered. An item without a
  // card is skipped, since workoutRow brings a new card up to date itself.
  for (const DiroWorkoutItem& item : state_.workout()) {
    auto card = workoutCards_->find(item.exerciseId());
    if (card != workoutCards_->end()) card->second->update(item, pending, state_.canFinishWorkout());
  }
}

std::unique_ptr<Gtk::Widget> DiroFitnessPage::workoutHeader() {
  auto header = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  auto* top = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  Gtk::Button& back = parts::iconButton(*this, "go-previous-symbolic", "Back to exercises", "fitness-back-to-exercises", true);
  parts::onPress(back, [this] {
    showWorkout_ = false;
    refresh();
  });
  // The page stays on the workout list until the queued set updates are through. The header is
  // built again when `pending` changes, which is what frees the button.
  back.set_sensitive(pendingSetUpdates_ == 0);
  top->pack_start(back, Gtk::PACK_SHRINK);
  Gtk::Label& title = parts::heading("Workout List", "diro-headline-small");
  title.set_valign(Gtk::ALIGN_CENTER);
  top->pack_start(title, Gtk::PACK_EXPAND_WIDGET);
  header->pack_start(*top, Gtk::PACK_SHRINK);

  const ui::ColorScheme& scheme = ui::Theme::of(*this).colorScheme;
  auto* progress = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  std::unique_ptr<Gtk::Widget> panel;
  if (state_.canFinishWorkout()) {
    auto* check = Gtk::make_managed<Gtk::Image>();
    check->set_from_icon_name("emblem-ok-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
    progress->pack_start(*check, Gtk::PACK_SHRINK);
    progress->pack_start(parts::text("Workout complete"), Gtk::PACK_EXPAND_WIDGET);
    panel = parts::card(*this, *progress, 12, scheme.primaryContainer);
  } else {
    progress->pack_start(parts::text(setsRemainingText(state_.remainingWorkoutSets())), Gtk::PACK_EXPAND_WIDGET);
    panel = parts::card(*this, *progress, 12, 0);
  }
  ui::setKey(*panel, "fitness-workout-progress");
  // Ownership passes from the unique_ptr to the container: release gives the pointer up, and
  // manage lets the header delete the panel with itself.
  header->pack_start(*Gtk::manage(panel.release()), Gtk::PACK_SHRINK);
  if (state_.workout().empty()) {
    Gtk::Label& hint = parts::text("Choose one or more exercises to begin a workout.");
    hint.set_margin_start(24);
    hint.set_margin_end(24);
    hint.set_margin_top(24);
    hint.set_margin_bottom(24);
    ui::setKey(hint, "fitness-workout-empty");
    header->pack_start(hint, Gtk::PACK_SHRINK);
  }
  return header;
}

// Builds the card for one row and registers it under its exercise id, where showWorkout finds it.
// An index past the end throws from at().
std::unique_ptr<Gtk::Widget> DiroFitnessPage::workoutRow(int index) {
  const DiroWorkoutItem& item = state_.workout().at(static_cast<std::size_t>(index));
  // The actions below outlive this call, while `item` refers into a state that later saves
  // replace. They therefore capture a copy of the id and look things up when pressed.
  const std::string id = item.exerciseId();
  const bool known = DiroExerciseCatalog::byId(id) != nullptr;
  WorkoutCardActions actions;
  actions.complete = [this, id] { trackWorkoutSet(id); };
  actions.undo = [this, id] { trackWorkoutSet(id, true); };
  // Without a catalogue entry both actions stay null, and the card turns that into insensitive
  // buttons.
  if (known) {
    actions.instructions = [this, id] {
      if (const DiroExercise* found = DiroExerciseCatalog::byId(id)) showInstructions(*found);
    };
    actions.edit = [this, id] {
      // The item is searched for at the press, so the editor starts from the prescription as it is
      // then. If the item has left the workout, nothing happens.
      auto current = std::find_if(state_.workout().begin(), state_.workout().end(),
                                  [&](const DiroWorkoutItem& entry) { return entry.exerciseId() == id; });
      if (current != state_.workout().end()) run(editPrescription(*DiroExerciseCatalog::byId(id), *current), "Editing an exercise");
    };
  }
  actions.remove = [this, id] { removeItem(id); };
  // The scale stays 1 when no text size controller is found above the page.
  double scale = 1;
  if (page_services::DiroTextSizeController* size = page_services::DiroTextSizeScope::maybeOf(*this)) scale = size->value();
  // Room for one line of 16 px text at 1.3 line height plus 24, never under 52. Scale 1 gives
  // 44.8, cut to 44 and raised to 52; scale 2 gives 65.6, cut to 65.
  const int height = std::max(52, static_cast<int>(1.3 * 16 * scale + 24));
  auto card = std::make_unique<WorkoutCard>(*this, item, displayNameOf(item), std::move(actions), height, frames_);
  WorkoutCard* shown = card.get();
  (*workoutCards_)[id] = shown;
  // The card may go after the page's map has gone, so it holds the map weakly. The comparison with
  // `shown` matters when a card is replaced: if the new one is registered before the old one is
  // destroyed, the old one must not take out the new one's entry.
  card->setGone([cards = std::weak_ptr(workoutCards_), id, shown] {
    std::shared_ptr<std::map<std::string, WorkoutCard*>> known = cards.lock();
    if (!known) return;
    auto found = known->find(id);
    if (found != known->end() && found->second == shown) known->erase(found);
  });
  // The constructor could only assume that nothing was pending and the workout was not complete;
  // here the card gets the real flags.
  card->update(item, pendingSetUpdates_ > 0, state_.canFinishWorkout());
  return card;
}

std::unique_ptr<Gtk::Widget> DiroFitnessPage::workoutFooter() {
  auto footer = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  if (state_.canFinishWorkout()) {
    footer->pack_start(parts::bold("Workout complete"), Gtk::PACK_SHRINK);
    Gtk::Button& finish = parts::filledButton("Finish Workout", "document-save-symbolic", "fitness-finish-workout");
    parts::onPress(finish, [this] { finishWorkout(); });
    finish.set_sensitive(pendingSetUpdates_ == 0);
    footer->pack_start(finish, Gtk::PACK_SHRINK);
  }
  if (!state_.workoutHistory().empty()) {
    Gtk::Label& saved = parts::bold(std::to_string(state_.workoutHistory().size()) + " completed workouts saved");
    ui::setKey(saved, "fitness-workouts-saved");
    footer->pack_start(saved, Gtk::PACK_SHRINK);
  }
  return footer;
}

// Counts the update, shows the page as pending, and queues the step. The count goes down again
// when that step ends, saved or not: two quick taps bring it to 2, then 1, then 0, and only at 0
// do edit, remove and Finish Workout come back.
void DiroFitnessPage::trackWorkoutSet(const std::string& exerciseId, bool undo) {
  ++pendingSetUpdates_;
  refresh();
  // The step's place in the chain is taken now, so taps apply in the order they came.
  platform::Task<void> step = setQueue_.run([this, exerciseId, undo] { return runSetStep(exerciseId, undo); });
  // The coroutine lambda captures nothing on purpose. Its parameters are copied into the
  // coroutine's frame, whereas captures would live in the temporary closure, which is gone once
  // this statement ends.
  run([](DiroFitnessPage* page, platform::Task<void> queued, platform::LifetimeTicket ticket) -> platform::Task<void> {
    co_await std::move(queued);
    // The page may have been destroyed while the step was waiting, so `page` must not be touched
    // before the ticket is checked.
    if (!ticket.holds()) co_return;
    --page->pendingSetUpdates_;
    page->refresh();
  }(this, std::move(step), lifetime_.ticket()), "Recording a set");
}

// The id is taken by value, because a coroutine goes on after its caller has returned and a
// reference could dangle by then.
platform::Task<void> DiroFitnessPage::runSetStep(std::string exerciseId, bool undo) {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  if (!ticket.holds()) co_return;
  const std::optional<std::string> failure =
      co_await trySave([&] { return undo ? state_.undoSet(exerciseId) : state_.completeSet(exerciseId); });
  // A failed save ends as a message and not as an exception here, so the waiting coroutine still
  // lowers the pending count.
  if (failure) showMessage("Set progress could not be saved: " + *failure);
}

// Saves a copy of the state whose workout leaves out the entries with this id; the other items
// keep their order and their completed sets.
void DiroFitnessPage::removeItem(const std::string& exerciseId) {
  std::vector<DiroWorkoutItem> workout;
  for (const DiroWorkoutItem& item : state_.workout()) {
    if (item.exerciseId() != exerciseId) workout.push_back(item);
  }
  saveQuietly(state_.copyWith({.workout = std::move(workout)}), "Removing an exercise");
}

void DiroFitnessPage::finishWorkout() {
  // The state is asked again at the press, since the button was built for an earlier look at it.
  if (!state_.canFinishWorkout()) return;
  // The clock's time is cut to whole microseconds before it becomes a timestamp.
  const DiroFitnessState next = state_.finishWorkout(DiroTimestamp::localAt(
      std::chrono::time_point_cast<std::chrono::microseconds>(clock_.now())));
  saveQuietly(next, "Finishing the workout");
}

void DiroFitnessPage::showInstructions(const DiroExercise& exercise) {
  std::string steps;
  for (std::size_t i = 0; i < exercise.instructions.steps.size(); ++i) {
    // Steps are numbered from 1 with a blank line between them, as in "1. Stand\n\n2. Bend".
    steps += (i ? "\n\n" : "") + std::to_string(i + 1) + ". " + exercise.instructions.steps[i];
  }
  std::string sources;
  for (std::size_t i = 0; i < exercise.sources.size(); ++i) {
    sources += (i ? "\n" : "") + exercise.sources[i].title + "\n" + exercise.sources[i].url;
  }
  // The sections appear in this order, and the loop below gives each its heading even when its
  // text is empty.
  const std::pair<const char*, std::string> sections[] = {
      {"How to do it", steps},
      {"Breathing", exercise.instructions.breathing},
      {"Tempo", exercise.instructions.tempo},
      {"Alignment and form", exercise.instructions.alignment},
      {"Common mistakes", bulletLines(exercise.instructions.commonMistakes)},
      {"Safety", bulletLines(exercise.instructions.safetyCautions)},
      {"Easier / harder variations", bulletLines(exercise.instructions.variations)},
      {"Rep / time guidance", exercise.instructions.repGuidance},
      {"Sources", sources},
  };
  auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  // The column asks for 520 px, or less on a narrow page: a page 360 px wide gives 312.
  column->set_size_request(std::min(520, get_allocated_width() - 48), -1);
  for (const auto& [title, text] : sections) {
    Gtk::Label& heading = parts::bold(title);
    heading.set_margin_top(12);
    column->pack_start(heading, Gtk::PACK_SHRINK);
    Gtk::Label& body = parts::text(text);
    body.set_margin_top(3);
    body.set_selectable(false);
    column->pack_start(body, Gtk::PACK_SHRINK);
  }
  auto scroller = std::make_unique<InstructionsScroller>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->set_propagate_natural_height(true);
  // The dialog grows with its text up to this height and scrolls beyond it. A page 720 px high
  // allows 460; one of 400 would leave 140, so the floor of 200 applies.
  scroller->set_max_content_height(std::max(200, get_allocated_height() - 260));
  scroller->add(*Gtk::manage(column.release()));
  ui::setKey(*scroller, "fitness-instructions");
  (void)ui::showAlertDialog(*this, ui::AlertDialog{
      .title = exercise.name,
      .content = std::move(scroller),
      .actions = {{.label = "Close", .key = "fitness-instructions-close", .filled = true}}},
      {.key = "fitness-instructions-dialog"});
}

}  // namespace diro::wellbeing
