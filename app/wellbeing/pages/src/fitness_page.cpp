/*
 * Runs the Fitness page: it loads the stored state and the food catalogue once the page is
 * anchored in a window, then shows one of four row collections in a stack. Code that changes what
 * is on screen sets members and calls refresh(), which gathers requests into one rebuild() in a
 * microtask. rebuild() chooses the view from showDiet_, showMyMeals_ and showWorkout_. A save
 * writes the new state first and takes it into state_ only when the write succeeded. Waiting tasks
 * hold a ticket of lifetime_ and check it before they touch the page again.
 */
#include <diro/wellbeing/pages/fitness_page.h>

#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_backdrop.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/platform/asset_bundle.h>
#include <diro/platform/errors.h>
#include <diro/platform/when_both.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/dialog.h>
#include <diro/ui/keys.h>
#include <diro/ui/overlay_host.h>
#include <diro/ui/styled_text.h>
#include <diro/ui/theme_host.h>
#include <diro/ui/tinted_icon.h>
#include <diro/ui/widget_tree.h>
#include <diro/wellbeing/pages/fitness_texts.h>

#include <gtkmm/image.h>

#include "fitness_collection.h"
#include "fitness_parts.h"
#include "meal_plan_items.h"

namespace diro::wellbeing {

namespace {

constexpr const char* kExercisesIcon = "applications-games-symbolic";
constexpr const char* kDietIcon = "emblem-favorite-symbolic";
// An exercise's tile in the browser (two lines on a card) at the default text size; most of
// the browser's rows are those.
constexpr int kExerciseTileHeight = 94;

// A task's value or its failure, so that two reads started together still report their
// failures in the order the page takes them.
template <class T>
struct Outcome {
  std::optional<T> value;
  std::exception_ptr failure;
};

// Catches everything, so awaiting the result does not throw the task's own failure. Afterwards
// exactly one of value and failure is set, and the caller must look at failure before it reads
// value.
template <class T>
platform::Task<Outcome<T>> outcomeOf(platform::Task<T> task) {
  Outcome<T> outcome;
  try {
    outcome.value.emplace(co_await std::move(task));
  } catch (...) {
    outcome.failure = std::current_exception();
  }
  co_return outcome;
}

}  // namespace

DiroFitnessPage::DiroFitnessPage(platform::Clock& clock, ui::FrameSource& frames, DiroFitnessStoreDependencies store)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), clock_(clock), frames_(frames), storeDependencies_(std::move(store)) {
  ui::setKey(*this, "fitness-page");

  segmentSwitch_.get_style_context()->add_class("diro-segmented");
  segmentSwitch_.get_style_context()->add_class("linked");
  segmentSwitch_.set_homogeneous(true);
  // In one group, a press turns one button on and the other off, so both emit toggled. The handler
  // below ignores the button that went off and thus calls selectSegment() once.
  dietSegment_.join_group(exercisesSegment_);
  struct Segment {
    Gtk::RadioButton* button;
    const char* label;
    const char* icon;
    const char* key;
    bool diet;
  };
  for (const Segment& segment : {Segment{&exercisesSegment_, "Exercises", kExercisesIcon, "fitness-segment-exercises", false},
                                 Segment{&dietSegment_, "Diet", kDietIcon, "fitness-segment-diet", true}}) {
    segment.button->set_mode(false);
    segment.button->set_label(segment.label);
    segment.button->set_image(parts::buttonIcon(segment.icon));
    segment.button->set_always_show_image(true);
    segment.button->set_size_request(-1, 40);
    ui::setKey(*segment.button, segment.key);
    segmentSwitch_.pack_start(*segment.button, Gtk::PACK_EXPAND_WIDGET);
    // The handler outlives the loop and its temporary list, so it captures copies of these two
    // values, not the segment reference.
    const bool diet = segment.diet;
    Gtk::RadioButton* button = segment.button;
    button->signal_toggled().connect([this, button, diet] {
      if (syncingSegments_ || !button->get_active()) return;
      selectSegment(diet);
    });
  }

  // The browser is built up front; the other three lists are built when first asked for. It has no
  // footer, so its last row is an empty box.
  browser_ = std::make_unique<FitnessCollection>(
      "fitness-browser", [this] { return browserHeader(); }, [this](int i) { return browserRow(i); }, nullptr,
      ui::ListPadding{12, 0, 12, 24}, kExerciseTileHeight);
  views_.add(browser_->view(), "browser");
  views_.set_vexpand(true);

  auto body = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  body_ = body.get();
  loadingText_ = Gtk::make_managed<Gtk::Label>("Loading Fitness…");
  ui::setKey(*loadingText_, "fitness-loading");
  body_->pack_start(*loadingText_, Gtk::PACK_EXPAND_WIDGET);
  column_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  switchArea_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  column_->pack_start(*switchArea_, Gtk::PACK_SHRINK);
  column_->pack_start(views_, Gtk::PACK_EXPAND_WIDGET);
  // Keeps the show_all() calls on the body and the chrome from showing the column while the page
  // loads. Its children are shown on their own below, so that rebuild() only has to switch the
  // column itself to visible.
  column_->set_no_show_all(true);
  body_->pack_start(*column_, Gtk::PACK_EXPAND_WIDGET);
  body_->show_all();
  column_->show_all_children();

  chrome_ = std::make_unique<dashboard::DiroDashResponsiveChrome>(
      false, std::move(body), [](Gtk::Container& slot) -> Gtk::Widget* {
        auto* backdrop = Gtk::make_managed<dashboard::DiroDashBackdrop>();
        slot.set_margin_start(12);
        slot.set_margin_end(12);
        backdrop->add(slot);
        backdrop->show_all();
        return backdrop;
      });
  pack_end(*chrome_, Gtk::PACK_EXPAND_WIDGET);
  chrome_->show_all();

  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    dashboard::DiroDashPresentation* presentation = dashboard::DiroDashPresentation::maybeOf(*this);
    // A new anchoring replaces the old subscription, with an empty one when there is no
    // presentation. The raised lookRevision_ changes the result of contentRevision() even for
    // unchanged content.
    presentationChanges_ = presentation ? presentation->listen([this] {
      ++lookRevision_;
      followTablet();
      buildAppBar();
      refresh();
    }) : platform::Subscription();
    // The callback may run again when the page is anchored anew; started_ keeps the store and the
    // load to the first time.
    if (!started_) start();
    followTablet();
  });
  signal_size_allocate().connect([this](Gtk::Allocation&) {
    pendingTablet_.ask();
  });
}

DiroFitnessPage::~DiroFitnessPage() {
  // The order matters: the lifetime ends and the pending callbacks, which use this page, are
  // cancelled before any widget is taken apart.
  lifetime_.end();
  pendingRefresh_.cancel();
  pendingTablet_.cancel();
  // The lists and the switch are the page's own: take them out of the body before it goes.
  for (FitnessCollection* collection : {browser_.get(), workout_.get(), diet_.get(), myMeals_.get()}) {
    if (collection) views_.remove(collection->view());
  }
  // The parent is asked for because it varies: the switch area itself on a phone, the box inside
  // the card on a tablet, or none before the first full rebuild.
  if (Gtk::Container* parent = segmentSwitch_.get_parent()) parent->remove(segmentSwitch_);
  column_->remove(views_);
}

FitnessCollection& DiroFitnessPage::workoutList() {
  if (!workout_) {
    // Made on the first call and kept, so later calls return the same list. It is the only one of
    // the four with a footer.
    workout_ = std::make_unique<FitnessCollection>(
        "fitness-workout-list", [this] { return workoutHeader(); }, [this](int i) { return workoutRow(i); },
        [this] { return workoutFooter(); }, ui::ListPadding{16, 16, 16, 16});
    addView(*workout_, "workout");
  }
  return *workout_;
}

FitnessCollection& DiroFitnessPage::dietList() {
  if (!diet_) {
    // This list and the one for my meals share planRow(), each with its own plan.
    diet_ = std::make_unique<FitnessCollection>(
        "fitness-diet", [this] { return dietHeader(); }, [this](int i) { return planRow(dietPlan_, i); }, nullptr,
        ui::ListPadding{16, 16, 16, 16});
    addView(*diet_, "diet");
  }
  return *diet_;
}

FitnessCollection& DiroFitnessPage::myMealsList() {
  if (!myMeals_) {
    myMeals_ = std::make_unique<FitnessCollection>(
        "fitness-my-meals-list", [this] { return myMealsHeader(); }, [this](int i) { return planRow(myMealsPlan_, i); },
        nullptr, ui::ListPadding{16, 16, 16, 16});
    addView(*myMeals_, "my-meals");
  }
  return *myMeals_;
}

void DiroFitnessPage::addView(FitnessCollection& list, const char* name) {
  // A Gtk::Stack can only switch to a child that is visible, so the list is shown before it is
  // added.
  list.view().show_all();
  views_.add(list.view(), name);
}

// Start: the state file under HOME (or the working directory), then the load.
void DiroFitnessPage::start() {
  if (repository_) throw StateError("The Fitness store is already set.");
  started_ = true;
  repository_ = std::make_shared<DiroFitnessStore>(DiroFitnessStoreSetup{.dependencies = storeDependencies_});
  buildAppBar();
  // Called directly and not through refresh(), so the loading text and the column have the right
  // visibility before the load starts.
  rebuild();
  run(load(), "Loading Fitness");
}

void DiroFitnessPage::run(platform::Task<void> step, const char* label) { lifetime_.spawn(std::move(step), label); }

// Equal parts under the same look give the same revision, so a row is left alone; a changed part
// or look gives a new one. The separator keeps the borders between parts: with look 3, {"ab", "c"}
// and {"a", "bc"} would otherwise both join to "3abc".
std::uint64_t DiroFitnessPage::contentRevision(std::initializer_list<std::string> parts) const {
  std::string joined = std::to_string(lookRevision_);
  for (const std::string& part : parts) joined += '\x1f' + part;
  return std::hash<std::string>{}(joined);
}

void DiroFitnessPage::saveQuietly(DiroFitnessState state, const char* label) {
  // The page and the state are passed as arguments, not captured: a coroutine keeps its parameters
  // in its frame, while a lambda's captures die with the lambda object at the end of this
  // statement. The inner lambda may refer to next because the frame lives across the wait.
  run([](DiroFitnessPage* page, DiroFitnessState next) -> platform::Task<void> {
    (void)co_await page->trySave([&] { return next; });  // a failure changes nothing on screen
  }(this, std::move(state)), label);
}

platform::Task<void> DiroFitnessPage::load() {
  // Results gather in local variables first. Members change only after the check below, so a page
  // that has ended in the meantime is not touched.
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  std::optional<std::string> failure;
  std::optional<DiroFitnessState> loaded;
  std::optional<DiroFoodCatalog> catalog;
  try {
    std::shared_ptr<DiroFitnessStore> store = repository_;
    // The state and the catalogue are read at once: each read is a worker's, and the second,
    // started only once the first was back, waited meanwhile for the main loop, which is busy
    // building and laying out the page while they are read.
    platform::Task<std::pair<Outcome<DiroFitnessState>, Outcome<std::string>>> reads = platform::whenBoth(
        outcomeOf(store->load()), outcomeOf(platform::AssetBundle::read(DiroFoodCatalog::kAssetName)));
    std::pair<Outcome<DiroFitnessState>, Outcome<std::string>> read = co_await std::move(reads);
    // The state's failure goes first: if both reads fail, the message is the one about the state.
    // A catalogue that cannot be read or parsed also fails the whole load, and the state read with
    // it is not applied.
    if (read.first.failure) std::rethrow_exception(read.first.failure);
    if (read.second.failure) std::rethrow_exception(read.second.failure);
    loaded = std::move(read.first.value);
    catalog = DiroFoodCatalog::fromJsonString(*read.second.value);
  } catch (const platform::GuardLost&) {
    // Passed on as it is, so that the end of the page is not reported as a failed load.
    throw;
  } catch (const std::exception& error) {
    failure = error.what();
  }
  ticket.check();
  loading_ = false;
  if (failure) {
    // Nothing was applied: the empty state stays, and so does the refusal to save over the file.
    saveRefusal_ = *failure;
    showMessage(*failure);
    refresh();
    co_return;
  }
  state_ = std::move(*loaded);
  // A stored workout opens straight away; with an empty one the browser comes first.
  showWorkout_ = !state_.workout().empty();
  foods_ = std::move(catalog);
  saveRefusal_.reset();
  try {
    // Has its own try because the state is already applied: a stored meal that cannot be restored
    // costs only a message, and saving stays allowed.
    restoreMeal();
  } catch (const std::exception& error) {
    showMessage(error.what());
  }
  refresh();
}

void DiroFitnessPage::restoreMeal() {
  const std::optional<DiroStoredMeal>& active = state_.activeMeal();
  // Without an active meal or a catalogue there is nothing to restore, and the members keep their
  // values.
  if (!active || !foods_) return;
  std::optional<DiroMealType> type;
  for (DiroMealType candidate : {DiroMealType::breakfast, DiroMealType::lunch, DiroMealType::dinner, DiroMealType::snack}) {
    // The stored text must equal one of the names mealTypeName() gives; anything else leaves type
    // empty and throws below.
    if (active->type == mealTypeName(candidate)) type = candidate;
  }
  if (!type) throw FormatError("The stored meal has an unknown meal type \"" + active->type + "\".");
  mealType_ = *type;
  // The next suggestion continues after the stored one: for a stored index of 2, generation_
  // becomes 3, while the restored suggestion keeps 2.
  generation_ = active->generationIndex + 1;
  std::map<std::string, const DiroFood*> byId;
  for (const DiroFood& food : foods_->foods()) byId[food.id] = &food;
  std::vector<DiroMealComponent> components;
  for (const auto& [role, foodId] : active->foodIdsByRole) {
    auto found = byId.find(foodId);
    // One food that the catalogue does not have drops the whole suggestion, so a meal is never
    // shown with a part missing. The meal type and generation_ set above stay.
    if (found == byId.end()) return;
    components.push_back({role, *found->second});
  }
  suggestion_ = DiroMealSuggestion{active->id, mealType_, std::move(components), active->generationIndex};
}

platform::Task<void> DiroFitnessPage::save(DiroFitnessState state) {
  // Throws before saving_ is raised, so the count stays balanced. Through trySave() the caller
  // gets the load's message as the reason.
  if (saveRefusal_) throw StateError(*saveRefusal_);
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  // The store is held here, so a write handed to it completes even when the page closes.
  std::shared_ptr<DiroFitnessStore> store = repository_;
  // A count, not a flag, since saves can overlap: with two running, the first to finish leaves 1
  // and the diet stays blocked until the second is done.
  ++saving_;
  refresh();
  std::exception_ptr failure;
  try {
    co_await store->save(state);
  } catch (...) {
    // Held back and thrown again at the end, so that the count goes down and the page is refreshed
    // after a failure too.
    failure = std::current_exception();
  }
  ticket.check();
  --saving_;
  // On failure state_ keeps the old content, so the screen goes on showing what was last taken
  // over.
  if (!failure) state_ = std::move(state);
  refresh();
  if (failure) std::rethrow_exception(failure);
}

// Returns the failure's text, or nothing when the save succeeded. change() runs inside the try, so
// an exception thrown while making the new state is reported the same way as a failed write.
platform::Task<std::optional<std::string>> DiroFitnessPage::trySave(std::function<DiroFitnessState()> change) {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  std::optional<std::string> failure;
  try {
    DiroFitnessState changed = change();
    co_await save(std::move(changed));
  } catch (const platform::GuardLost&) {
    throw;
  } catch (const std::exception& error) {
    failure = error.what();
  }
  ticket.check();
  co_return failure;
}

void DiroFitnessPage::showMessage(const std::string& message) {
  // Without an overlay host above the page the message is dropped silently.
  if (ui::OverlayHost* host = ui::OverlayHost::maybeOf(*this)) host->showSnackBar({.message = message, .key = "fitness-message"});
}

// The clock is read on each call, so a page left open past midnight moves to the new day. A date
// chosen in mealDate_ stays until it is changed.
std::chrono::year_month_day DiroFitnessPage::today() const { return localDayOf(clock_.now()); }
std::chrono::year_month_day DiroFitnessPage::mealDay() const { return mealDate_ ? *mealDate_ : today(); }
std::string DiroFitnessPage::dayKey() const { return fitnessDateKey(today()); }
std::string DiroFitnessPage::mealDayKey() const { return fitnessDateKey(mealDay()); }
DiroDailyMealSlot DiroFitnessPage::currentSlot() const { return dailySlotFor(mealType_, snackNumber_); }

bool DiroFitnessPage::inputBlocked() const {
  // Creating a workout blocks both segments, but a running save blocks only the diet: with saving_
  // at 1 the exercises stay usable.
  return creatingWorkout_ || (showDiet_ && (savingMeal_ || saving_ > 0));
}

void DiroFitnessPage::refresh() {
  // Several calls before the microtask runs lead to one rebuild.
  if (refreshPending_) return;
  refreshPending_ = true;
  pendingRefresh_ = ui::scheduleMicrotask([this] {
    // Cleared before rebuild(), so a refresh() called during the rebuild schedules another one and
    // is not lost.
    refreshPending_ = false;
    rebuild();
  });
}

void DiroFitnessPage::rebuild() {
  loadingText_->set_visible(loading_);
  column_->set_visible(!loading_);
  if (loading_) return;
  buildSwitchArea();
  // The column also holds the segment switch, so blocked input stops a change of segment as well.
  column_->set_sensitive(!inputBlocked());
  // showDiet_ is asked first, so showWorkout_ counts only among the exercises. In each branch the
  // show call precedes the switch of view, because all lists but the browser join the stack only
  // once they are asked for.
  if (showDiet_ && showMyMeals_) {
    showMyMeals();
    views_.set_visible_child("my-meals");
  } else if (showDiet_) {
    showDiet();
    views_.set_visible_child("diet");
  } else if (showWorkout_) {
    showWorkout();
    views_.set_visible_child("workout");
  } else {
    showBrowser();
    views_.set_visible_child("browser");
  }
}

void DiroFitnessPage::buildAppBar() {
  if (appBar_) {
    // The old bar goes at the next turn: a press on one of its controls can be what rebuilds it.
    ui::destroyLater(std::unique_ptr<Gtk::Widget>(appBar_));
    appBar_ = nullptr;
  }
  auto* title = Gtk::make_managed<Gtk::Label>("Fitness");
  title->get_style_context()->add_class("diro-app-bar-title");
  dashboard::DiroAppBar::Options options{.title = title};
  // The bar depends on the segment, as the diet has no About button, and rebuild() does not touch
  // it. Code that changes showDiet_ must therefore call this method too.
  if (!showDiet_) {
    Gtk::Button& about = parts::iconButton(*this, "dialog-information-symbolic", "About Fitness", "fitness-about", true);
    parts::onPress(about, [this] { showAbout(); });
    options.actions.push_back(&about);
  }
  auto* bar = Gtk::make_managed<dashboard::DiroAppBar>(std::move(options));
  pack_start(*bar, Gtk::PACK_SHRINK);
  // pack_start() alone would put the bar behind the children already in the box.
  reorder_child(*bar, 0);
  bar->show_all();
  appBar_ = bar;
}

void DiroFitnessPage::showAbout() {
  (void)ui::showAlertDialog(*this, ui::AlertDialog{
      .title = "Orvonix Fitness",
      .message = "Build a focused workout or current meal. Suggestions are educational and are not medical advice.",
      .scrollable = true}, {.key = "fitness-about-dialog"});
}

void DiroFitnessPage::selectSegment(bool diet) {
  // Choosing the current segment again leaves an open workout or the my meals view as it is. A
  // real change clears both flags, so the new segment starts at the browser or at the main diet
  // view.
  if (diet == showDiet_) return;
  showDiet_ = diet;
  showWorkout_ = false;
  showMyMeals_ = false;
  buildAppBar();
  refresh();
}

// The segment switch: alone on a phone; on a tablet in a header card with the segment's title.
void DiroFitnessPage::buildSwitchArea() {
  // set_active() emits toggled at once when it changes a button; the flag marks that as the page's
  // own doing, not a press.
  syncingSegments_ = true;
  (showDiet_ ? dietSegment_ : exercisesSegment_).set_active(true);
  syncingSegments_ = false;
  segmentSwitch_.set_sensitive(pendingSetUpdates_ == 0);
  // The switch is a member used again in each rebuild, so it must leave its parent before the loop
  // deletes the old content. On a tablet that content is the card, which would otherwise take the
  // switch down with it; on a phone nothing is left to delete.
  if (Gtk::Container* parent = segmentSwitch_.get_parent()) parent->remove(segmentSwitch_);
  for (Gtk::Widget* child : switchArea_->get_children()) delete child;
  if (!tablet_) {
    segmentSwitch_.set_halign(Gtk::ALIGN_FILL);
    segmentSwitch_.set_margin_start(12);
    segmentSwitch_.set_margin_end(12);
    segmentSwitch_.set_margin_top(12);
    segmentSwitch_.set_margin_bottom(12);
    switchArea_->pack_start(segmentSwitch_, Gtk::PACK_SHRINK);
    switchArea_->show_all();
    return;
  }
  segmentSwitch_.set_halign(Gtk::ALIGN_START);
  // The same switch may come from the phone layout with its margins of 12, which would add to the
  // card's insets of 20 and make 32.
  segmentSwitch_.set_margin_start(0);
  segmentSwitch_.set_margin_end(0);
  segmentSwitch_.set_margin_top(0);
  segmentSwitch_.set_margin_bottom(0);
  auto* card = Gtk::make_managed<dashboard::DiroDashSurface>(dashboard::DiroDashSurface::Options{
      .borderRadius = dashboard::CornerRadii::all(24), .insets = dashboard::DiroDashSurfaceInsets::all(20), .frost = true});
  ui::setKey(*card, "fitness-tablet-header");
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 18);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  // The colours are looked up in each build, so a refresh after a change of look picks up the new
  // ones.
  const ui::Argb soft = dashboard::diroCommunitySoftAccent(*this, ui::Theme::of(*this).colorScheme.secondaryContainer);
  const ui::Argb action = dashboard::diroCommunityAction(*this, ui::Theme::of(*this).colorScheme.primary);
  auto* tile = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{.color = soft, .borderRadius = 14});
  auto* icon = Gtk::make_managed<ui::TintedIcon>(showDiet_ ? kDietIcon : kExercisesIcon, 26, action);
  icon->set_margin_start(12);
  icon->set_margin_end(12);
  icon->set_margin_top(12);
  icon->set_margin_bottom(12);
  tile->add(*icon);
  tile->set_valign(Gtk::ALIGN_START);
  row->pack_start(*tile, Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  Gtk::Label& title = parts::heading(showDiet_ ? "Your daily nourishment" : "Move with purpose", nullptr);
  ui::applyTextStyle(title, {.fontFamily = "Libre Caslon Display", .size = 28,
                             .color = dashboard::diroCommunityInk(*this, ui::Theme::of(*this).colorScheme.onSurface),
                             .fallbackFamily = "serif"});
  Gtk::Label& subtitle = parts::text(showDiet_ ? "Ingredients, prepared meals and your personal menu."
                                               : "Explore exercises and shape your next workout.");
  ui::applyTextStyle(subtitle, {.height = 1.4,
                                .color = dashboard::diroCommunityMuted(*this, ui::Theme::of(*this).colorScheme.onSurfaceVariant)});
  texts->pack_start(title, Gtk::PACK_SHRINK);
  texts->pack_start(subtitle, Gtk::PACK_SHRINK);
  row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  content->pack_start(*row, Gtk::PACK_SHRINK);
  content->pack_start(segmentSwitch_, Gtk::PACK_SHRINK);
  card->add(*content);
  card->set_margin_top(12);
  card->set_margin_bottom(12);
  switchArea_->pack_start(*card, Gtk::PACK_SHRINK);
  switchArea_->show_all();
}

void DiroFitnessPage::followTablet() {
  const bool tablet = dashboard::diroIsTablet(*this);
  // A call without a change ends here, so asking often costs no rebuild. On a change the chrome
  // switches at once, while the switch area follows in the next rebuild.
  if (tablet == tablet_) return;
  tablet_ = tablet;
  ++lookRevision_;
  chrome_->setTablet(tablet);
  refresh();
}

}  // namespace diro::wellbeing
