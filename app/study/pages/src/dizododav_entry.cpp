/*
 * Opens the workspace page and ties a study-time tracker to the current owner. Requests for
 * default or chosen commentary modules try the repository first and turn to the library when the
 * module is not resident. An owner change disposes the old tracker at once and opens the next in a
 * coroutine, whose result counts only if no later change has come. Interactions pass one gate,
 * open only in the resumed state.
 */
#include "resource_browser.h"

#include <diro/study/pages/dizododav_entry.h>
#include <diro/ui/bottom_sheet.h>
#include <diro/ui/keys.h>

namespace diro::study::pages {

namespace {

// The arguments are taken by value because the coroutine keeps them across its waits, when the
// caller's own may be gone. A resident module is also marked used, which puts off its eviction.
platform::Task<std::vector<StudyModule>> defaultResources(RepositoryLoader repository,
                                                          std::shared_ptr<DizododavLibrary> library, bool dictionary,
                                                          std::optional<std::int64_t> book) {
  auto loading = repository();
  std::shared_ptr<StudyRepository> loaded = co_await std::move(loading);
  if (std::optional<std::string> id = DizododavLibrary::defaultResourceId(book, dictionary)) {
    if (std::optional<StudyModule> module = loaded->selectModule(*id)) co_return std::vector<StudyModule>{*module};
  }
  // Reached both when there is no default id for the request and when the module with that id is
  // not resident.
  auto downloading = library->loadDefault(book, dictionary);
  co_return co_await std::move(downloading);
}

platform::Task<std::vector<StudyModule>> commentaryResources(RepositoryLoader repository,
                                                             std::shared_ptr<DizododavLibrary> library,
                                                             std::string commentary, std::optional<std::int64_t> book) {
  auto loading = repository();
  std::shared_ptr<StudyRepository> loaded = co_await std::move(loading);
  if (std::optional<std::string> id = DizododavCommentaries::moduleId(commentary, book)) {
    if (std::optional<StudyModule> module = loaded->selectModule(*id)) co_return std::vector<StudyModule>{*module};
  }
  auto downloading = library->loadDefault(book, false, commentary);
  co_return co_await std::move(downloading);
}

}  // namespace

DizododavEntry::DizododavEntry(DizododavEntrySetup setup)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      setup_(std::move(setup)),
      library_(std::make_shared<DizododavLibrary>(setup_.library)) {
  ui::setKey(*this, "dizododav-entry");
  if (!setup_.repository) setup_.repository = [] { return StudyRepository::load(); };
  RepositoryLoader repository = setup_.repository;
  // The two resource lambdas capture copies instead of the entry, so a load still running keeps
  // the library alive by itself.
  std::shared_ptr<DizododavLibrary> library = library_;
  page_ = Gtk::make_managed<DizododavPage>(DizododavPageServices{
      .idTokenProvider = setup_.idTokenProvider,
      .ownerIdProvider = setup_.ownerIdProvider,
      .localContextSelector = setup_.localContextSelector,
      .authController = setup_.authController,
      .repository = repository,
      .chooseResource = [this] { return chooseResource(); },
      .defaultResources = [repository, library](bool dictionary, std::optional<std::int64_t> book) {
        return defaultResources(repository, library, dictionary, book);
      },
      .commentaryResources = [repository, library](std::string commentary, std::optional<std::int64_t> book) {
        return commentaryResources(repository, library, std::move(commentary), book);
      },
      .livingChatOpener = setup_.livingChatOpener,
      .interaction = [this] { interaction(); },
      .preferences = setup_.preferences});
  pack_start(*page_, Gtk::PACK_EXPAND_WIDGET);
  lifecycleChanges_ = lifecycleSource_.listen([this](ui::AppLifecycleState state) { lifecycleChanged(state); });
  // Hidden behind another page or tab: the clock stops.
  signal_unmap().connect([this] {
    if (tracker_) tracker_->stop();
  });
  if (setup_.authController) account_ = setup_.authController->listen([this] { ownerChanged(); });
  show_all_children();
  // lastOwner_ has no value yet, which differs even from the empty text, so this first call tries
  // to open a tracker also when nobody is signed in.
  ownerChanged();
}

DizododavEntry::~DizododavEntry() {
  // The subscriptions go first, so that neither source calls back into an entry that is being torn
  // down.
  account_ = {};
  lifecycleChanges_ = {};
  ++generation_;
  lifetime_.end();
  if (tracker_) tracker_->dispose();
  tracker_.reset();
  if (setup_.progressCallback) setup_.progressCallback(nullptr);
}

platform::PreferenceStore& DizododavEntry::preferences() const {
  return setup_.preferences ? *setup_.preferences : platform::PreferenceStore::shared();
}

void DizododavEntry::ownerChanged() {
  const std::string owner = setup_.ownerIdProvider ? setup_.ownerIdProvider() : std::string();
  if (lastOwner_ == owner) return;
  lastOwner_ = owner;
  const std::uint64_t generation = ++generation_;
  if (tracker_) tracker_->dispose();
  setTracker(nullptr);
  lifetime_.spawn(openTracker(owner, generation), "Opening the study time");
}

platform::Task<void> DizododavEntry::openTracker(std::string owner, std::uint64_t generation) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  std::shared_ptr<DizododavProgress> opened;
  try {
    auto opening = DizododavProgress::open(setup_.ownerIdProvider, owner, preferences(),
                                           setup_.clock ? *setup_.clock : platform::systemClock());
    opened = co_await std::move(opening);
  } catch (const platform::OperationCancelled&) {
    throw;
  } catch (const std::exception&) {
    // No tracker for this owner: no header, and interactions are not counted.
    co_return;
  }
  // The ticket is tested first, so generation_ is not read once the entry is gone. Comparing
  // owners would not be enough: going from A to B and back to A gives generations 1, 2 and 3, and
  // a late result of 1 must not replace that of 3.
  if (!ticket.holds() || generation != generation_) {
    opened->dispose();
    co_return;
  }
  setTracker(std::move(opened));
}

// The header and the callback change together with the tracker, so neither is left showing a
// disposed one. page_ must exist before the first call.
void DizododavEntry::setTracker(std::shared_ptr<DizododavProgress> tracker) {
  tracker_ = std::move(tracker);
  page_->setProgressHeader(tracker_ ? std::make_unique<DizododavProgressHeader>(tracker_) : nullptr);
  if (setup_.progressCallback) setup_.progressCallback(tracker_);
}

void DizododavEntry::interaction() {
  if (lifecycle_ == ui::AppLifecycleState::resumed && tracker_) tracker_->observeInteraction();
}

void DizododavEntry::lifecycleChanged(ui::AppLifecycleState state) {
  lifecycle_ = state;
  // Returning to the foreground starts nothing here; it only lets the next interaction through to
  // the tracker.
  if (state != ui::AppLifecycleState::resumed && tracker_) tracker_->stop();
}

platform::Task<std::vector<StudyModule>> DizododavEntry::chooseResource() {
  interaction();
  // Taken before the wait, because the sheet can stay open for as long as the user likes while the
  // entry may close.
  platform::LifetimeTicket ticket = lifetime_.ticket();
  ui::RouteResult closed = ui::showModalBottomSheet(
      *this, std::make_unique<ResourceBrowser>(library_, [this] { interaction(); }),
      {.key = "resource-browser-route", .isScrollControlled = true});
  std::optional<StudyModule> module = co_await closed.as<StudyModule>();
  ticket.check();
  if (!module) co_return std::vector<StudyModule>{};
  co_return std::vector<StudyModule>{*module};
}

}  // namespace diro::study::pages
