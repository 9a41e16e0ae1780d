#pragma once

// DiroFitnessPage: the Fitness screen. Two segments, Exercises (the exercise browser and the
// workout list) and Diet (the current ingredients and My Meals), over one fitness state that
// the page loads from the user's state file and writes back whole after every change. The page
// shows a change only once it is on disk.
//
// Until the state file and the food catalogue have both loaded, the page refuses every save:
// after a failed load it shows the empty state, and saving that would replace the file it
// could not read. A refused change fails as a failed save does, with the load's failure.
//
//   navigator.push(std::make_shared<ui::PageRoute>(std::make_unique<DiroFitnessPage>()));

#include <diro/ui/rebuild_soon.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/serial_queue.h>
#include <diro/platform/text_editing.h>
#include <diro/platform/timer.h>
#include <diro/wellbeing/exercise_catalog.h>
#include <diro/wellbeing/fitness_state.h>
#include <diro/wellbeing/fitness_store.h>
#include <diro/wellbeing/food_catalog.h>
#include <diro/wellbeing/meal_generator.h>
#include <diro/ui/frame_source.h>
#include <diro/ui/scheduling.h>

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/radiobutton.h>
#include <gtkmm/stack.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::dashboard {
class DiroDashResponsiveChrome;
}

namespace diro::wellbeing {

class FitnessCollection;
class WorkoutCard;
struct PlanItem;

class DiroFitnessPage : public Gtk::Box {
 public:
  // The clock gives today's date and the time a finished workout is stamped with; the set
  // bars and counts move on `frames`; the store of the state file runs with `store`.
  explicit DiroFitnessPage(platform::Clock& clock = platform::systemClock(),
                           ui::FrameSource& frames = ui::frameClockSource(), DiroFitnessStoreDependencies store = {});
  ~DiroFitnessPage() override;

  // Whether the tablet layout is in force (a presentation above and 760 pixels or more).
  bool tabletLayout() const { return tablet_; }
  // Whether a write or a set update is under way, or the page is about to be built again.
  bool workInFlight() const { return saving_ > 0 || pendingSetUpdates_ > 0 || refreshPending_; }

 private:
  // Start, load and the one save path.
  void start();
  platform::Task<void> load();
  platform::Task<void> save(DiroFitnessState state);
  // Makes the change (which may fail) and saves it: the failure's text, or nothing once it is
  // on disk. Ends quietly when the page has gone.
  platform::Task<std::optional<std::string>> trySave(std::function<DiroFitnessState()> change);
  void restoreMeal();
  void showMessage(const std::string& message);

  // Days and slots.
  std::chrono::year_month_day today() const;
  std::chrono::year_month_day mealDay() const;
  std::string dayKey() const;
  std::string mealDayKey() const;
  DiroDailyMealSlot currentSlot() const;

  // Layout. refresh() rebuilds what the state shows once the current event has been handled,
  // so a control is never destroyed inside its own handler.
  void refresh();
  void rebuild();
  void buildAppBar();
  void buildSwitchArea();
  void selectSegment(bool diet);
  void followTablet();
  bool inputBlocked() const;

  // The exercise browser, the daily plan and the prescription editor.
  void showBrowser();
  std::unique_ptr<Gtk::Widget> browserHeader();
  std::string workoutCaption() const;
  std::unique_ptr<Gtk::Widget> browserRow(int index);
  platform::Task<void> createDailyWorkout();
  platform::Task<void> editPrescription(const DiroExercise& exercise, std::optional<DiroWorkoutItem> item);
  void showAbout();

  // The workout list and set tracking.
  void showWorkout();
  std::unique_ptr<Gtk::Widget> workoutHeader();
  std::unique_ptr<Gtk::Widget> workoutRow(int index);
  std::unique_ptr<Gtk::Widget> workoutFooter();
  void trackWorkoutSet(const std::string& exerciseId, bool undo = false);
  platform::Task<void> runSetStep(std::string exerciseId, bool undo);
  void removeItem(const std::string& exerciseId);
  void finishWorkout();
  void showInstructions(const DiroExercise& exercise);

  // The diet view.
  void showDiet();
  std::unique_ptr<Gtk::Widget> dietHeader();
  std::unique_ptr<Gtk::Widget> suggestionCard();
  platform::Task<void> generateMeal();
  void toggleMealLock(const std::string& role);
  platform::Task<void> lockMeal();
  void toggleAllergen(const std::string& allergen, bool excluded);

  // Meal days and the meal plan.
  void showMyMeals();
  std::unique_ptr<Gtk::Widget> myMealsHeader();
  std::unique_ptr<Gtk::Widget> mealDayControls();
  void setMealDate(std::chrono::year_month_day date);
  platform::Task<void> selectMealDate();
  std::vector<PlanItem> mealPlanItems() const;
  std::unique_ptr<Gtk::Widget> planRow(const std::vector<PlanItem>& items, int index);

  // A row's revision from what it shows and the look: equal contents keep the row as built.
  std::uint64_t contentRevision(std::initializer_list<std::string> parts) const;

  // Runs an asynchronous step of the page under its lifetime.
  void run(platform::Task<void> step, const char* label);
  // Saves a change whose failure shows nothing: the state shown stays as it was.
  void saveQuietly(DiroFitnessState state, const char* label);

  platform::Clock& clock_;
  ui::FrameSource& frames_;
  DiroFitnessStoreDependencies storeDependencies_;
  std::shared_ptr<DiroFitnessStore> repository_;

  // What the page shows.
  DiroFitnessState state_;
  bool loading_ = true;
  // Empty once the state and the catalogue have loaded; until then the reason saves are refused.
  std::optional<std::string> saveRefusal_ = std::string("Fitness is still loading.");
  bool showDiet_ = false;
  bool showWorkout_ = false;
  bool showMyMeals_ = false;
  std::string query_;
  platform::TextEditingController searchController_;
  std::optional<std::string> selectedExercise_;
  std::optional<DiroFoodCatalog> foods_;
  DiroMealType mealType_ = DiroMealType::breakfast;
  std::int64_t generation_ = 0;
  std::optional<DiroMealSuggestion> suggestion_;
  int snackNumber_ = 1;
  std::optional<std::chrono::year_month_day> mealDate_;
  bool savingMeal_ = false;
  bool creatingWorkout_ = false;
  int saving_ = 0;
  platform::SerialQueue setQueue_;
  int pendingSetUpdates_ = 0;
  bool foodNeedsOpen_ = false;

  // The workout cards that are built, by exercise id; each follows the state in place. Shared
  // with the cards, which may go after the page.
  std::shared_ptr<std::map<std::string, WorkoutCard*>> workoutCards_ = std::make_shared<std::map<std::string, WorkoutCard*>>();
  // One row of the browser: a category header (no exercise) or an exercise.
  struct BrowserEntry {
    std::string category;
    int count = 0;
    const DiroExercise* exercise = nullptr;
  };
  std::vector<BrowserEntry> browserEntries_;
  std::vector<PlanItem> dietPlan_;
  std::vector<PlanItem> myMealsPlan_;

  // The page's widgets. The views' lists are members of the page, moved between the phone and
  // tablet forms with the body.
  // Grows when the look above the page changes (presentation, layout): every row is built anew.
  std::uint64_t lookRevision_ = 0;
  bool started_ = false;
  ui::ScheduledStep pendingRefresh_;
  bool refreshPending_ = false;
  bool tablet_ = false;
  Gtk::Widget* appBar_ = nullptr;
  Gtk::Box* body_ = nullptr;
  Gtk::Label* loadingText_ = nullptr;
  Gtk::Box* column_ = nullptr;
  Gtk::Box* switchArea_ = nullptr;
  Gtk::Box segmentSwitch_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::RadioButton exercisesSegment_;
  Gtk::RadioButton dietSegment_;
  bool syncingSegments_ = false;
  Gtk::Stack views_;
  std::unique_ptr<dashboard::DiroDashResponsiveChrome> chrome_;
  // The browser is made with the page; the other lists when first shown, since a list's
  // scrolled window is a good part of a page's making and most openings show one list.
  FitnessCollection& workoutList();
  FitnessCollection& dietList();
  FitnessCollection& myMealsList();
  void addView(FitnessCollection& list, const char* name);
  std::unique_ptr<FitnessCollection> browser_;
  std::unique_ptr<FitnessCollection> workout_;
  std::unique_ptr<FitnessCollection> diet_;
  std::unique_ptr<FitnessCollection> myMeals_;
  platform::Subscription anchoring_;
  platform::Subscription presentationChanges_;
  ui::RebuildSoon pendingTablet_{[this] { followTablet(); }, Glib::PRIORITY_DEFAULT_IDLE};
  platform::Lifetime lifetime_;
};

}  // namespace diro::wellbeing
