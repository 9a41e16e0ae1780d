/*
 * Shows the OstrelTube screen: a video search, a reading made from a chosen video with questions
 * beneath it, and the notes saved from readings. An operation that awaits the client or the store
 * checks ready(), raises a generation, sets progress_, and applies the answer while its ticket
 * still holds; finish() then clears progress_. Changes go into the page's fields and call
 * stateSoon_.ask(), after which showState() derives the top bar and the list's rows from those
 * fields. An account change that makes the client no longer current ends the page until
 * replaceInputs() brings a new client.
 */
#include <diro/media/pages/ostrel_tube_page.h>

#include "tube_dialogs.h"
#include "tube_document.h"
#include "tube_rows.h"
#include "tube_selectable_text.h"
#include "tube_text_styles.h"
#include "tube_views.h"

#include "tube_controls.h"

#include <diro/dashboard/action_finish.h>
#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/dashboard/dash_backdrop.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/media/ostrel_tube_note_text.h>
#include <diro/page_services/appearance.h>
#include <diro/platform/errors.h>
#include <diro/platform/text_helpers.h>
#include <diro/platform/utf16_text.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/button_finish.h>
#include <diro/ui/keys.h>
#include <diro/ui/tinted_icon.h>
#include <diro/ui/focus.h>
#include <diro/ui/list_view.h>
#include <diro/ui/widget_tree.h>

#include <gtkmm/window.h>

#include <chrono>
#include <cstdio>

namespace diro::media {
namespace {

constexpr const char* kEnded = "This OstrelTube session has ended. Reopen it to continue.";
constexpr const char* kGeneric = "OstrelTube could not complete this request. Please try again.";
// The column width handed to the rows while the page is not in tablet layout; in tablet layout
// rows() passes no width at all.
constexpr int kPhoneWidth = 720;
// The number of saved notes shown after a load, and the number each press of Load more adds.
constexpr int kShownNotes = 25;
// A question and its answer are two entries, so 20 keeps the last ten exchanges. Older ones also
// drop out of the history that ask() sends.
constexpr std::size_t kShownEntries = 20;
// The page's own rows (the loading block, the search view, the notice, the conversation).
constexpr const char* kPageScope = "ostrel-tube";

// For a button action that must return a task but has nothing left to do.
platform::Task<void> nothing() { co_return; }

// What a call of the client or the store ended with: its value, or what it failed with.
template <class T>
struct Outcome {
  // Optional so that an outcome can start empty even when T has no default constructor. After
  // outcomeOf() exactly one of the two members is set.
  std::optional<T> value;
  std::exception_ptr failure;
};

template <class T>
platform::Task<Outcome<T>> outcomeOf(platform::Task<T> call) {
  // A thrown error is handed on as a value, so callers can check their ticket before they deal
  // with it, and success and failure both end in the same finish() call.
  Outcome<T> outcome;
  try {
    outcome.value = co_await std::move(call);
  } catch (...) {
    outcome.failure = std::current_exception();
  }
  co_return outcome;
}

// An icon control of the top bar: the icon in `ink`, the finish the bar gives it.
Gtk::Button& barIcon(const char* icon, const std::string& tooltip, const std::string& key, ui::Argb ink,
                     bool enabled) {
  auto* button = Gtk::make_managed<ui::FinishedButton>(ui::ButtonFinish{});
  button->add(*Gtk::make_managed<ui::TintedIcon>(icon, 22, ink));
  button->get_style_context()->add_class("diro-icon");
  button->set_tooltip_text(tooltip);
  // The button holds an icon and no text, so a screen reader needs the name set here.
  if (auto accessible = button->get_accessible()) accessible->set_name(tooltip);
  if (!key.empty()) ui::setKey(*button, key);
  button->set_sensitive(enabled);
  return *button;
}

}  // namespace

DiroOstrelTubePage::DiroOstrelTubePage(Inputs inputs) : DiroOstrelTubePage(std::move(inputs), Options()) {}

DiroOstrelTubePage::DiroOstrelTubePage(Inputs inputs, Options options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      inputs_(std::move(inputs)),
      options_(std::move(options)),
      zone_(options_.timeZone ? *options_.timeZone : platform::DiroLocalTimeZone()),
      model_(std::make_unique<ui::DescribedRowModel>()) {
  // ready() and rows() use the client without a null check, so it has to be present from the
  // start. The note store may be missing, and its users check for that.
  if (!inputs_.client || !inputs_.accountController) {
    throw ArgumentError("OstrelTube needs a lesson client and the account controller.");
  }
  get_style_context()->add_class("diro-scaffold");
  ui::setKey(*this, "ostrel-tube-page");
  pack_start(barSlot_, Gtk::PACK_SHRINK);
  setUpChrome();
  followAccount(inputs_.accountController);

  const std::string initial = platform::diroTrimmedText(options_.initialQuery.value_or(""));
  // The length is counted in UTF-16 units after trimming: a query of exactly 100 is used, while
  // one of 101 leaves the search field empty and starts no search.
  if (!initial.empty() && platform::utf16Length(initial) <= 100) {
    query_.setText(initial);
    firstFrame_ = ui::addPostFrameCallback(*this, [this] {
      // Asked when the frame comes, not now, because the account may have changed in between.
      if (ready()) lifetime_.spawn(search(), "Searching OstrelTube");
    });
  }
  // The appearance scope is looked up through the widget tree, so the subscription has to wait
  // until the page is anchored in a window. Anchoring again replaces the earlier subscription.
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    page_services::DiroAppearanceController* appearance = page_services::DiroAppearanceScope::maybeOf(*this);
    appearanceSubscription_ = appearance ? appearance->listen([this] { restyleSoon_.ask(); }) : platform::Subscription();
    restyle();
  });
  materialWatch_ = std::make_unique<dashboard::DiroDashMaterialWatch>(*this, [this] { restyleSoon_.ask(); });
  // Restyling changes widgets, so it is asked for rather than done in the middle of a size
  // allocation. The comparison with tablet_ stops the allocations that a restyle causes from
  // asking for another one.
  signal_size_allocate().connect([this](Gtk::Allocation&) {
    if (dashboard::diroIsTablet(*this) != tablet_) restyleSoon_.ask();
  });
  // Gives the page its first bar and rows without waiting for the anchoring callback.
  restyle();
  show_all_children();
}

DiroOstrelTubePage::~DiroOstrelTubePage() {
  // Ending both comes first: an operation that resumes later finds its ticket no longer holding
  // and returns before it touches the page. The callbacks cancelled below capture `this` as well.
  generations_.end();
  lifetime_.end();
  firstFrame_.cancel();
  pendingScroll_.cancel();
  accountSubscription_ = {};
  appearanceSubscription_ = {};
  anchoring_ = {};
  materialWatch_.reset();
  // The list goes before the rows' model it shows (taken out only, it stayed alive for good).
  if (chrome_) {
    ui::removeAndDestroy(*this, *chrome_);
    chrome_ = nullptr;
    list_ = nullptr;
  }
  closeInputs();
}

void DiroOstrelTubePage::setUpChrome() {
  auto list = std::make_unique<ui::ListView>(
      *model_, [this](int index) { return model_->build(index); },
      ui::ListViewOptions{.padding = {16, 16, 16, 32}, .dropFocusOnDrag = true});
  ui::setKey(*list, "ostrel-tube-scroll");
  // Taken before the list moves into the chrome, which owns it from then on; list_ is just a
  // borrowed pointer and is cleared together with chrome_.
  list_ = list.get();
  chrome_ = Gtk::make_managed<dashboard::DiroDashResponsiveChrome>(false, std::move(list), [](Gtk::Container& slot) {
    auto* backdrop = Gtk::make_managed<dashboard::DiroDashBackdrop>();
    slot.set_margin_start(8);
    slot.set_margin_end(8);
    backdrop->add(slot);
    return backdrop;
  });
  pack_start(*chrome_, Gtk::PACK_EXPAND_WIDGET);
}

void DiroOstrelTubePage::followAccount(std::shared_ptr<accounts::DiroAuthController> controller) {
  inputs_.accountController = std::move(controller);
  // Assigning the new subscription lets go of the former one, so a replaced controller stops
  // reporting to this page.
  accountSubscription_ = inputs_.accountController->listen([this] { accountChanged(); });
}

// After accountChanged() the same client and store are closed again by the destructor or when
// replaceInputs() swaps the client, so their close() has to bear a second call.
void DiroOstrelTubePage::closeInputs() {
  if (inputs_.noteStore) inputs_.noteStore->close();
  if (inputs_.client) inputs_.client->close();
}

// progress_ covers a running request and busy_ the time the reading dialog is open. Either one
// holds back the other operations, so a second press during a search returns at once.
bool DiroOstrelTubePage::ready() const {
  return !ended_ && inputs_.client->isCurrent() && !progress_ && !busy_;
}

std::vector<DiroOstrelTubeTurn> DiroOstrelTubePage::conversation() const {
  std::vector<DiroOstrelTubeTurn> turns;
  // Copies just the turns. The continuity turn that ask() sends ahead of them is left out, as is
  // each entry's mark for outside knowledge.
  for (const TubeChatEntry& entry : conversation_) turns.push_back(entry.turn);
  return turns;
}

// ---- the helpers every operation shares

platform::LifetimeTicket DiroOstrelTubePage::raiseGeneration() {
  // Tickets taken before this call stop holding, which is how a new operation or an account change
  // makes late answers harmless to the state.
  generations_.nextGeneration();
  return generations_.ticket();
}

// Stricter than the ticket alone: the client can cease to be current before the account listener
// has raised a generation, and an answer arriving then is dropped.
bool DiroOstrelTubePage::accept(const platform::LifetimeTicket& ticket) const {
  return ticket.holds() && !ended_ && inputs_.client->isCurrent();
}

void DiroOstrelTubePage::fail(std::exception_ptr error, const platform::LifetimeTicket& ticket) {
  if (!ticket.holds()) return;
  try {
    std::rethrow_exception(error);
  } catch (const DiroOstrelTubeFailure& failure) {
    // A failure of this type carries a message meant for the reader. Anything else falls to the
    // general text below, so internal error wording does not reach the page.
    notice_ = failure.message();
  } catch (...) {
    notice_ = kGeneric;
  }
  stateSoon_.ask();
}

void DiroOstrelTubePage::finish(const platform::LifetimeTicket& ticket) {
  // Without this check an overtaken operation would clear the progress_ of the newer one and make
  // the page ready too early.
  if (!ticket.holds()) return;
  progress_.reset();
  stateSoon_.ask();
}

void DiroOstrelTubePage::scrollTop() {
  // One scroll waits at a time and the latest request wins, so a jump to the top also drops a
  // pending scroll to the end.
  pendingScroll_.cancel();
  pendingScroll_ = ui::addPostFrameCallback(*list_, [this] {
    if (list_->get_mapped()) list_->jumpToOffset(0);
  });
}

void DiroOstrelTubePage::scrollToEnd() {
  pendingScroll_.cancel();
  pendingScroll_ = ui::addPostFrameCallback(*list_, [this] {
    // With no rows the index would be count() - 1 = -1, so an empty list is left alone.
    if (list_->get_mapped() && model_->count() > 0) {
      list_->scrollToIndex(model_->count() - 1, 1.0, std::chrono::milliseconds(250));
    }
  });
}

void DiroOstrelTubePage::unfocus() {
  if (auto* focus = ui::FocusManager::maybeOf(*this)) focus->unfocus();
}

// ---- the operations

platform::Task<void> DiroOstrelTubePage::search() {
  if (!ready()) co_return;
  unfocus();
  const platform::LifetimeTicket ticket = raiseGeneration();
  const std::string query = platform::diroTrimmedText(query_.text());
  savedList_ = false;
  openedNote_.reset();
  noteId_.reset();
  saved_ = false;
  progress_ = "Finding videos with ready transcripts…";
  // Reset to no value, not to an empty list: rows() takes an empty list to mean a search that
  // found nothing.
  results_.reset();
  notice_.reset();
  leaveLesson();
  stateSoon_.ask();
  scrollTop();

  // The local pointer keeps this client alive through the await even if replaceInputs() swaps the
  // page's own.
  std::shared_ptr<DiroOstrelTubeClient> client = inputs_.client;
  platform::Task<Outcome<std::vector<DiroYoutubeVideo>>> calling = outcomeOf(client->search(query));
  Outcome<std::vector<DiroYoutubeVideo>> found = co_await std::move(calling);
  // This has to be the first thing after the await: the page may be gone by now, and the ticket
  // can be asked without touching any member.
  if (!ticket.holds()) co_return;
  if (found.failure) {
    fail(found.failure, ticket);
  } else if (accept(ticket)) {
    results_ = std::move(found.value);
    // Set together with the results it belongs to, so a failed search leaves the former topic.
    // Later it goes into createLesson() and into the saved note's text.
    topic_ = query;
  }
  finish(ticket);
}

// The video is taken by value because results_ and the card that started this may be replaced
// while the dialog is open.
platform::Task<void> DiroOstrelTubePage::chooseLesson(DiroYoutubeVideo video) {
  if (!ready()) co_return;
  // The generation is remembered but not raised, since opening the dialog changes nothing yet.
  // busy_ blocks other operations meanwhile, while progress_ stays unset so that the results
  // remain on screen behind the dialog.
  const platform::LifetimeTicket remembered = generations_.ticket();
  std::shared_ptr<DiroOstrelTubeClient> client = inputs_.client;
  busy_ = true;
  stateSoon_.ask();
  const TubeLook look = tubeLookOf(*this, tablet_);
  ui::RouteResult dialog = showTubeReadingDialog(*this, look, video);
  std::optional<std::string> choice = co_await dialog.as<std::string>();
  // The ticket is tested first so that a destroyed page is not read. When it no longer holds,
  // busy_ is left alone too, because whoever raised the generation has already dealt with it.
  if (!remembered.holds() || ended_ || inputs_.client != client || !client->isCurrent()) co_return;
  busy_ = false;
  stateSoon_.ask();
  if (!choice) co_return;

  const platform::LifetimeTicket ticket = raiseGeneration();
  // Anything other than "short" counts as "long", so version has one of two values from here on.
  const std::string version = *choice == "short" ? "short" : "long";
  progress_ = "Preparing your " + version + " reading…";
  notice_.reset();
  scrollTop();
  const std::string topic = topic_;
  platform::Task<Outcome<DiroOstrelTubeLesson>> calling = outcomeOf(client->createLesson(video, topic, version));
  Outcome<DiroOstrelTubeLesson> made = co_await std::move(calling);
  if (!ticket.holds()) co_return;
  if (made.failure) {
    fail(made.failure, ticket);
  } else if (accept(ticket)) {
    lesson_ = std::move(made.value);
    // The rows share this unchanging copy, so they can go on reading it after leaveLesson() has
    // reset lesson_.
    shownLesson_ = std::make_shared<const DiroOstrelTubeLesson>(*lesson_);
    // A new group with its own name for each reading (tube-document-1, then tube-document-2) keeps
    // a text selection from carrying over to the next document.
    selection_ = std::make_shared<TubeSelectionGroup>("tube-document-" + std::to_string(++lessonCount_));
    openedNote_.reset();
    savedList_ = false;
    // The id is fixed when the reading is made, so saving again after a failure writes under the
    // same id instead of creating a second note.
    noteId_ = diroNewTubeNoteId();
    version_ = version;
    saved_ = false;
    continuity_ = tubeContinuityTurn(lesson_->document);
    conversation_.clear();
    ++conversationRevision_;
    question_.clear();
    scrollTop();
  }
  finish(ticket);
}

platform::Task<void> DiroOstrelTubePage::ask() {
  if (!ready() || !lesson_) co_return;
  const std::string question = platform::diroTrimmedText(question_.text());
  if (question.empty()) co_return;
  unfocus();
  const platform::LifetimeTicket ticket = raiseGeneration();
  progress_ = "Ostrel is considering your question…";
  notice_.reset();
  stateSoon_.ask();

  std::vector<DiroOstrelTubeTurn> history;
  // The continuity turn leads the history but is not part of conversation_, so it is not shown and
  // does not count towards the 20 entries. The new question is passed separately and joins the
  // conversation once it has been answered.
  if (continuity_) history.push_back(*continuity_);
  for (const TubeChatEntry& entry : conversation_) history.push_back(entry.turn);
  const std::string videoId = lesson_->video.id;
  std::shared_ptr<DiroOstrelTubeClient> client = inputs_.client;
  platform::Task<Outcome<DiroOstrelTubeChatReply>> calling = outcomeOf(client->ask(videoId, std::move(history), question));
  Outcome<DiroOstrelTubeChatReply> reply = co_await std::move(calling);
  if (!ticket.holds()) co_return;
  if (reply.failure) {
    fail(reply.failure, ticket);
  } else if (accept(ticket)) {
    conversation_.push_back({{"user", question}, false});
    conversation_.push_back({{"assistant", reply.value->answer}, reply.value->usesOutsideKnowledge});
    // With 20 entries already kept, a new exchange makes 22 and the two oldest go. Entries come
    // and go in pairs, so the list still begins with a question.
    if (conversation_.size() > kShownEntries) {
      conversation_.erase(conversation_.begin(),
                          conversation_.begin() + static_cast<std::ptrdiff_t>(conversation_.size() - kShownEntries));
    }
    ++conversationRevision_;
    // Cleared on success alone; after a failure the question stays in the field to be sent again.
    question_.clear();
    scrollToEnd();
  }
  finish(ticket);
}

void DiroOstrelTubePage::results() {
  if (!ready()) return;
  raiseGeneration();
  // Back goes one step at a time. From an opened note it returns to the saved list, as savedList_
  // stays true; from the list or a reading it returns to the search view, where results_ is still
  // kept.
  if (openedNote_) {
    openedNote_.reset();
    notice_.reset();
  } else {
    savedList_ = false;
    openedNote_.reset();
    leaveLesson();
    notice_.reset();
    question_.clear();
  }
  scrollTop();
  // Asked for, not done here, because showState() may replace the very button whose press led to
  // this call.
  stateSoon_.ask();
}

platform::Task<void> DiroOstrelTubePage::showSavedTubes() {
  if (!ready()) co_return;
  if (!inputs_.noteStore) {
    notice_ = "Local tube notes are unavailable in this session.";
    stateSoon_.ask();
    co_return;
  }
  const platform::LifetimeTicket ticket = raiseGeneration();
  // Set before the load, so a failure still leaves the reader in the saved list, where the notice
  // and the retry button appear. results_ is kept for the way back.
  savedList_ = true;
  openedNote_.reset();
  savedNotes_.clear();
  leaveLesson();
  question_.clear();
  progress_ = "Opening your saved tubes…";
  notice_.reset();
  stateSoon_.ask();

  std::shared_ptr<DiroOstrelTubeNoteStore> store = inputs_.noteStore;
  platform::Task<Outcome<std::vector<DiroProductivityNote>>> calling = outcomeOf(store->loadAll());
  Outcome<std::vector<DiroProductivityNote>> notes = co_await std::move(calling);
  if (!ticket.holds()) co_return;
  if (notes.failure) {
    notice_ = "Your saved tubes could not be read. They were kept unchanged. Try again.";
  } else if (accept(ticket)) {
    savedNotes_ = std::move(*notes.value);
    // Every successful load starts again at 25, however far the list had been extended before.
    visibleCount_ = kShownNotes;
    scrollTop();
  }
  finish(ticket);
}

void DiroOstrelTubePage::loadMore() {
  if (!ready()) return;
  // This may pass the number of notes; addSavedRows() cuts it back to what there is.
  visibleCount_ += kShownNotes;
  stateSoon_.ask();
}

platform::Task<void> DiroOstrelTubePage::openSavedTube(std::string id) {
  if (!ready() || !inputs_.noteStore) co_return;
  const platform::LifetimeTicket ticket = raiseGeneration();
  progress_ = "Opening this tube…";
  notice_.reset();
  stateSoon_.ask();

  std::shared_ptr<DiroOstrelTubeNoteStore> store = inputs_.noteStore;
  platform::Task<Outcome<DiroProductivityNote>> calling = outcomeOf(store->get(id));
  Outcome<DiroProductivityNote> note = co_await std::move(calling);
  if (!ticket.holds()) co_return;
  if (note.failure) {
    notice_ = "This saved tube could not be opened. Try again.";
  } else if (accept(ticket)) {
    openedNote_ = std::move(note.value);
    leaveLesson();
    question_.clear();
    scrollTop();
  }
  finish(ticket);
}

platform::Task<void> DiroOstrelTubePage::saveTube() {
  if (!ready() || !lesson_ || saved_ || !inputs_.noteStore) co_return;
  const platform::LifetimeTicket ticket = raiseGeneration();
  // chooseLesson() sets the id together with the reading, so this normally keeps the existing one.
  if (!noteId_) noteId_ = diroNewTubeNoteId();
  progress_ = "Saving this tube on your device…";
  notice_.reset();
  stateSoon_.ask();

  const std::string id = *noteId_;
  const std::string title = tubeNoteTitle(lesson_->document);
  // Title and text are composed before the await, so the store gets the reading as it was when the
  // button was pressed.
  const std::string text = tubeNoteText(*lesson_, version_, topic_, options_.videoWebHost);
  std::shared_ptr<DiroOstrelTubeNoteStore> store = inputs_.noteStore;
  platform::Task<Outcome<DiroProductivityNote>> calling = outcomeOf(store->save(id, text, title));
  const Outcome<DiroProductivityNote> kept = co_await std::move(calling);
  if (!ticket.holds()) co_return;
  if (kept.failure) {
    notice_ = "This tube could not be saved. Your existing notes were kept. Try again.";
  } else if (accept(ticket)) {
    saved_ = true;
  }
  finish(ticket);
}

platform::Task<void> DiroOstrelTubePage::openSource(std::string address) {
  // A lifetime ticket, not a generation: opening a link leaves the shown state alone, so it
  // neither cancels a running request nor is cancelled by the next one.
  const platform::LifetimeTicket alive = lifetime_.ticket();
  // The copy keeps the opener callable through the await even if replaceInputs() sets another.
  SourceOpener opener = inputs_.sourceOpener;
  // Having no opener counts as a failure, so the reader gets the same notice as when opening
  // throws.
  bool failed = !opener;
  if (opener) {
    try {
      platform::Task<void> opening = opener(address);
      co_await std::move(opening);
    } catch (...) {
      failed = true;
    }
  }
  if (!alive.holds() || !failed) co_return;
  notice_ = "The source could not be opened. Please try again.";
  stateSoon_.ask();
}

std::string DiroOstrelTubePage::studyAddress(const std::string& path) const {
  // The path has to bring its own leading slash, as both paths in info() do.
  return "https://" + options_.studyHost + path;
}

void DiroOstrelTubePage::info() {
  const platform::LifetimeTicket alive = lifetime_.ticket();
  // The dialog may outlive the screen: its study buttons then do nothing.
  auto study = [this, alive](std::string path) -> TubeAction {
    // A plain lambda, not a coroutine: its captures are read before openSource() is entered, and
    // that call has its own copy of the address, so the dialog may drop the button while the link
    // is opening.
    return [this, alive, path]() -> platform::Task<void> {
      if (!alive.holds()) return nothing();
      return openSource(studyAddress(path));
    };
  };
  (void)showTubeAboutDialog(*this, tubeLookOf(*this, tablet_), study("/21252317/"), study("/21574747/"));
}

// Leaves results_, noteId_, saved_ and notice_ to the caller. The revision goes up even when the
// conversation was empty, which at worst rebuilds one row.
void DiroOstrelTubePage::leaveLesson() {
  lesson_.reset();
  continuity_.reset();
  conversation_.clear();
  ++conversationRevision_;
}

// Leaves topic_ and notice_ alone, as its callers treat these differently.
void DiroOstrelTubePage::clearViews() {
  progress_.reset();
  busy_ = false;
  results_.reset();
  leaveLesson();
  openedNote_.reset();
  noteId_.reset();
  savedNotes_.clear();
  savedList_ = false;
  saved_ = false;
  query_.clear();
  question_.clear();
}

void DiroOstrelTubePage::accountChanged() {
  // The controller may report changes that leave this client current; those are ignored. Once
  // ended_ is set, ready() stays false until replaceInputs() brings another client.
  if (ended_ || inputs_.client->isCurrent() || lifetime_.ended()) return;
  closeInputs();
  raiseGeneration();
  clearViews();
  ended_ = true;
  topic_.clear();
  notice_ = kEnded;
  stateSoon_.ask();
}

void DiroOstrelTubePage::replaceInputs(Inputs inputs) {
  if (!inputs.client || !inputs.accountController) {
    throw ArgumentError("OstrelTube needs a lesson client and the account controller.");
  }
  // Both checks above come before any change, so a call that throws leaves the page as it was.
  if (inputs.accountController != inputs_.accountController) followAccount(inputs.accountController);
  inputs_.sourceOpener = std::move(inputs.sourceOpener);
  if (inputs.client != inputs_.client) {
    // The old store and client are closed while inputs_ still points to them; after the
    // assignments below they could no longer be reached from here.
    closeInputs();
    inputs_.client = std::move(inputs.client);
    inputs_.noteStore = std::move(inputs.noteStore);
    raiseGeneration();
    clearViews();
    notice_.reset();
    ended_ = false;
  } else if (inputs.noteStore != inputs_.noteStore) {
    // A new store alone does not end the reading: lesson_, results_ and noteId_ stay, and saved_
    // goes back to false so that the reading can be saved to the new store.
    if (inputs_.noteStore) inputs_.noteStore->close();
    inputs_.noteStore = std::move(inputs.noteStore);
    raiseGeneration();
    busy_ = false;
    progress_.reset();
    notice_.reset();
    openedNote_.reset();
    savedNotes_.clear();
    savedList_ = false;
    saved_ = false;
  }
  stateSoon_.ask();
}

// ---- what is shown

void DiroOstrelTubePage::restyle() {
  restyleSoon_.cancel();
  tablet_ = dashboard::diroIsTablet(*this);
  chrome_->setTablet(tablet_);
  // The signature holds no colours, so a change of theme alone would leave the old bar in place.
  // Emptying it forces showBar() to build a new one.
  barSignature_.clear();
  showState();
  // The content strings made in rows() do not mention the look, so rows whose content is unchanged
  // have to be rebuilt explicitly.
  model_->rebuildAll();
}

void DiroOstrelTubePage::showState() {
  stateSoon_.cancel();
  auto look = std::make_shared<const TubeLook>(tubeLookOf(*this, tablet_));
  showBar(*look);
  model_->assign(rows(look));
}

void DiroOstrelTubePage::showBar(const TubeLook& look) {
  const bool back = lesson_.has_value() || savedList_;
  const std::string tooltip = savedList_ ? "Back" : "Back to results";
  const bool presented = dashboard::DiroDashPresentation::maybeOf(*this) != nullptr;
  const bool isReady = ready();
  // For the saved list without a presentation, awake and ready, this gives "1Back011". The bar is
  // rebuilt when the text differs, so whatever changes the bar between restyles has to be part of
  // it.
  const std::string signature = std::to_string(back) + tooltip + std::to_string(presented) +
                                std::to_string(look.awake) + std::to_string(isReady);
  if (signature == barSignature_ && bar_) return;
  barSignature_ = signature;

  // Under a presentation the icons are drawn in the bar's own colour (the page's ink is for its
  // ground, not for the bar). Without one they take the appearance's shared finish, drawn in its
  // light edge colour (the theme's ink may not read on the deep fill).
  std::optional<ui::ButtonFinish> finish;
  ui::Argb ink = look.theme.appBar.iconColor.value_or(look.theme.appBar.foreground);
  // A fully transparent icon colour would make the icons vanish, so the surface's text colour
  // takes its place.
  if (ui::alphaOf(ink) == 0) ink = look.theme.colorScheme.onSurface;
  if (!presented) {
    finish = look.awake ? dashboard::diroAwakeActionFinish() : dashboard::diroItalianActionFinish();
    if (const std::optional<ui::BorderSide> edge = finish->side.resolve({ui::WidgetState::focused})) ink = edge->color;
  }
  dashboard::DiroAppBar::Options options;
  auto* title = Gtk::make_managed<Gtk::Label>("OstrelTube");
  title->get_style_context()->add_class("diro-app-bar-title");
  title->set_xalign(0);
  options.title = title;
  if (back) {
    Gtk::Button& leading = barIcon("go-previous-symbolic", tooltip, "ostrel-tube-results", ink, isReady);
    leading.signal_clicked().connect(sound::DiroOsSoundControls::press(leading, [this] { results(); }));
    options.leading = &leading;
  }
  Gtk::Button& savedTubes = barIcon("user-bookmarks-symbolic", "Saved tubes", "ostrel-tube-saved", ink, isReady);
  savedTubes.signal_clicked().connect(
      sound::DiroOsSoundControls::pressAwaiting(savedTubes, [this] { return showSavedTubes(); }));
  Gtk::Button& about = barIcon("dialog-information-symbolic", "About OstrelTube", "ostrel-tube-info", ink, true);
  about.signal_clicked().connect(sound::DiroOsSoundControls::press(about, [this] { info(); }));
  options.actions = {&savedTubes, &about};
  options.buttonFinish = finish;
  // Assigning destroys the previous bar, which also takes it out of barSlot_, so the slot holds
  // one bar when the new one is packed.
  bar_ = std::make_unique<dashboard::DiroAppBar>(std::move(options));
  barSlot_.pack_start(*bar_, Gtk::PACK_SHRINK);
  bar_->show_all();
}

std::string DiroOstrelTubePage::savedDate(const DiroProductivityNote& note) const {
  // The day depends on zone_: a note written at 23:30 UTC falls on the next day in a zone two
  // hours ahead.
  const platform::LocalDate date = zone_.dateOf(note.createdAt);
  // A four-digit year with two dashes and two-digit month and day takes 10 characters and the
  // closing null, which fits in 16.
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

// The rows of one state being gathered, all drawn with one look at one width.
struct TubeRowContext {
  // Shared with the row builders, which run after this context is gone; for the same reason add(),
  // paragraph() and button() capture copies and not the context itself.
  std::shared_ptr<const TubeLook> look;
  std::optional<int> width;
  bool ready = false;
  std::vector<ui::DescribedRow> rows;

  void add(std::string_view scope, const std::string& id, std::string content, TubeBuild build) {
    rows.push_back({tubeRowKey(scope, id), std::move(content), std::move(build)});
  }
  // A paragraph in one of the theme's text styles, `top` pixels below the row above.
  void paragraph(std::string_view scope, const std::string& id, std::string text, ui::TextStyle ui::TextTheme::*style,
                 int top) {
    add(scope, id, "", [look = look, width = width, text = std::move(text), style, top] {
      return tubeInColumn(tubeParagraph(*look, text, look->theme.textTheme.*style), width, top);
    });
  }
  // A button that is enabled while the screen is ready (or always), `top` pixels below.
  void button(std::string_view scope, const std::string& id, std::function<Gtk::Button&()> make, bool always, int top) {
    // The enabled state is part of the content as well as captured, so a button's row changes when
    // the page becomes ready or busy.
    add(scope, id, always || ready ? "enabled" : "disabled", [width = width, make = std::move(make), on = always || ready, top] {
      Gtk::Button& made = make();
      made.set_sensitive(on);
      return tubeInColumn(made, width, top);
    });
  }
};

std::vector<ui::DescribedRow> DiroOstrelTubePage::rows(std::shared_ptr<const TubeLook> look) {
  TubeRowContext context{look, tablet_ ? std::nullopt : std::optional<int>(kPhoneWidth), ready(), {}};
  const std::optional<int> width = context.width;
  const bool isReady = context.ready;

  // With a reading open its document stays on screen, and the progress of a question or a save
  // appears in the conversation panel instead.
  if (progress_ && !lesson_) {
    context.add(kPageScope, "loading", *progress_, [look, width, message = *progress_] {
      return tubeInColumn(tubeLoadingBlock(*look, message), width);
    });
  }
  if (!progress_ && !lesson_ && !savedList_) {
    const bool signedIn = inputs_.client->isCurrent();
    const bool personalised = inputs_.client->hasContextSelector();
    context.add(kPageScope, "search", std::to_string(isReady) + std::to_string(signedIn) + std::to_string(personalised),
                [this, look, width, isReady, signedIn, personalised] {
                  TubeSearchView view{.look = *look,
                                      .query = &query_,
                                      .ready = isReady,
                                      .signedIn = signedIn,
                                      .personalised = personalised,
                                      .submit = [this] { lifetime_.spawn(search(), "Searching OstrelTube"); },
                                      .search = [this] { return search(); },
                                      .showSaved = [this] { return showSavedTubes(); }};
                  return tubeInColumn(tubeSearchView(view), width);
                });
  }
  // A reading shows its notice in the conversation panel, so the box here is for the other states.
  if (notice_ && !lesson_) {
    context.add(kPageScope, "notice", *notice_, [look, width, notice = *notice_] {
      return tubeInColumn(tubeNoticeBox(*look, notice), width, 16);
    });
  }

  if (lesson_) {
    const bool saveEnabled = isReady && !saved_ && inputs_.noteStore != nullptr;
    for (ui::DescribedRow& row : tubeDocumentRows({.lesson = shownLesson_,
                                          .group = selection_,
                                          .look = *look,
                                          .maxWidth = width,
                                          .saved = saved_,
                                          .saveEnabled = saveEnabled,
                                          .save = [this] { return saveTube(); },
                                          .openSource = [this, url = lesson_->sourceUrl(options_.videoWebHost)] {
                                            return openSource(url);
                                          }})) {
      context.rows.push_back(std::move(row));
    }
    // The panel reads conversation_ through a pointer, so the revision stands in for its entries.
    // At revision 3, ready and with nothing to report, this is "3|1||"; while a question runs, the
    // 1 becomes 0 and the progress text follows it.
    const std::string content = std::to_string(conversationRevision_) + "|" + std::to_string(isReady) + "|" +
                                progress_.value_or("") + "|" + notice_.value_or("");
    context.add(kPageScope, "conversation", content, [this, look, width, isReady] {
      TubeConversationView view{.look = *look,
                                .entries = &conversation_,
                                .progress = progress_,
                                .notice = notice_,
                                .question = &question_,
                                .ready = isReady,
                                .ask = [this] { return ask(); }};
      return tubeInColumn(tubeConversationPanel(view), width, 20);
    });
  } else if (savedList_ && !progress_) {
    addSavedRows(context);
  } else if (!progress_ && results_ && results_->empty()) {
    // An empty list means a finished search without hits. Before any search results_ has no value,
    // and neither this line nor the heading below appears.
    context.paragraph(kPageScope, "no-results", "No videos with ready transcripts were found. Try another topic.",
                      &ui::TextTheme::bodyLarge, 20);
  } else if (!progress_ && results_) {
    context.paragraph(kPageScope, "results-heading", "Choose a reading", &ui::TextTheme::titleLarge, 24);
    for (const DiroYoutubeVideo& video : *results_) {
      // The card captures its own copy of the video, since results_ may be cleared before the row
      // is built or pressed.
      context.add("tube-results", video.id, video.title + (isReady ? "|ready" : "|busy"), [this, look, width, video, isReady] {
        return tubeInColumn(tubeResultCard(*look, video, isReady,
                                           [this, video] { lifetime_.spawn(chooseLesson(video), "Choosing a reading"); }),
                            width, 10);
      });
    }
  }
  // rows is a member of a local object, so a plain return would copy the whole vector.
  return std::move(context.rows);
}

void DiroOstrelTubePage::addSavedRows(TubeRowContext& context) {
  const std::shared_ptr<const TubeLook> look = context.look;
  const std::optional<int> width = context.width;
  const bool isReady = context.ready;
  if (openedNote_) {
    // The note's id is part of the scope, so two opened notes have different row keys and the
    // note's row can do with an empty content string.
    const std::string scope = "saved-tubes:" + openedNote_->id;
    context.button(scope, "back", [this]() -> Gtk::Button& {
      Gtk::Button& back = tubeButton("Back to saved tubes", "go-previous-symbolic", "diro-text", "ostrel-tube-saved-back");
      back.signal_clicked().connect(sound::DiroOsSoundControls::press(back, [this] { results(); }));
      return back;
    }, false, 16);
    context.add(scope, openedNote_->id, "", [look, width, note = *openedNote_] {
      return tubeInColumn(tubeOpenedNote(*look, note), width, 12);
    });
    return;
  }

  constexpr std::string_view scope = "saved-tubes";
  context.paragraph(scope, "heading", "Saved tubes", &ui::TextTheme::titleLarge, 20);
  context.paragraph(scope, "heading-gap", "", &ui::TextTheme::bodySmall, 0);
  context.paragraph(scope, "description", "Text notes saved on this device.", &ui::TextTheme::bodyMedium, 0);
  context.paragraph(scope, "description-gap", "", &ui::TextTheme::bodySmall, 0);
  // A failed load also leaves savedNotes_ empty. Testing notice_ keeps the page from claiming that
  // nothing was saved when the notes could not be read.
  if (!progress_ && !notice_ && savedNotes_.empty()) {
    context.paragraph(scope, "empty", "No saved tubes yet. Open a reading and choose Save tube.", &ui::TextTheme::bodyLarge,
                      0);
  }
  if (!progress_ && notice_) {
    // Retry loads the whole list again, also when the notice came from a single note that failed
    // to open.
    context.button(scope, "retry", [this]() -> Gtk::Button& {
      Gtk::Button& retry = tubeButton("Retry saved tubes", "view-refresh-symbolic", "diro-text", "ostrel-tube-notes-retry");
      retry.signal_clicked().connect(sound::DiroOsSoundControls::pressAwaiting(retry, [this] { return showSavedTubes(); }));
      return retry;
    }, true, 8);
  }
  // With 60 notes the list shows 25, then 50, then 60, and Load more disappears at the last step.
  // A negative count would be taken as 0 before the conversion to an unsigned size.
  const std::size_t shownCount = std::min(savedNotes_.size(), static_cast<std::size_t>(std::max(0, visibleCount_)));
  for (std::size_t i = 0; i < shownCount; ++i) {
    const DiroProductivityNote& note = savedNotes_[i];
    // Capturing `note` copies the note although it is a reference here, so the card does not
    // depend on savedNotes_, which the next load clears.
    context.add(scope, "note:" + note.id, note.title + (isReady ? "|ready" : "|busy"),
                [this, look, width, note, isReady, date = savedDate(note)] {
                  return tubeInColumn(tubeSavedNoteCard(*look, note, date, isReady,
                                                        [this, id = note.id] {
                                                          lifetime_.spawn(openSavedTube(id), "Opening a saved tube");
                                                        }),
                                      width, 10);
                });
  }
  if (savedNotes_.size() > shownCount) {
    context.button(scope, "more", [this]() -> Gtk::Button& {
      Gtk::Button& more = tubeButton("Load more", nullptr, "diro-outlined", "ostrel-tube-notes-more");
      more.signal_clicked().connect(sound::DiroOsSoundControls::press(more, [this] { loadMore(); }));
      return more;
    }, false, 16);
  }
}

}  // namespace diro::media
