/*
 * Loads the Bible, its story and the saved journey, then shows either a menu or the scene the
 * journey stands at. refresh() chooses between the two from story_, journey_ and playing_ and
 * builds the bar again, so code that changes those fields calls it afterwards. The steps that
 * change the journey are coroutines: they set busy_, await the store, and replace journey_ only
 * with what the store returned. They take a lifetime ticket before their first await and consult
 * it after, since the page can be destroyed in between. The reader, the atlas and the journal open
 * over the page, and their result is awaited in the same way.
 */
#include <diro/bible/pages/living_bible_page.h>

#include "../lite_bible_parts.h"
#include "journey_journal.h"
#include "living_bible_look.h"

#include <diro/bible/pages/living_bible/bible_campaign_atlas_page.h>
#include <diro/bible/pages/living_bible/bible_scene_art.h>
#include <diro/bible/pages/living_bible/bible_text_dialog.h>
#include <diro/bible/pages/living_bible/living_bible_reader_page.h>
#include <diro/dashboard/app_bar.h>
#include <diro/platform/text_helpers.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/dialog.h>
#include <diro/ui/keys.h>
#include <diro/ui/load_state_view.h>
#include <diro/ui/navigator.h>
#include <diro/ui/overlay_host.h>
#include <diro/ui/route.h>
#include <diro/ui/subtree_theme.h>
#include <diro/ui/theme_host.h>
#include <diro/ui/widget_tree.h>

#include <glibmm/ustring.h>

namespace diro::bible {
namespace {

// fixedFailureSentence makes this the text for a failed load of the Bible or the story. A journey
// that cannot be read does not end here: load() catches that and puts the next sentence in the
// menu.
constexpr const char* kLoadFailed = "The Bible journey could not be loaded. Please try again.";
constexpr const char* kJourneyUnreadable = "Your saved journey could not be opened. Its file has been preserved.";
// Compared with scene ids: showScene() adds the closing sentence for this one, and offersReturn()
// refuses it.
constexpr const char* kEndingId = "journey_ending";

// Why a typed name cannot be the traveller's, or nothing.
std::optional<std::string> nameProblem(const std::string& name) {
  // Has to be asked apart from the loop, which would let an empty name through because it has no
  // bytes to reject.
  if (platform::diroIsBlank(name)) return std::string("Enter your character\u2019s name.");
  for (unsigned char c : name) {
    // Catches line feed (0x0A) and tab (0x09) with the other control characters, which could
    // otherwise arrive in pasted text.
    if (c < 0x20 || c == 0x7F) return std::string("Use a name on one line.");
  }
  return std::nullopt;
}

std::string upperCased(const std::string& text) { return Glib::ustring(text).uppercase(); }

// A scrolling column for the menu or a scene: the banner over the rest.
void frameColumn(Gtk::ScrolledWindow& scroller, BibleSceneArt& art, Gtk::Box& rest) {
  // With no sideways scrolling the column is held to the width of the window, which makes long
  // labels wrap.
  scroller.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 18);
  column->set_border_width(18);
  column->pack_start(art, Gtk::PACK_SHRINK);
  column->pack_start(rest, Gtk::PACK_SHRINK);
  // A Gtk::Box cannot scroll by itself, so GTK puts a viewport between the two. get_child() below
  // is that viewport, and show_all() runs down from it through the column.
  scroller.add(*column);
  // The scroller shows only when its turn comes; what it holds is shown from the start.
  scroller.get_child()->show_all();
}

}  // namespace

// The store is shared because it has several holders: this page, the coroutines that are writing
// through it, and any reader page opened from here.
LivingBiblePage::LivingBiblePage() : LivingBiblePage(std::make_shared<LivingBibleStore>(LivingBibleStore::local())) {}

// Builds the fixed frame once; later changes fill only barSlot_, menuRest_ and sceneRest_. The
// first load comes last, because load() calls rebuildBar() and refresh(), which work on the
// widgets made here.
LivingBiblePage::LivingBiblePage(std::shared_ptr<LivingBibleStore> store, platform::Clock& readerClock)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), store_(std::move(store)), readerClock_(readerClock) {
  ui::setKey(*this, "living-bible-page");
  // Labels receive their colours when the menu or a scene is built, so ThemedPage is given
  // refresh() to build them again.
  page_ = Gtk::make_managed<living::ThemedPage>(living::kStoryLook, [this] { refresh(); });
  barSlot_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  page_->column().pack_start(*barSlot_, Gtk::PACK_SHRINK);
  busyBar_ = &living::busyBar("living-bible-busy");
  page_->column().pack_start(*busyBar_, Gtk::PACK_SHRINK);

  menuArt_ = Gtk::make_managed<BibleSceneArt>("creation");
  ui::setKey(*menuArt_, "living-bible-menu-art");
  frameColumn(menu_, *menuArt_, menuRest_);
  ui::setKey(menu_, "living-bible-menu");
  // showScene() gives this widget its art each time a scene is drawn; the menu's art above stays
  // the same.
  sceneArt_ = Gtk::make_managed<BibleSceneArt>("");
  ui::setKey(*sceneArt_, "living-bible-scene-art");
  frameColumn(scene_, *sceneArt_, sceneRest_);
  ui::setKey(scene_, "living-bible-scene");
  data_.pack_start(menu_, Gtk::PACK_EXPAND_WIDGET);
  data_.pack_start(scene_, Gtk::PACK_EXPAND_WIDGET);
  // Without this the show_all() further down would reveal menu and scene together. Which of them
  // is visible is for refresh() alone to decide.
  menu_.set_no_show_all(true);
  scene_.set_no_show_all(true);

  auto state = std::make_unique<ui::LoadStateView>(
      data_, [this](const platform::LifetimeTicket& ticket) { return load(ticket); },
      ui::LoadStateOptions{.key = "living-bible-load", .failureSentence = kLoadFailed, .fixedFailureSentence = true,
                           .retryLabel = "Retry"});
  // The plain pointer must be taken before the move on the next line, which leaves the unique_ptr
  // empty. The tablet body owns the view from then on, and state_ serves to start loads.
  state_ = state.get();
  page_->column().pack_start(*Gtk::make_managed<living::LivingBibleTabletBody>(std::move(state)), Gtk::PACK_EXPAND_WIDGET);
  pack_start(*page_, Gtk::PACK_EXPAND_WIDGET);
  // Must come before refresh(), which then hides or shows the two scrollers one by one.
  show_all();
  refresh();
  state_->load();
}

// After this, tickets handed out by the page no longer hold, so a coroutine that resumes later
// stops instead of touching members that are gone.
LivingBiblePage::~LivingBiblePage() { lifetime_.end(); }

// --- loading ---

platform::Task<void> LivingBiblePage::load(const platform::LifetimeTicket& ticket) {
  // Runs for the first load and again from either retry button. The story is built from the Bible
  // and the journey is read against the story, which fixes the order. A failure in the first two
  // leaves this method and reaches the load view; a failure to read the journey only sets a
  // notice, so the story can still be played.
  notice_.reset();
  platform::Task<std::shared_ptr<const ElvarBible>> loadingBible = ElvarBible::load();
  std::shared_ptr<const ElvarBible> bible = co_await std::move(loadingBible);
  // Throws when the page has gone during the await, which keeps the assignments below from
  // reaching a dead object. Each await in this method is followed by such a check.
  ticket.check();
  // Stored before the story is asked for. The bar lies outside the load view, so its reading
  // button stays usable even if the story then fails to load.
  bible_ = bible;
  rebuildBar();  // the read icon appears as soon as the Bible is there
  platform::Task<std::shared_ptr<const BibleStory>> loadingStory = BibleStory::load(bible);
  std::shared_ptr<const BibleStory> story = co_await std::move(loadingStory);
  ticket.check();
  // The store reads against the story; both are held here for as long as the read runs.
  std::shared_ptr<LivingBibleStore> store = store_;
  // Collected in locals and handed to the members together after the last check. A load that stops
  // halfway therefore leaves story_, journey_ and playing_ as they were.
  std::optional<BibleJourney> journey;
  std::optional<std::string> notice;
  try {
    platform::Task<std::optional<BibleJourney>> reading = store->readJourney(*story);
    journey = co_await std::move(reading);
  } catch (const std::exception&) {
    // The stop thrown for a closed page is caught here too. It has to travel on, or the closing of
    // the page would be taken for an unreadable journey.
    if (platform::isLifetimeStop(std::current_exception())) throw;
    notice = kJourneyUnreadable;  // the file is left as it is
  }
  ticket.check();
  // Three outcomes are possible from here. A journey gives the menu its Continue button, neither
  // journey nor notice means nothing was saved yet, and a notice without a journey offers the
  // retry button.
  story_ = std::move(story);
  journey_ = std::move(journey);
  notice_ = std::move(notice);
  // A finished load ends at the menu, also when a saved journey was found; Continue sets this
  // flag.
  playing_ = false;
  refresh();
}

// --- the journey's steps ---

platform::Task<void> LivingBiblePage::newJourney() {
  // Asks for confirmation where something is already saved, then for a name, and only then writes.
  // Leaving either dialog ends the method with nothing changed.
  if (busy_ || !story_) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // A notice counts like a journey: the saved file could not be opened, but it is there, so the
  // traveller is asked before a new journey takes its place.
  if (journey_ || notice_) {
    ui::RouteResult asked = ui::showAlertDialog(
        *this, ui::AlertDialog{.title = "Begin a new journey?",
                               .message = "Your current journey will be kept as a local archive. A new named journey "
                                          "will become active. Bible bookmarks and notes stay with you.",
                               .actions = {{.label = "Cancel", .value = false, .key = "living-bible-new-cancel"},
                                           {.label = "Begin new journey",
                                            .value = true,
                                            .key = "living-bible-new-confirm",
                                            .filled = true}}},
        {.key = "living-bible-new-dialog"});
    std::optional<bool> confirmed = co_await asked.as<bool>();
    ticket.check();
    // An empty result means the dialog was closed without pressing a button, and is treated like
    // Cancel.
    if (!confirmed || !*confirmed) co_return;
  }
  ui::RouteResult named = showBibleTextDialog(*this, {.title = "What is your name?",
                                                      .action = "Walk with Kaelo",
                                                      .hint = "The name everyone will know",
                                                      .fieldKey = "living-bible-name",
                                                      .maxLines = 1,
                                                      .maxLength = 80,
                                                      .validator = nameProblem});
  std::optional<std::string> name = co_await named.as<std::string>();
  ticket.check();
  // Other handlers can run while the dialogs are open, so the conditions from the top are tested
  // again before anything is written.
  if (!name || busy_ || !story_) co_return;
  // The coroutine keeps its own references, so store and story outlive the page if it is destroyed
  // while the write is running.
  std::shared_ptr<LivingBibleStore> store = store_;
  std::shared_ptr<const BibleStory> story = story_;
  setBusy(true);
  // Stays empty when start() throws. The empty catch below loses nothing, since this is what tells
  // failure from success.
  std::optional<BibleJourney> started;
  try {
    platform::Task<BibleJourney> starting = store->start(*name, *story);
    started = co_await std::move(starting);
  } catch (const std::exception&) {
  }
  if (!ticket.holds()) co_return;  // written or not, the screen has gone
  // Only success touches journey_ and notice_. After a failed write the menu still offers the
  // earlier journey, or still shows the notice about it.
  if (started) {
    journey_ = std::move(started);
    notice_.reset();
    playing_ = true;
  } else {
    message("Your journey could not be saved. Please try again.");
  }
  setBusy(false);
  refresh();
}

// The choice is taken by value and lives in the coroutine, as the button that started it is
// destroyed when the next scene is drawn.
platform::Task<void> LivingBiblePage::choose(BibleChoice choice) {
  if (busy_ || !journey_ || !story_) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  std::shared_ptr<LivingBibleStore> store = store_;
  std::shared_ptr<const BibleStory> story = story_;
  setBusy(true);
  std::optional<BibleJourney> next;
  try {
    // The store returns a new journey and journey_ is left alone until then. If the write fails,
    // the same scene and the same responses are there to be tried again.
    platform::Task<BibleJourney> choosing = store->choose(*journey_, *story, choice.id);
    next = co_await std::move(choosing);
  } catch (const std::exception&) {
  }
  if (!ticket.holds()) co_return;
  if (next) {
    // The new journey stands at the scene the response led to, and refresh() draws that scene from
    // journey_->sceneId().
    journey_ = std::move(next);
  } else {
    message("This response could not be saved. Your previous encounter is intact. Tap the response to retry.");
  }
  setBusy(false);
  refresh();
}

// Leads from a side scene to the encounter of the chapter its passage comes from. A passage in
// book 1, chapter 4 gives chapterSceneId(1, 4), whatever its verse is.
platform::Task<void> LivingBiblePage::returnToChapter(BibleScene scene) {
  if (busy_ || !journey_ || !story_) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  std::shared_ptr<LivingBibleStore> store = store_;
  std::shared_ptr<const BibleStory> story = story_;
  setBusy(true);
  std::optional<BibleJourney> next;
  try {
    // Refers into scene, which is a parameter held by the coroutine, so it stays valid across the
    // await.
    const ElvarReference& at = scene.passage.reference;
    // The look-up of the chapter's scene is inside the try as well, so an exception from it leads
    // to the same message as a failed write.
    platform::Task<BibleJourney> travelling =
        store->travel(*journey_, *story, story->chapterSceneId(at.bookNumber(), at.chapterNumber()));
    next = co_await std::move(travelling);
  } catch (const std::exception&) {
  }
  if (!ticket.holds()) co_return;
  if (next) {
    journey_ = std::move(next);
  } else {
    message("Your return could not be saved. Please try again.");
  }
  setBusy(false);
  refresh();
}

// Travels to a scene picked in the atlas. The guard asks for the same things as the buttons that
// lead here, and also for the Bible, which the atlas page is given.
platform::Task<void> LivingBiblePage::atlas() {
  if (busy_ || !journey_ || !story_ || !story_->hasCompleteCampaign() || !bible_) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  ui::RouteResult closed = ui::Navigator::of(*this).push(std::make_shared<ui::PageRoute>(
      std::make_unique<BibleCampaignAtlasPage>(bible_, story_, *journey_), ui::RouteSettings{"living-bible-atlas"}));
  std::optional<std::string> sceneId = co_await closed.as<std::string>();
  ticket.check();
  // No scene id means the atlas was closed without a pick. The other two are tested again because
  // the atlas may have been open for a long time.
  if (!sceneId || !journey_ || busy_) co_return;
  std::shared_ptr<LivingBibleStore> store = store_;
  std::shared_ptr<const BibleStory> story = story_;
  setBusy(true);
  std::optional<BibleJourney> next;
  try {
    platform::Task<BibleJourney> travelling = store->travel(*journey_, *story, *sceneId);
    next = co_await std::move(travelling);
  } catch (const std::exception&) {
  }
  if (!ticket.holds()) co_return;
  if (next) {
    journey_ = std::move(next);
    // The atlas can be opened from the menu too, so a successful journey has to switch to the
    // scene. choose() and returnToChapter() start from a scene and need no such step.
    playing_ = true;
  } else {
    message("Your travel could not be saved. Your previous encounter is intact. Please try again.");
  }
  setBusy(false);
  refresh();
}

// Changes nothing in the journey: it lists the steps taken and, if a passage is picked there, goes
// on to the reader.
platform::Task<void> LivingBiblePage::journal() {
  if (!journey_ || !story_) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  std::shared_ptr<const BibleStory> story = story_;  // the sheet reads it while it is open
  ui::RouteResult closed = living::showJourneyJournal(*this, *story, *journey_);
  std::optional<ElvarReference> passage = co_await closed.as<ElvarReference>();
  ticket.check();
  if (!passage) co_return;
  // Awaited inside this coroutine, so the journal's task lasts until the reader opened from it has
  // closed.
  platform::Task<void> reading = reader(*passage);
  co_await std::move(reading);
}

// Without a position the reader opens where it was last left; with one it opens there. Only the
// Bible is required, so this works before the story has loaded, and story_ may then be passed on
// empty.
platform::Task<void> LivingBiblePage::reader(std::optional<ElvarReference> position) {
  if (!bible_) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  ui::RouteResult closed = ui::Navigator::of(*this).push(std::make_shared<ui::PageRoute>(
      std::make_unique<LivingBibleReaderPage>(bible_, store_, position, story_, readerClock_),
      ui::RouteSettings{"living-bible-reader"}));
  co_await closed;  // nothing is loaded again afterwards
  ticket.check();
}

// --- state ---

std::string LivingBiblePage::historyLabel(const BibleStory& story, const BibleJourney& journey, const JourneyStep& step) {
  // A step made by travelling carries the marker in its choice id and is named after the scene it
  // led to. An ordinary step is named after the response picked in the scene it started from, with
  // the player's name filled in.
  if (step.choice.starts_with(kTravelMarker)) return "Travelled to " + story.scene(step.next).title;
  for (const BibleChoice& choice : story.scene(step.scene).choices) {
    if (choice.id == step.choice) return living::withPlayerName(choice.text, journey.name());
  }
  // Reached when the scene has no choice with the recorded id; the step then gets an empty label
  // instead of an error.
  return "";
}

bool LivingBiblePage::offersReturn(const BibleStory& story, const BibleScene& scene) {
  // A scene with a chapter key is itself the encounter of a chapter, so there is nothing to return
  // to. Of the others, the start, the ending and the invitation are left out by their ids.
  return story.hasCompleteCampaign() && !story.chapterKeyForScene(scene.id) && scene.id != story.startSceneId() &&
         scene.id != kEndingId && scene.id != "invitation";
}

std::size_t LivingBiblePage::exploredChapters() const {
  // Gives 0 until both journey and story are there, so callers need no test of their own.
  return journey_ && story_ ? journey_->visitedChapters(*story_).size() : 0;
}

void LivingBiblePage::setBusy(bool busy) {
  // Changes only the sensitivity of existing buttons and the busy bar. Nothing is rebuilt, so the
  // scene keeps its place while a save runs.
  busy_ = busy;
  followBusy();
}

void LivingBiblePage::setPlaying(bool playing) {
  // Switches between menu and scene without touching the journey, so Continue returns to the scene
  // that was left.
  playing_ = playing;
  refresh();
}

void LivingBiblePage::message(const std::string& text) {
  // Without an overlay host above the page there is nowhere to show the text, and the message is
  // dropped.
  if (ui::OverlayHost::maybeOf(*this)) ui::showSnackBar(*this, {.message = text, .key = "living-bible-message"});
}

Gtk::Widget& LivingBiblePage::action(Gtk::Widget& control) {
  // Enters a body button in the list that followBusy() walks. Buttons made while a save runs start
  // insensitive because of the next line.
  bodyActions_.push_back(&control);
  control.set_sensitive(!busy_);
  return control;
}

void LivingBiblePage::followBusy() {
  // Both lists hold plain pointers, so they may name only widgets that still exist. rebuildBar()
  // and refresh() empty them whenever the buttons are replaced.
  living::setBusyBarShown(*busyBar_, busy_);
  for (Gtk::Widget* control : barActions_) control->set_sensitive(!busy_);
  for (Gtk::Widget* control : bodyActions_) control->set_sensitive(!busy_);
}

void LivingBiblePage::refresh() {
  rebuildBar();
  // Cleared before the menu or scene destroys its buttons, or followBusy() at the end would call
  // into widgets that are gone.
  bodyActions_.clear();
  const bool ready = story_ != nullptr;
  if (ready && playing_ && journey_) {
    menu_.hide();
    showScene();
    scene_.show();
  } else {
    scene_.hide();
    // Forgetting the id makes the next showScene() treat its scene as new, so a journey continued
    // from the menu opens at the top of the text.
    shownSceneId_.clear();
    // Before the story is there the menu has nothing to draw from, so its column stays empty while
    // the load view shows its own state.
    if (ready) showMenu();
    menu_.show();
  }
  followBusy();
}

void LivingBiblePage::rebuildBar() {
  // The old bar goes later: a press on its own back control rebuilds it.
  for (Gtk::Widget* child : barSlot_->get_children()) ui::destroyLater(std::unique_ptr<Gtk::Widget>(child));
  // The old buttons live on until their delayed destruction, but they no longer belong to the bar
  // and must not be reached through this list.
  barActions_.clear();
  const bool complete = story_ && story_->hasCompleteCampaign();
  // playing_ alone is not enough: the buttons that depend on this read the journey and its scene.
  const bool playing = playing_ && journey_ && story_;
  std::vector<Gtk::Widget*> actions;
  // A button goes into two lists, one for the bar's layout and one for followBusy(). The captures
  // by reference are sound because the lambda is used only within this method.
  auto icon = [&](const char* name, const std::string& tooltip, const std::string& key, std::function<void()> run) {
    Gtk::Button& button = dashboard::diroIconButton(name, tooltip, key);
    button.signal_clicked().connect(std::move(run));
    actions.push_back(&button);
    barActions_.push_back(&button);
  };
  if (journey_ && complete) {
    icon("web-browser-symbolic", "Bible journey atlas", "living-bible-atlas",
         [this] { lifetime_.spawn(atlas(), "Opening the atlas"); });
  }
  if (playing) {
    icon("find-location-symbolic", "Your journey", "living-bible-journal",
         [this] { lifetime_.spawn(journal(), "Opening the journal"); });
  }
  if (bible_ && playing) {
    icon("accessories-dictionary-symbolic", "Read source passage", "living-bible-read", [this] {
      // The scene is looked up when the button is pressed, not when the bar is built, so the
      // reader opens at the passage of the scene the journey stands at then.
      if (journey_ && story_) lifetime_.spawn(reader(story_->scene(journey_->sceneId()).passage.reference), "Reading");
    });
  } else if (bible_) {
    icon("accessories-dictionary-symbolic", "Read the whole Bible", "living-bible-read",
         [this] { lifetime_.spawn(reader(std::nullopt), "Reading"); });
  }
  Gtk::Widget* leading = nullptr;
  if (playing) {
    Gtk::Button& back = dashboard::diroIconButton("go-previous-symbolic", "Back to journey menu", "living-bible-back");
    back.signal_clicked().connect([this] { setPlaying(false); });  // nothing is saved
    // Entered by hand because this button becomes the bar's leading widget and does not go through
    // icon(). It follows busy_ like the others.
    barActions_.push_back(&back);
    leading = &back;
  }
  auto* bar = Gtk::make_managed<dashboard::DiroAppBar>(dashboard::DiroAppBar::Options{
      .usableWidth = dashboard::DiroAppBar::usableWidthOf(*this),
      .leading = leading,
      .title = &living::barTitle(kTitle, "living-bible-title"),
      .actions = std::move(actions)});
  barSlot_->pack_start(*bar, Gtk::PACK_SHRINK);
  // A bar added after the constructor's show_all() would stay hidden without a show() of its own.
  bar->show();
}

void LivingBiblePage::showMenu() {
  ui::removeAndDestroyChildren(menuRest_);
  // Read from the column inside the themed page, where the story's own look applies, and not from
  // this outer box.
  const living::StoryColors colors = living::storyColors(page_->column());
  const bool complete = story_->hasCompleteCampaign();
  Gtk::Label& headline = living::styledLabel(*this, "Known by name.\nAcross every age.",
                                             {.fontFamily = "Libre Caslon Display", .size = 34, .height = 1.15,
                                              .color = colors.accent, .fallbackFamily = "serif"});
  ui::setKey(headline, "living-bible-headline");
  menuRest_.pack_start(headline, Gtk::PACK_SHRINK);
  menuRest_.pack_start(living::themedLabel("Kaelo welcomes you into a personal journey through the Bible. Meet its "
                                           "people, choose your road, and read every book along the way.",
                                           "diro-body-large"),
                       Gtk::PACK_SHRINK);
  if (journey_) {
    Gtk::Label& welcome = living::themedLabel("Welcome back, " + journey_->name() + ".", "diro-title-medium");
    ui::setKey(welcome, "living-bible-welcome-back");
    menuRest_.pack_start(welcome, Gtk::PACK_SHRINK);
  }
  if (notice_) {
    Gtk::Label& notice = living::themedLabel(*notice_, "diro-body-medium");
    ui::setKey(notice, "living-bible-notice");
    menuRest_.pack_start(notice, Gtk::PACK_SHRINK);
    // Offered also while a save runs.
    Gtk::Button& retry = living::labelledButton("Retry saved journey", "diro-text", "living-bible-retry-journey");
    retry.set_halign(Gtk::ALIGN_START);
    retry.signal_clicked().connect([this] { state_->load(); });
    menuRest_.pack_start(retry, Gtk::PACK_SHRINK);
  }
  // Builds a menu button and passes it through action(), so it follows busy_. The retry button
  // above goes around this on purpose of staying sensitive.
  auto button = [&](const std::string& text, const char* kind, const std::string& key, const char* icon,
                    std::function<void()> run) {
    Gtk::Button& made = living::labelledButton(text, kind, key, icon);
    made.signal_clicked().connect(std::move(run));
    menuRest_.pack_start(action(made), Gtk::PACK_SHRINK);
  };
  if (journey_) {
    button("Continue journey", "diro-filled", "living-bible-continue", "media-playback-start-symbolic",
           [this] { setPlaying(true); });
  }
  // Both labels run the same method. newJourney() decides for itself whether a confirmation is
  // needed, and it also asks when only a notice is present and this says Begin journey.
  button(journey_ ? "Begin a new journey" : "Begin journey", "diro-outlined", "living-bible-begin",
         "accessories-dictionary-symbolic", [this] { lifetime_.spawn(newJourney(), "Beginning a journey"); });
  button("Read the whole Bible", "diro-outlined", "living-bible-read-whole", nullptr,
         [this] { lifetime_.spawn(reader(std::nullopt), "Reading"); });
  // The same two conditions decide over the atlas button in the bar.
  if (journey_ && complete) {
    button("Explore the Bible journey", "diro-outlined", "living-bible-explore", "web-browser-symbolic",
           [this] { lifetime_.spawn(atlas(), "Opening the atlas"); });
  }
  Gtk::Label& about = living::themedLabel(
      complete ? "Complete Elvar \u00B7 66 books\nEvery chapter has a personal encounter. Choose any road, speak with "
                 "its people, and follow the journey to its ending."
               : "Complete Elvar \u00B7 66 books\nGenesis and linked encounters are ready to explore.",
      "diro-body-medium");
  ui::setKey(about, "living-bible-about");
  menuRest_.pack_start(about, Gtk::PACK_SHRINK);
  // Shows the new rows only. Whether the menu itself is visible is set on menu_ by refresh().
  menuRest_.show_all();
}

void LivingBiblePage::showScene() {
  // Relies on refresh() having tested story_ and journey_. bible_, used for the labels below, is
  // then set as well, since load() stores it before the story.
  const BibleScene& scene = story_->scene(journey_->sceneId());
  const living::StoryColors colors = living::storyColors(page_->column());
  const std::string& name = journey_->name();
  const bool complete = story_->hasCompleteCampaign();
  ui::removeAndDestroyChildren(sceneRest_);
  sceneArt_->setArt(scene.art);
  // The same scene is drawn again after a failed save or a change of look. Comparing with the
  // remembered id keeps those from throwing the traveller back to the top.
  if (scene.id != shownSceneId_) {
    // Every new scene opens at its top.
    shownSceneId_ = scene.id;
    scene_.get_vadjustment()->set_value(0);
  }
  // Counted once and used twice, for the line below and for the choice of the closing sentence, so
  // the two cannot disagree.
  const std::size_t explored = exploredChapters();
  if (complete) {
    Gtk::Label& count = living::styledLabel(*this,
                                            pages::groupedNumber(static_cast<long long>(explored)) + " / " +
                                                pages::groupedNumber(BibleStory::kCampaignChapters) +
                                                " chapter encounters explored",
                                            {.size = 14, .color = colors.muted});
    ui::setKey(count, "living-bible-explored");
    sceneRest_.pack_start(count, Gtk::PACK_SHRINK);
  }
  // The ending can be reached with chapters still unvisited. Only a count equal to
  // kCampaignChapters gives the sentence for a complete journey; one chapter fewer already gives
  // the one that points to the atlas.
  if (scene.id == kEndingId) {
    Gtk::Label& ending = living::styledLabel(
        *this,
        explored == static_cast<std::size_t>(BibleStory::kCampaignChapters)
            ? "Every chapter explored. Your complete Bible journey is here to revisit."
            : "You have reached the Bible\u2019s final page. The atlas holds the other roads you can still explore.",
        {.size = 16, .weight = 600, .color = colors.accent});
    ui::setKey(ending, "living-bible-ending");
    sceneRest_.pack_start(ending, Gtk::PACK_SHRINK);
  }
  Gtk::Label& location =
      living::styledLabel(*this, upperCased(scene.location), {.size = 12, .weight = 600, .letterSpacing = 1.5, .color = colors.accent});
  ui::setKey(location, "living-bible-location");
  sceneRest_.pack_start(location, Gtk::PACK_SHRINK);
  Gtk::Label& title = living::themedLabel(scene.title, "diro-headline-medium");
  ui::setKey(title, "living-bible-scene-title");
  sceneRest_.pack_start(title, Gtk::PACK_SHRINK);
  Gtk::Label& whose = living::styledLabel(*this, name + "\u2019s journey \u00B7 " + scene.passage.label(*bible_),
                                          {.size = 14, .color = colors.muted});
  ui::setKey(whose, "living-bible-whose");
  sceneRest_.pack_start(whose, Gtk::PACK_SHRINK);
  // Narration, dialogue and responses pass through withPlayerName(), so the story's texts are the
  // same for each traveller and the name is put in when they are drawn.
  Gtk::Label& narration = living::styledLabel(*this, living::withPlayerName(scene.narration, name),
                                              {.size = 19, .height = 1.6, .color = colors.ink});
  ui::setKey(narration, "living-bible-narration");
  sceneRest_.pack_start(narration, Gtk::PACK_SHRINK);

  auto* card = Gtk::make_managed<ui::DecoratedBox>(
      ui::BoxDecoration{.color = colors.panel, .borderRadius = 18, .borderColor = colors.border});
  ui::setKey(*card, "living-bible-dialogue");
  auto* lines = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  lines->set_border_width(18);
  lines->pack_start(living::styledLabel(*this, scene.speaker, {.size = 18, .weight = 700, .color = colors.accent}),
                    Gtk::PACK_SHRINK);
  lines->pack_start(living::styledLabel(*this, "Game dialogue \u00B7 dramatization", {.size = 11, .color = colors.noteInk}),
                    Gtk::PACK_SHRINK);
  Gtk::Label& dialogue = living::styledLabel(*this, living::withPlayerName(scene.dialogue, name),
                                             {.fontFamily = "Libre Caslon Display", .size = 22, .height = 1.5,
                                              .color = colors.ink, .fallbackFamily = "serif"});
  ui::setKey(dialogue, "living-bible-dialogue-text");
  lines->pack_start(dialogue, Gtk::PACK_SHRINK);
  card->add(*lines);
  sceneRest_.pack_start(*card, Gtk::PACK_SHRINK);

  Gtk::Button& read = living::labelledButton("Read " + scene.passage.label(*bible_) + " \u00B7 exact Elvar", "diro-text",
                                             "living-bible-read-passage", "accessories-dictionary-symbolic");
  read.set_halign(Gtk::ALIGN_START);
  // Captures a copy of the reference, so the handler does not depend on the scene object.
  read.signal_clicked().connect([this, at = scene.passage.reference] { lifetime_.spawn(reader(at), "Reading"); });
  sceneRest_.pack_start(action(read), Gtk::PACK_SHRINK);

  sceneRest_.pack_start(living::styledLabel(*this, "WHAT DO YOU CHOOSE?",
                                            {.size = 12, .weight = 600, .letterSpacing = 1.4, .color = colors.accent}),
                        Gtk::PACK_SHRINK);
  // A theme of their own lets the responses keep the diro-filled class and still be drawn in tonal
  // colours, without changing filled buttons elsewhere on the page.
  auto* choices = Gtk::make_managed<ui::SubtreeTheme>();
  choices->setTheme(living::tonalTheme(ui::Theme::sharedOf(page_->column())));
  auto* choiceColumn = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  for (const BibleChoice& choice : scene.choices) {
    Gtk::Button& button =
        living::labelledButton(living::withPlayerName(choice.text, name), "diro-filled", "living-bible-choice-" + choice.id);
    button.set_halign(Gtk::ALIGN_FILL);
    // The choice is copied into the handler and again into the coroutine, so neither refers to the
    // loop's variable.
    button.signal_clicked().connect([this, choice] { lifetime_.spawn(this->choose(choice), "Choosing a response"); });
    choiceColumn->pack_start(action(button), Gtk::PACK_SHRINK);
  }
  choices->add(*choiceColumn);
  sceneRest_.pack_start(*choices, Gtk::PACK_SHRINK);

  if (offersReturn(*story_, scene)) {
    const ElvarReference& at = scene.passage.reference;
    // Book numbers start at 1 and the list at 0, so book 1 is found at index 0. at() throws for a
    // number outside the list.
    const std::string book = bible_->books().at(static_cast<std::size_t>(at.bookNumber() - 1)).name();
    Gtk::Button& back = living::labelledButton("Return to " + book + " " + std::to_string(at.chapterNumber()),
                                               "diro-outlined", "living-bible-return", "accessories-dictionary-symbolic");
    back.set_halign(Gtk::ALIGN_START);
    // The whole scene is copied, because returnToChapter() works out the chapter from its passage
    // when the button is pressed.
    back.signal_clicked().connect([this, scene] { lifetime_.spawn(returnToChapter(scene), "Returning to a chapter"); });
    sceneRest_.pack_start(action(back), Gtk::PACK_SHRINK);
  }
  sceneRest_.show_all();
}

}  // namespace diro::bible
