/*
 * Runs a study of one query or verse: it finds passages and a concordance, loads the reference
 * modules that fit, and picks the module and entries to show. The constructor settles the starting
 * passage and query, draws, and spawns find(), which goes on to loadFreeReference(). User choices
 * change the selection fields, then call changed() or spawn another load. Reference loads and word
 * lookups can overlap, so each carries a generation number and drops its result once a newer one
 * has begun. After waiting, the coroutines check their lifetime ticket and active(), so a closed
 * sheet or a changed account takes no results.
 */
#include "study_sheet.h"

#include "private_note_dialog.h"

#include <diro/dashboard/app_bar.h>
#include <diro/platform/text_helpers.h>
#include <diro/study/dizododav_library.h>
#include <diro/ui/keys.h>
#include <diro/ui/route.h>
#include <diro/ui/scroll_behavior.h>

#include <glibmm/main.h>

#include <algorithm>
#include <map>
#include <set>

namespace diro::study::pages {

namespace {

const char* const kReferenceError =
    "This reference could not load for the selected book. Retry when connected or choose another commentary; "
    "verified downloads remain available offline.";

}  // namespace

const char* StudySheet::labelOf(StudyType type) {
  switch (type) {
    case StudyType::commentary:
      return "Commentary";
    case StudyType::concordance:
      return "Concordance";
    case StudyType::lexicon:
      return "Lexicon / Strong’s";
    case StudyType::dictionary:
      return "Dictionary";
    case StudyType::translations:
      return "Translations";
    case StudyType::original:
      return "Hebrew / Greek";
  }
  return "";
}

bool StudySheet::isOneWord(std::string_view text) {
  const std::vector<StudySegment> segments = StudyRepository::segments(text);
  // Comparing the segment with the whole text turns away a word with anything around it that the
  // segment leaves out.
  return segments.size() == 1 && segments.front().isWord && segments.front().text == text;
}

std::vector<std::pair<std::string, std::string>> StudySheet::candidateWords(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> words;
  std::set<std::string> seen;
  for (const StudySegment& segment : StudyRepository::segments(text)) {
    if (!segment.isWord) continue;
    std::string lower = platform::diroLowerCased(segment.text);
    // For "The light and the dark" the pairs are the/The, light/light, and/and, dark/dark: the
    // second "the" has been seen. The order is that of first use, and the first spelling is kept.
    if (seen.insert(lower).second) words.emplace_back(std::move(lower), segment.text);
  }
  return words;
}

StudySheet::StudySheet(StudySheetInputs inputs) : parts::ScreenFraction(0.92), inputs_(std::move(inputs)) {
  ui::setKey(*this, "study-sheet");
  // The owner at opening, with whom later checks compare. Without a provider accountChangedNow()
  // is true whatever this holds, so the sheet is never active.
  owner_ = inputs_.ownerIdProvider ? inputs_.ownerIdProvider() : std::string();
  commentary_ = inputs_.commentary;
  const bible::ElvarBible& bible = inputs_.repository->bible();
  const std::optional<bible::ElvarReference> resolved = bible.resolveReference(inputs_.query);
  queryIsReference_ = resolved.has_value();
  if (inputs_.verse) {
    selected_ = inputs_.verse->reference();
  } else {
    selected_ = resolved;
  }
  // A query that is just the verse's own label is left out of the resource search; entries are
  // then asked for by the selected passage with an empty text.
  const bool tappedLabel = inputs_.verse && inputs_.query == bible.label(inputs_.verse->reference());
  resourceQuery_ = tappedLabel ? std::string() : inputs_.query;
  elvarResourceQuery_ = resourceQuery_;
  if (isOneWord(inputs_.query)) concordanceWord_ = inputs_.query;

  set_border_width(0);
  titleText_.set_xalign(0);
  titleText_.set_line_wrap(true);
  titleText_.set_lines(2);
  titleText_.set_ellipsize(Pango::ELLIPSIZE_END);
  titleText_.get_style_context()->add_class("diro-title-large");
  ui::setKey(titleText_, "study-sheet-title");
  title_.set_margin_start(16);
  title_.set_margin_end(8);
  title_.set_margin_top(8);
  title_.pack_start(titleText_, Gtk::PACK_EXPAND_WIDGET);
  Gtk::Button& close = dashboard::diroIconButton("window-close-symbolic", "Close study", "study-sheet-close");
  close.signal_clicked().connect([this] {
    if (ui::Route* route = ui::Route::maybeOf(*this)) route->close();
  });
  title_.pack_end(*Gtk::make_managed<dashboard::DiroCornerControl>(close), Gtk::PACK_SHRINK);
  pack_start(title_, Gtk::PACK_SHRINK);

  auto header = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  controls_ = header.get();
  list_ = std::make_unique<parts::RowList>(std::move(header), ui::ListPadding{16, 4, 16, 24});
  pack_start(list_->view(), Gtk::PACK_EXPAND_WIDGET);

  activity_ = parts::reportActivity(*this, inputs_.interaction);
  if (inputs_.authController) account_ = inputs_.authController->listen([this] { accountChanged(); });
  rebuild();
  show_all_children();
  lifetime_.spawn(find(), "Finding the study's passages");
}

StudySheet::~StudySheet() {
  // The pending rebuild, the account listener and the coroutines can each call into the sheet, so
  // they are stopped before its members are destroyed.
  pendingRebuild_.cancel();
  account_ = {};
  lifetime_.end();
}

// Asks the provider afresh, so a change is noticed even before the listener has heard of it. Once
// the listener has set the flag it is final: the first owner signing in again does not revive the
// sheet.
bool StudySheet::accountChangedNow() const {
  return accountChanged_ || !inputs_.ownerIdProvider || inputs_.ownerIdProvider() != owner_;
}

bool StudySheet::active() const { return !lifetime_.ended() && !accountChangedNow(); }

std::optional<std::int64_t> StudySheet::commentaryBook() const {
  if (!selected_) return std::nullopt;
  return selected_->bookNumber();
}

std::string StudySheet::effectiveQuery() const {
  // A picked passage, or a query that was itself a reference, gives the selected passage's label.
  // A word search keeps the user's text, even when a verse is selected.
  if ((passagePicked_ || queryIsReference_) && selected_) return inputs_.repository->bible().label(*selected_);
  return inputs_.query;
}

std::vector<StudyModule> StudySheet::sources() const {
  std::vector<StudyModule> found;
  // The commentary's module depends on the selected book as well as on the chosen commentary. When
  // this stays empty and no word is chosen, the commentary type has no sources.
  const std::optional<std::string> commentaryModule =
      type_ == StudyType::commentary && !concordanceWord_
          ? DizododavCommentaries::moduleId(commentary_, commentaryBook())
          : std::nullopt;
  // The module types each study type reads; the commentary type's depend on the query.
  static const std::map<StudyType, std::set<StudyModuleType>> kTypes = {
      {StudyType::concordance, {StudyModuleType::concordance}},
      {StudyType::lexicon, {StudyModuleType::lexicon}},
      {StudyType::dictionary, {StudyModuleType::dictionary}},
      {StudyType::translations, {StudyModuleType::translation}},
      {StudyType::original, {StudyModuleType::original, StudyModuleType::lexicon}},
  };
  for (const StudyModule& module : inputs_.repository->modules()) {
    const StudyModuleType kind = module.manifest().type();
    bool wanted = false;
    if (type_ != StudyType::commentary) {
      // The table has no entry for the commentary type, for which at() would throw; the test above
      // keeps it away.
      wanted = kTypes.at(type_).contains(kind);
    } else if (concordanceWord_) {
      wanted = kind == StudyModuleType::dictionary || kind == StudyModuleType::lexicon;
    } else {
      wanted = commentaryModule && module.manifest().id() == *commentaryModule;
    }
    if (wanted) found.push_back(module);
  }
  return found;
}

std::optional<StudyModule> StudySheet::activeModule() {
  // For these two types an unset source counts as "elvar", and the answer is no module at all,
  // even when sources() would find some.
  if ((type_ == StudyType::translations || type_ == StudyType::concordance) && (!sourceId_ || *sourceId_ == "elvar")) {
    return std::nullopt;
  }
  const std::vector<StudyModule> found = sources();
  if (found.empty()) return std::nullopt;
  // The first source is the fallback when sourceId_ is unset or names a module that is not among
  // this type's sources.
  const StudyModule* chosen = &found.front();
  for (const StudyModule& module : found) {
    if (sourceId_ && module.manifest().id() == *sourceId_) {
      chosen = &module;
      break;
    }
  }
  if (std::optional<StudyModule> resident = inputs_.repository->selectModule(chosen->manifest().id())) return resident;
  return *chosen;
}

std::vector<StudyRecord> StudySheet::entries(const StudyModule& module) const {
  std::vector<StudyRecord> found = inputs_.repository->resourceEntries(module, resourceQuery_, selected_);
  // The first lookup ties the text to the selected passage. If it finds nothing, this one drops
  // the passage and asks by effectiveQuery() instead, but not for a chosen word or for modules
  // whose reference system is "selvith".
  if (found.empty() && type_ == StudyType::commentary && selected_ && !concordanceWord_ &&
      module.manifest().referenceSystem() != "selvith") {
    found = inputs_.repository->resourceEntries(module, effectiveQuery(), std::nullopt);
  }
  return found;
}

platform::Task<void> StudySheet::find() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  std::shared_ptr<StudyRepository> repository = inputs_.repository;
  try {
    std::vector<bible::ElvarVerse> passages;
    if (inputs_.verse) {
      passages.push_back(*inputs_.verse);
    } else {
      auto searching = repository->search(inputs_.query, 40);
      passages = co_await std::move(searching);
      ticket.check();  // before the sheet's query: it may have closed during the search
    }
    auto looking = repository->concordance(inputs_.query);
    StudyConcordance concordance = co_await std::move(looking);
    ticket.check();
    if (!active()) co_return;
    // Both results are stored together after both waits, so find() never leaves new passages
    // beside an old concordance.
    passages_ = std::move(passages);
    concordance_ = std::move(concordance);
    searching_ = false;
    changed();
  } catch (const platform::GuardLost&) {
    throw;
  } catch (const platform::OperationCancelled&) {
    throw;
  } catch (const std::exception&) {
    ticket.check();
    if (active()) {
      searching_ = false;
      changed();
    }
    // A failed search ends here: no reference load follows, and passages_ and concordance_ stay as
    // they were.
    co_return;
  }
  auto loading = loadFreeReference();
  co_await std::move(loading);
}

platform::Task<void> StudySheet::loadFreeReference() {
  if (!active()) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // Suppose this load is number 1. selectCommentary() raises the counter to 2 at once, and its own
  // load raises it to 3. When load 1 finishes, 1 differs from 3, so its modules are dropped and
  // referenceLoading_, which now belongs to load 3, is left alone.
  const std::uint64_t generation = ++referenceGeneration_;
  referenceLoading_ = true;
  referenceError_.reset();
  changed();
  std::optional<std::int64_t> book = commentaryBook();
  try {
    std::vector<StudyModule> modules;
    if (concordanceWord_) {
      auto loading = inputs_.defaultResources(true, book);
      modules = co_await std::move(loading);
    } else {
      auto loading = inputs_.commentaryResources(commentary_, book);
      modules = co_await std::move(loading);
    }
    ticket.check();
    if (!active() || generation != referenceGeneration_) co_return;
    for (const StudyModule& module : modules) inputs_.repository->add(module);
    // A source chosen while the load was running is kept; otherwise the first loaded module
    // becomes the source.
    if (!sourceId_ && !modules.empty()) sourceId_ = modules.front().manifest().id();
    referenceLoading_ = false;
    changed();
  } catch (const platform::GuardLost&) {
    throw;
  } catch (const platform::OperationCancelled&) {
    throw;
  } catch (const std::exception&) {
    ticket.check();
    // A failure of an outdated load must not put its error over the newer load's state.
    if (!active() || generation != referenceGeneration_) co_return;
    referenceLoading_ = false;
    referenceError_ = kReferenceError;
    changed();
  }
}

void StudySheet::selectType(StudyType type) {
  if (!active()) return;
  if (inputs_.interaction) inputs_.interaction();
  type_ = type;
  // A source id belongs to one type's sources, so it is cleared and activeModule() starts from the
  // new type's default.
  sourceId_.reset();
  changed();
}

void StudySheet::selectCommentary(const std::string& id) {
  if (id.empty() || !active() || id == commentary_) return;
  if (inputs_.interaction) inputs_.interaction();
  ++referenceGeneration_;
  commentary_ = id;
  resourceQuery_ = elvarResourceQuery_;
  sourceId_.reset();
  if (inputs_.rememberCommentary) inputs_.rememberCommentary(id);
  lifetime_.spawn(loadFreeReference(), "Loading the commentary");
}

void StudySheet::selectSource(const std::string& id) {
  if (inputs_.interaction) inputs_.interaction();
  sourceId_ = id;
  changed();
}

void StudySheet::selectPassage(const bible::ElvarVerse& verse) {
  if (!active()) return;
  if (inputs_.interaction) inputs_.interaction();
  passages_ = {verse};
  selected_ = verse.reference();
  resourceQuery_.clear();
  elvarResourceQuery_.clear();
  passagePicked_ = true;
  sourceId_.reset();
  // Cleared before the load is spawned, because loadFreeReference() asks for the commentary only
  // when no word is chosen.
  concordanceWord_.reset();
  changed();
  lifetime_.spawn(loadFreeReference(), "Loading the passage's commentary");
}

void StudySheet::chooseConcordanceWord(const std::string& word) {
  // Counted apart from the reference loads, so that choosing a word does not outdate a commentary
  // still loading.
  const std::uint64_t generation = ++concordanceGeneration_;
  concordanceWord_ = word;
  concordanceLoading_ = true;
  changed();
  lifetime_.spawn(lookUpConcordance(word, generation), "Looking up a concordance word");
}

platform::Task<void> StudySheet::lookUpConcordance(std::string word, std::uint64_t generation) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  std::optional<StudyConcordance> found;
  try {
    auto looking = inputs_.repository->concordance(word);
    found = co_await std::move(looking);
  } catch (const platform::OperationCancelled&) {
    throw;
  } catch (const std::exception&) {
  }
  ticket.check();
  if (!active() || generation != concordanceGeneration_) co_return;
  // After a failed lookup `found` is still empty, so the previous word's concordance is cleared
  // and does not stand under the new word.
  concordance_ = std::move(found);
  concordanceLoading_ = false;
  changed();
}

platform::Task<void> StudySheet::saveVerse(bible::ElvarVerse verse, std::optional<std::string> note,
                                           bool toggleHighlight) {
  if (!active() || !inputs_.archive) {
    if (active()) parts::notice(*this, "Saved material is still opening.");
    co_return;
  }
  platform::LifetimeTicket ticket = lifetime_.ticket();
  std::shared_ptr<DizododavSaved> archive = inputs_.archive;
  const std::string label = inputs_.repository->bible().label(verse.reference());
  bool saved = true;
  try {
    auto patching = archive->patchPassage(label, std::move(note), verse.reference().key(), verse.text(), toggleHighlight);
    co_await std::move(patching);
  } catch (const std::exception&) {
    // The failure is only noted here, so that success and failure pass the same ticket and account
    // checks before the sheet is touched.
    saved = false;
  }
  ticket.check();
  if (!active()) co_return;
  // Only the verse's cards change: the rest of the sheet is as it was.
  if (saved) showSavedPassage(verse.reference().key());
  parts::notice(*this, saved ? "Passage saved." : "Could not save. Check available storage or archive limits.");
}

platform::Task<void> StudySheet::note(bible::ElvarVerse verse) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  std::optional<DizododavSavedPassage> stored;
  if (inputs_.archive) stored = inputs_.archive->passage(verse.reference().key());
  // The dialog is given the sheet's owner, not the current one, so an account change that came
  // before it opened is noticed too.
  PrivateNoteDialog::Inputs inputs{.note = stored ? stored->note() : std::string(),
                                   .ownerId = owner_,
                                   .ownerIdProvider = inputs_.ownerIdProvider,
                                   .authController = inputs_.authController,
                                   .interaction = inputs_.interaction};
  auto showing = PrivateNoteDialog::show(*this, std::move(inputs));
  std::optional<std::string> text = co_await std::move(showing);
  ticket.check();
  // No text means the dialog was cancelled and nothing is saved; an empty text goes on to
  // saveVerse() like any other.
  if (!text || !active()) co_return;
  auto saving = saveVerse(std::move(verse), std::move(text), false);
  co_await std::move(saving);
}

void StudySheet::accountChanged() {
  if (lifetime_.ended() || accountChanged_) return;
  // A notice for the same owner ends here, while a missing provider counts as a change. The flag
  // is set before changed(), so what follows finds the sheet inactive.
  if (inputs_.ownerIdProvider && inputs_.ownerIdProvider() == owner_) return;
  accountChanged_ = true;
  changed();
}

}  // namespace diro::study::pages
