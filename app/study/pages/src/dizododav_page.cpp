/*
 * Drives the study page: the constructor assembles the widgets once, then starts separate
 * coroutines for the remembered commentary, the library and the saved material, which may finish
 * in any order. Their results land in commentary_, repository_ and saved_, and rebuild() or
 * refreshSaved() then redraws from those members. Work that resumes after a wait checks a lifetime
 * ticket before it uses the page, and generation_ lets it notice that the account has changed
 * meanwhile. Opening a study additionally waits for commentaryReady_, so the sheet starts with the
 * remembered choice.
 */
#include "dizododav_page_views.h"
#include "study_sheet.h"

#include <diro/dashboard/dash_backdrop.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/platform/keyed_serial_queue.h>
#include <diro/platform/text_helpers.h>
#include <diro/study/dizododav_library.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/bottom_sheet.h>
#include <diro/ui/focus.h>
#include <diro/ui/keys.h>
#include <diro/ui/max_size_box.h>

namespace diro::study::pages {

namespace {

// Reads the remembered commentary behind the writes of it still queued.
platform::Task<std::optional<std::string>> readRemembered(platform::PreferenceStore& store) {
  std::optional<std::string> value;
  // The queue's job returns nothing, so the result leaves through the captured value, which lives
  // in this coroutine's frame; awaiting the job means it is filled before it is returned.
  co_await platform::KeyedSerialQueues::shared().run(kDizododavCommentaryKey, [&store, &value]() -> platform::Task<void> {
    value = store.getString(kDizododavCommentaryKey);
    co_return;
  });
  co_return value;
}

// The id is taken by value because the coroutine outlives the call that started it. A write that
// reports false becomes an exception, so the caller handles a refusal and a thrown error in one
// catch.
platform::Task<void> writeRemembered(platform::PreferenceStore& store, std::string id) {
  platform::PreferenceWrite writing = store.setString(kDizododavCommentaryKey, id);
  const bool written = co_await writing;
  if (!written) throw StateError("Commentary preference unavailable.");
  co_return;
}

}  // namespace

DizododavPage::DizododavPage(DizododavPageServices services)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      services_(std::move(services)),
      commentary_(DizododavCommentaries::defaultCommentary().id),
      views_(std::make_unique<Views>()) {
  ui::setKey(*this, "dizododav-page");
  buildBar();
  pack_start(barSlot_, Gtk::PACK_SHRINK);
  auto content = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  // The plain pointer is taken before ownership of the box moves into chrome_ below.
  content_ = content.get();
  content_->pack_start(headerSlot_, Gtk::PACK_SHRINK);
  content_->pack_start(states_, Gtk::PACK_EXPAND_WIDGET);
  chrome_ = Gtk::make_managed<dashboard::DiroDashResponsiveChrome>(
      false, std::move(content), [](Gtk::Container& slot) -> Gtk::Widget* {
        auto* backdrop = Gtk::make_managed<dashboard::DiroDashBackdrop>();
        auto* box = Gtk::make_managed<ui::MaxSizeBox>(1080, std::nullopt);
        box->set_halign(Gtk::ALIGN_CENTER);
        auto* surface = Gtk::make_managed<dashboard::DiroDashSurface>(
            dashboard::DiroDashSurface::Options{.borderRadius = dashboard::CornerRadii::all(24), .frost = true});
        ui::setKey(*surface, "dizododav-tablet-frame");
        surface->add(slot);
        box->add(*surface);
        backdrop->add(*box);
        return backdrop;
      });
  pack_start(*chrome_, Gtk::PACK_EXPAND_WIDGET);
  // These three add the named children of views_->views, so they come before the first rebuild()
  // that picks one by name. Without a repository, buildReader() merely attaches an empty reader.
  buildReader();
  buildStudy();
  buildSaved();
  applyLook();
  pack_start(navSlot_, Gtk::PACK_SHRINK);
  // applyLook() returns early when the look already matches, so the navigation is built here
  // regardless.
  buildNavigation();

  // The whole page counts as study activity, whatever takes the event.
  activity_ = parts::reportActivity(*this, services_.interaction);
  if (services_.authController) account_ = services_.authController->listen([this] { accountChanged(); });
  // accountChanged() compares against this, so a notification that leaves the owner id unchanged
  // keeps the loaded material.
  lastOwner_ = services_.ownerIdProvider ? services_.ownerIdProvider() : std::string();
  // tablet() depends on the theme and width around the page, which can differ once it sits in a
  // window, so the look is chosen again then.
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) { applyLook(); });
  show_all_children();
  rebuild();
  lifetime_.spawn(readCommentary(), "Reading the remembered commentary");
  lifetime_.spawn(load(), "Loading the study library");
  lifetime_.spawn(loadSaved(), "Opening the saved material");
}

// The idle callback and the account listener both capture this and are dropped first. The lifetime
// ends before commentaryReady_ completes, so a runStudy() still waiting there resumes into its
// ticket check instead of opening a sheet.
DizododavPage::~DizododavPage() {
  pendingChapter_.disconnect();
  account_ = {};
  lifetime_.end();
  commentaryReady_.tryComplete();
}

platform::PreferenceStore& DizododavPage::preferences() const {
  return services_.preferences ? *services_.preferences : platform::PreferenceStore::shared();
}

// The old header leaves the slot before the assignment destroys it. Passing null simply empties
// the slot.
void DizododavPage::setProgressHeader(std::unique_ptr<DizododavProgressHeader> header) {
  if (header_) headerSlot_.remove(*header_);
  header_ = std::move(header);
  if (header_) {
    headerSlot_.pack_start(*header_, Gtk::PACK_SHRINK);
    header_->show_all();
  }
}

// Also serves the retry button, hence the reset of both flags and the redraw before the wait.
platform::Task<void> DizododavPage::load() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  loading_ = true;
  failed_ = false;
  rebuild();
  std::shared_ptr<StudyRepository> repository;
  try {
    auto loading = services_.repository();
    repository = co_await std::move(loading);
  } catch (const platform::OperationCancelled&) {
    throw;
  } catch (const std::exception&) {
  }
  ticket.check();
  loading_ = false;
  // A thrown error and a null repository end in the same failed state; cancellation has already
  // passed through above and is not shown as a failure.
  failed_ = !repository;
  repository_ = std::move(repository);
  // With a repository present and no verse list yet, this call also builds the reader.
  rebuild();
}

platform::Task<void> DizododavPage::loadSaved() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  const std::uint64_t generation = generation_;
  const std::string owner = services_.ownerIdProvider ? services_.ownerIdProvider() : std::string();
  std::shared_ptr<DizododavSaved> saved;
  bool failed = false;
  try {
    auto opening = DizododavSaved::open(owner, preferences());
    saved = co_await std::move(opening);
  } catch (const platform::OperationCancelled&) {
    throw;
  } catch (const std::exception&) {
    failed = true;
  }
  ticket.check();
  // If the account changes while its archive opens, accountChanged() raises generation_, say from
  // 4 to 5, and starts a new load; this one still holds 4 and leaves the page to the newer one.
  // The owner test below covers an id that changed before its notification arrived.
  if (generation != generation_) co_return;
  if (failed) {
    savedError_ = "Saved material could not be opened. Existing data has been preserved.";
  } else if ((services_.ownerIdProvider ? services_.ownerIdProvider() : std::string()) == owner) {
    saved_ = std::move(saved);
  }
  refreshSaved();
  // Verse rows look up saved_ when they are built, so they are built again to pick up the saved
  // and highlighted marks.
  if (views_->verses) views_->verses->rebuildRows();
}

platform::Task<void> DizododavPage::readCommentary() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  try {
    auto reading = readRemembered(preferences());
    std::optional<std::string> remembered = co_await std::move(reading);
    ticket.check();
    // An id that is no longer among the commentaries is ignored and the default stays.
    if (remembered && DizododavCommentaries::contains(*remembered)) commentary_ = *remembered;
  } catch (const platform::GuardLost&) {
    throw;
  } catch (const std::exception&) {
    // The first commentary stays.
  }
  // Reached after a failed read too, because runStudy() waits on this and would otherwise never
  // open a sheet.
  commentaryReady_.tryComplete();
}

// The choice takes effect at once, even if storing it fails. Writes share one queue key, so
// choosing A and then B stores them in that order and B remains.
void DizododavPage::rememberCommentary(const std::string& id) {
  commentary_ = id;
  platform::PreferenceStore& store = preferences();
  auto write = platform::KeyedSerialQueues::shared().run(kDizododavCommentaryKey,
                                                         [&store, id] { return writeRemembered(store, id); });
  // The coroutine receives its state as parameters, which are kept in its frame; captures would
  // live in the temporary lambda and be gone after the first suspension.
  lifetime_.spawn(
      [](platform::Task<void> write, DizododavPage* page, platform::LifetimeTicket ticket) -> platform::Task<void> {
        bool failed = false;
        try {
          co_await std::move(write);
        } catch (const std::exception&) {
          failed = true;
        }
        ticket.check();
        if (failed) parts::notice(*page, "Your commentary choice is active. It could not be saved for the next visit.");
      }(std::move(write), this, lifetime_.ticket()),
      "Remembering the commentary");
}

void DizododavPage::accountChanged() {
  if (lifetime_.ended()) return;
  const std::string owner = services_.ownerIdProvider ? services_.ownerIdProvider() : std::string();
  if (owner == lastOwner_) return;
  lastOwner_ = owner;
  // Raising the generation outdates work begun for the previous owner. saved_ is cleared before
  // refreshSaved(), so the view falls back to its opening state rather than listing the former
  // account's passages.
  ++generation_;
  saved_.reset();
  savedError_.reset();
  savedQueryField_.clear();
  savedQuery_.clear();
  savedFilter_ = 0;
  refreshSaved();
  lifetime_.spawn(loadSaved(), "Opening the saved material");
}

void DizododavPage::openStudy(std::string query, std::optional<bible::ElvarVerse> verse) {
  if (platform::diroTrimmedText(query).empty() || !repository_) return;
  if (services_.interaction) services_.interaction();
  if (Gtk::Window* window = ui::anchoringWindow(*this)) ui::FocusManager::of(*window).unfocus();
  lifetime_.spawn(runStudy(platform::diroTrimmedText(query), std::move(verse)), "Opening a study");
}

platform::Task<void> DizododavPage::runStudy(std::string query, std::optional<bible::ElvarVerse> verse) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  const std::uint64_t generation = generation_;
  // Waiting here also means the sheet cannot call rememberCommentary() before the initial read is
  // over, so that read does not overwrite a newer choice.
  co_await commentaryReady_;
  ticket.check();
  if (generation != generation_) co_return;
  auto sheet = std::make_unique<StudySheet>(StudySheetInputs{
      .repository = repository_,
      .query = query,
      .ownerIdProvider = services_.ownerIdProvider,
      .verse = std::move(verse),
      .archive = saved_,
      .authController = services_.authController,
      .defaultResources = services_.defaultResources,
      .commentaryResources = services_.commentaryResources,
      .commentary = commentary_,
      .rememberCommentary = [this](const std::string& id) { rememberCommentary(id); },
      .interaction = services_.interaction});
  ui::RouteResult closed =
      ui::showModalBottomSheet(*this, std::move(sheet), {.key = "study-sheet-route", .isScrollControlled = true});
  // The sheet shares the archive in saved_, so passages may have changed while it was open; both
  // places that show them are refreshed once it closes.
  co_await closed;
  ticket.check();
  if (generation != generation_) co_return;
  refreshSaved();
  if (views_->verses) views_->verses->rebuildRows();
}

platform::Task<void> DizododavPage::savePassage(bible::ElvarVerse verse) {
  if (!saved_) {
    parts::notice(*this, "Saved material is still opening.");
    co_return;
  }
  platform::LifetimeTicket ticket = lifetime_.ticket();
  const std::string owner = services_.ownerIdProvider ? services_.ownerIdProvider() : std::string();
  // The local pointer keeps the archive alive through the wait, even if accountChanged() resets
  // saved_ meanwhile.
  std::shared_ptr<DizododavSaved> saved = saved_;
  bool done = true;
  try {
    auto patching = saved->patchPassage(repository_->bible().label(verse.reference()), std::nullopt,
                                        verse.reference().key(), verse.text());
    co_await std::move(patching);
  } catch (const std::exception&) {
    done = false;
  }
  ticket.check();
  // After a change of owner the outcome concerns another account, so neither a redraw nor a notice
  // follows.
  if ((services_.ownerIdProvider ? services_.ownerIdProvider() : std::string()) != owner) co_return;
  if (done) {
    refreshSaved();
    if (views_->verses) views_->verses->rebuildRows();
  }
  parts::notice(*this, done ? "Passage saved." : "Could not save. Check available storage or archive limits.");
}

platform::Task<void> DizododavPage::removePassage(std::string reference) {
  if (!saved_) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  const std::string owner = services_.ownerIdProvider ? services_.ownerIdProvider() : std::string();
  std::shared_ptr<DizododavSaved> saved = saved_;
  bool done = true;
  try {
    auto removing = saved->removePassage(reference);
    co_await std::move(removing);
  } catch (const std::exception&) {
    done = false;
  }
  ticket.check();
  if (!done) {
    parts::notice(*this, "Could not remove saved passage.");
  } else if ((services_.ownerIdProvider ? services_.ownerIdProvider() : std::string()) == owner) {
    refreshSaved();
    if (views_->verses) views_->verses->rebuildRows();
  }
}

void DizododavPage::revisit(const DizododavSavedPassage& passage) {
  if (!repository_) return;
  try {
    const bible::ElvarReference reference = bible::ElvarReference::fromKey(passage.reference());
    // A key can be well formed and still name a verse this Bible lacks, so it is tested before the
    // verse is fetched.
    if (!repository_->bible().contains(reference)) return;
    openStudy(passage.label(), repository_->bible().verse(reference));
  } catch (const FormatError&) {
    // A reference that is not a verse key opens nothing.
  }
}

platform::Task<void> DizododavPage::refresh() {
  if (refreshing_) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // The flag blocks a second refresh and makes buildBar() show a spinner in place of the button.
  refreshing_ = true;
  buildBar();
  try {
    auto choosing = services_.chooseResource();
    std::vector<StudyModule> modules = co_await std::move(choosing);
    ticket.check();
    if (repository_) {
      for (const StudyModule& module : modules) repository_->add(module);
    }
    parts::notice(*this, "Library updated: " + std::to_string(modules.size()) + " verified resources.");
  } catch (const platform::GuardLost&) {
    throw;
  } catch (const std::exception&) {
    // A failure can also arrive after the page has ended, so the ticket is checked before the
    // notice.
    ticket.check();
    parts::notice(*this, "Library update unavailable. Bundled sources remain ready.");
  }
  refreshing_ = false;
  buildBar();
  rebuild();
}

void DizododavPage::select(View view) {
  // rebuild() sets the tabs with set_active(), which emits their toggled signal; the flag keeps
  // that from coming back here.
  if (selecting_) return;
  view_ = view;
  rebuild();
}

// Does not check the range itself: the reader's controls offer existing chapters, and a chapter
// that cannot be read gives an empty list.
void DizododavPage::showChapter(std::int64_t book, std::int64_t chapter) {
  book_ = book;
  chapter_ = chapter;
  buildReader();
}

}  // namespace diro::study::pages
