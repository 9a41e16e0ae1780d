/*
 * Runs a journal page behind a four-digit code: it opens on a loader, then shows a keypad, the
 * list of entries or an editor. State lives in a few flags, and refresh() derives the visible
 * child, titles and sensitivity from them, so code that changes a flag calls refresh() afterwards.
 * The store does the unlocking and saving, and reports lock changes through a subscription that
 * ends in handleUnlockState(). Work that waits on the store or a dialog runs as coroutines, which
 * test a lifetime ticket after each wait before touching the page.
 */
#include <diro/wellbeing/pages/simple_journal.h>

#include "journal_parts.h"

#include <diro/correction/wendril_host.h>
#include <diro/dashboard/action_finish.h>
#include <diro/dashboard/aleph_loader.h>
#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/page_services/appearance.h>
#include <diro/platform/text_helpers.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/dialog.h>
#include <diro/ui/focus.h>
#include <diro/ui/keys.h>
#include <diro/ui/media_query.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/theme_host.h>

#include <gtkmm/image.h>
#include <gtkmm/window.h>

#include <algorithm>

namespace diro::wellbeing {
namespace {

using sound::DiroOsSoundControls;

constexpr const char* kUnableToOpen = "Unable to open your journal.";
constexpr const char* kUnableToUnlock = "Unable to unlock or save. Check your code and try again.";
constexpr const char* kStillChanging = "Your note is still changing. Try saving again when ready.";
constexpr const char* kNotSaved = "Your note could not be saved. Please try again.";
constexpr int kKeyHeight = 88;

// Text that is empty once trimmed counts as blank, so save() refuses a note of nothing but spaces.
bool isBlank(const std::string& text) { return platform::diroTrimmedText(text).empty(); }

}  // namespace

// The looks are function statics, so the returned reference stays valid after the call. A source
// that matches none of the four names gets the Note look.
const DiroJournalSourceLook& diroJournalSourceLook(const std::string& source) {
  static const DiroJournalSourceLook kGod{"Living God", 0xFFFFD166, 0xFF81E4CC, "starred-symbolic"};
  static const DiroJournalSourceLook kKaelo{"Living Kaelo", 0xFFC4A2F5, 0xFFA2F0F5, "emblem-favorite-symbolic"};
  static const DiroJournalSourceLook kWord{"Living Word", 0xFF98D7CA, 0xFF98D3D7, "user-available-symbolic"};
  static const DiroJournalSourceLook kBible{"Bible", 0xFFEF9B95, 0xFFEFA895, "accessories-dictionary-symbolic"};
  static const DiroJournalSourceLook kNote{"Note", 0xFFE7D5B5, 0xFFAEEEDF, "document-edit-symbolic"};
  if (source == "god") return kGod;
  if (source == "kaelo") return kKaelo;
  if (source == "livingWord") return kWord;
  if (source == "bible") return kBible;
  return kNote;
}

// Builds all the views once and only then connects the outside events, since their handlers reach
// into list_ and the buttons. A store given in the options wins over the shared one; with neither,
// store_ stays null and check() reports that the journal cannot be opened.
DiroSimpleJournal::DiroSimpleJournal(DiroSimpleJournalOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      options_(std::move(options)),
      store_(options_.store ? options_.store : DiroJournalStore::maybeShared()) {
  ui::setKey(*this, "journal-page");
  buildTopBar();
  auto content = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  errorLabel_.set_line_wrap(true);
  errorLabel_.set_xalign(0);
  errorLabel_.set_margin_start(16);
  errorLabel_.set_margin_end(16);
  errorLabel_.set_margin_top(8);
  ui::setKey(errorLabel_, "journal-error");
  errorLabel_.get_style_context()->add_class("error");
  if (auto accessible = errorLabel_.get_accessible()) accessible->set_role(Atk::ROLE_NOTIFICATION);  // a live region
  content->pack_start(errorLabel_, Gtk::PACK_SHRINK);

  auto& loader = *Gtk::make_managed<dashboard::DiroAlephLoader>(
      dashboard::DiroAlephLoader::Options{.size = 88, .color = ui::Theme::of(*this).colorScheme.primary});
  loader.set_halign(Gtk::ALIGN_CENTER);
  loader.set_valign(Gtk::ALIGN_CENTER);
  if (auto accessible = loader.get_accessible()) accessible->set_name("Opening journal");
  ui::setKey(loader, "journal-loading");
  body_.add(loader, "loading");
  buildKeypad();
  list_ = std::make_unique<ui::ListView>(
      rows_, [this](int index) { return buildRow(index); },
      ui::ListViewOptions{.rowSpacing = 12, .padding = {16, 16, 16, 24}, .dropFocusOnDrag = true});
  ui::setKey(*list_, "journal-list");
  body_.add(*list_, "list");
  buildEditor();
  content->pack_start(body_, Gtk::PACK_EXPAND_WIDGET);
  chrome_ = std::make_unique<dashboard::DiroDashResponsiveChrome>(
      false, std::move(content), [](Gtk::Container& slot) {
        return dashboard::diroDashTabletCard(slot, 1000, 100000, "journal-tablet-card");
      });
  pack_start(*chrome_, Gtk::PACK_EXPAND_WIDGET);
  // show_all() comes before refresh(), which then hides what does not belong to the present state;
  // the other way round, hidden pieces would reappear.
  show_all();
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) { followTablet(); });
  signal_size_allocate().connect([this](Gtk::Allocation&) { pendingTablet_.ask(); });

  if (store_) {
    unlockSubscription_ = store_->unlockStates().subscribe([this](const bool& value) { handleUnlockState(value); });
  }
  lifecycle_ = std::make_unique<ui::AppLifecycle>(*this);
  lifecycleSubscription_ = lifecycle_->listen([this](ui::AppLifecycleState state) { lifecycleChanged(state); });
  refresh();
  generation_.spawn(check(), "Opening the journal");
}

// Ends the callbacks and coroutine lifetimes first, so that nothing waiting resumes into a
// half-destroyed page, and then empties the entries, the code and the note text. The lifecycle
// subscription goes before the object it came from.
DiroSimpleJournal::~DiroSimpleJournal() {
  pendingTablet_.cancel();
  anchoring_ = {};
  generation_.end();
  lifetime_.end();
  clearEntryProjection();
  unlockSubscription_ = {};
  lifecycleSubscription_ = {};
  lifecycle_.reset();
  pin_.setText("");
  note_.setText("");
}

void DiroSimpleJournal::followTablet() {
  const bool tablet = dashboard::diroIsTablet(*this);
  // dressed_ lets the first call through even when tablet_ already has the right value, as the
  // actions would otherwise keep the finish they were constructed with.
  if (tablet == tablet_ && dressed_) return;
  if (tablet != tablet_) {
    tablet_ = tablet;
    chrome_->setTablet(tablet);
  }
  dressed_ = true;
  dressActions();
}

void DiroSimpleJournal::buildTopBar() {
  backButton_ = Gtk::make_managed<JournalAction>("go-previous-symbolic", "Back", "journal-back");
  backButton_->signal_clicked().connect(DiroOsSoundControls::press(*backButton_, [this] { back(); }));
  lockButton_ = Gtk::make_managed<JournalAction>("changes-prevent-symbolic", "Lock Journal now", "journal-lock-now");
  // Shown only while the entries are: the bar's own showing leaves it alone.
  if (Gtk::Widget* icon = lockButton_->get_child()) icon->show();
  lockButton_->set_no_show_all(true);
  lockButton_->signal_clicked().connect(DiroOsSoundControls::press(*lockButton_, [this] {
    // Only the store is told; the page itself changes when the lock state comes back through
    // handleUnlockState().
    if (store_) store_->lock();
  }));
  informationButton_ = Gtk::make_managed<JournalAction>("dialog-information-symbolic", "About Journal", "journal-information");
  informationButton_->signal_clicked().connect(
      DiroOsSoundControls::press(*informationButton_, [this] { showInformation(); }));
  ui::setKey(title_, "journal-title");
  ui::setKey(titleIcon_, "journal-title-icon");
  titleIcon_.set_pixel_size(18);
  titleIcon_.set_no_show_all(true);
  titleBox_.pack_start(titleIcon_, Gtk::PACK_SHRINK);
  titleBox_.pack_start(title_, Gtk::PACK_SHRINK);
  title_.get_style_context()->add_class("diro-app-bar-title");
  // The page dresses its actions itself (followTablet), "New note" among them.
  dashboard::DiroAppBar::Options bar{.leading = backButton_,
                                     .title = &titleBox_,
                                     .actions = {lockButton_, informationButton_},
                                     .leadingWidth = 84};
  pack_start(*Gtk::make_managed<dashboard::DiroAppBar>(std::move(bar)), Gtk::PACK_SHRINK);
}

void DiroSimpleJournal::dressActions() {
  for (JournalAction* action : {backButton_, lockButton_, informationButton_}) {
    dressJournalAction(*action, *this, tablet_, false);
  }
  // "New note" lives in a list row that may not be built at this moment; buildRow() dresses it
  // when it is.
  if (Gtk::Widget* first = list_->builtRow(0)) {
    if (auto* add = dynamic_cast<JournalAction*>(ui::findByKey(*first, "journal-new-note"))) {
      dressJournalAction(*add, *this, tablet_, true);
    }
  }
}

// Builds the keypad once. The texts, the progress and the enabled states are filled in by
// refreshKeypad().
void DiroSimpleJournal::buildKeypad() {
  keypadScroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  ui::setKey(keypadScroller_, "journal-keypad");
  keypad_.set_halign(Gtk::ALIGN_CENTER);
  keypad_.set_valign(Gtk::ALIGN_CENTER);
  keypad_.set_margin_top(16);
  keypad_.set_margin_bottom(24);
  keypad_.set_margin_start(16);
  keypad_.set_margin_end(16);

  auto& padlock = journalIcon("changes-prevent-symbolic", 40);
  auto& padlockRow = *Gtk::make_managed<Gtk::Box>();
  padlockRow.set_halign(Gtk::ALIGN_CENTER);
  padlockRow.pack_start(padlock, Gtk::PACK_SHRINK);
  refinedHead_.pack_start(padlockRow, Gtk::PACK_SHRINK);
  if (page_services::DiroAppearanceScope::isAwake(*this)) ui::setKey(padlockRow, "journal-lock-frame");
  keypadTitle_.get_style_context()->add_class("title");
  ui::setKey(keypadTitle_, "journal-keypad-title");
  refinedHead_.pack_start(keypadTitle_, Gtk::PACK_SHRINK);
  keypad_.pack_start(refinedHead_, Gtk::PACK_SHRINK);

  prompt_.set_line_wrap(true);
  ui::setKey(prompt_, "journal-prompt");
  keypad_.pack_start(prompt_, Gtk::PACK_SHRINK);
  // The field is read-only and masked: digits come from the keys below through pressDigit().
  // Submitting it starts the same enter() as the Enter button.
  pinField_ = std::make_unique<ui::TextField>(
      pin_, ui::TextFieldOptions{.key = "journal-pin",
                                 .label = page_services::DiroAppearanceScope::usesRefinedPresentation(*this)
                                              ? "Four-digit code"
                                              : "",
                                 .maxLength = 4,
                                 .showCounter = false,
                                 .readOnly = true,
                                 .obscureText = true,
                                 .keyboardType = ui::KeyboardType::number(),
                                 .textInputAction = ui::TextInputAction::done,
                                 .onSubmitted = [this](const std::string&) { generation_.spawn(enter(), "Opening the journal"); }});
  // Without the refined label a reader still says what the field takes.
  pinField_->entry().get_accessible()->set_name("Four-digit code");
  pinField_->entry().set_invisible_char(U'\u2022');
  pinField_->entry().set_alignment(0.5);
  keypad_.pack_start(*pinField_, Gtk::PACK_SHRINK);
  ui::setKey(progress_, "journal-pin-progress");
  keypad_.pack_start(progress_, Gtk::PACK_SHRINK);
  progressBars_.set_halign(Gtk::ALIGN_CENTER);
  for (int i = 0; i < 4; ++i) {
    bars_[static_cast<std::size_t>(i)] = &journalProgressBar("journal-pin-count-" + std::to_string(i));
    progressBars_.pack_start(*bars_[static_cast<std::size_t>(i)], Gtk::PACK_SHRINK);
  }
  keypad_.pack_start(progressBars_, Gtk::PACK_SHRINK);

  auto& grid = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  // The empty label stands for the delete key, which gets an icon and its own handler.
  const std::array<std::array<const char*, 3>, 4> labels{{{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}, {"Clear", "0", ""}}};
  for (const auto& line : labels) {
    auto& row = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row.set_homogeneous(true);
    for (const char* label : line) {
      Gtk::Button* key = nullptr;
      const std::string text = label;
      if (text.empty()) {
        key = &dashboard::diroIconButton("edit-clear-symbolic", "Delete digit", "journal-pin-delete");
        key->signal_clicked().connect(DiroOsSoundControls::press(*key, [this] {
          const std::string digits = pin();
          // Removes the last digit, 123 becoming 12. The emptiness test keeps the unsigned size()
          // - 1 from wrapping around.
          if (!busy_ && !digits.empty()) pin_.setText(digits.substr(0, digits.size() - 1));
          refreshKeypad();
        }));
      } else if (text == "Clear") {
        key = Gtk::make_managed<Gtk::Button>(text);
        ui::setKey(*key, "journal-pin-clear");
        key->signal_clicked().connect(DiroOsSoundControls::press(*key, [this] {
          if (!busy_) pin_.setText("");
          refreshKeypad();
        }));
      } else {
        key = Gtk::make_managed<Gtk::Button>(text);
        ui::setKey(*key, "journal-digit-" + text);
        // The digit is copied into the handler, because the text is local to this pass of the
        // loop.
        key->signal_clicked().connect(DiroOsSoundControls::press(*key, [this, digit = text[0]] { pressDigit(digit); }));
      }
      key->set_size_request(-1, kKeyHeight);
      // The theme's outlined keys (the delete key is the theme's icon button).
      if (!text.empty()) key->get_style_context()->add_class("diro-outlined");
      // Collected so that refreshKeypad() can disable all keys at once while the page is busy.
      keys_.push_back(key);
      row.pack_start(*key, Gtk::PACK_EXPAND_WIDGET);
    }
    grid.pack_start(row, Gtk::PACK_SHRINK);
  }
  keypad_.pack_start(grid, Gtk::PACK_SHRINK);
  enter_.set_size_request(-1, 64);
  ui::setKey(enter_, "journal-enter-pin");
  enter_.get_style_context()->add_class("suggested-action");
  enter_.signal_clicked().connect(
      DiroOsSoundControls::press(enter_, [this] { generation_.spawn(enter(), "Opening the journal"); }));
  keypad_.pack_start(enter_, Gtk::PACK_SHRINK);
  // At most 420 pixels wide, and no wider than the page leaves.
  keypadScroller_.signal_size_allocate().connect([this](Gtk::Allocation& allocation) {
    // Leaves the 16-pixel margins on both sides: an allocation of 360 gives 328, one of 800 gives
    // 420, and one under 32 gives 0 rather than a negative width.
    const int width = std::min(420, std::max(0, allocation.get_width() - 32));
    int current = 0;
    int height = 0;
    keypad_.get_size_request(current, height);
    // Requesting a size queues another layout pass, so it is done only on a change; without the
    // test each allocation would cause the next.
    if (current != width) keypad_.set_size_request(width, -1);
  });
  keypadScroller_.add(keypad_);
  body_.add(keypadScroller_, "keypad");
}

void DiroSimpleJournal::buildEditor() {
  editor_.set_margin_start(16);
  editor_.set_margin_end(16);
  editor_.set_margin_top(16);
  editor_.set_margin_bottom(16);
  ui::setKey(banner_, "journal-read-only-banner");
  banner_.pack_start(journalIcon("changes-prevent-symbolic", 16), Gtk::PACK_SHRINK);
  banner_.pack_start(*Gtk::make_managed<Gtk::Label>("Saved conversation \u00B7 read only"), Gtk::PACK_SHRINK);
  editor_.pack_start(banner_, Gtk::PACK_SHRINK);
  noteField_ = std::make_unique<ui::MultilineTextField>(
      note_, ui::TextFieldOptions{.key = "journal-note-text",
                                  .label = "Journal note",
                                  .hint = "Your note",
                                  .autocorrect = true,
                                  .enableSuggestions = true,
                                  .minLines = 8,
                                  .maxLines = std::nullopt,
                                  .unfocusOnTapOutside = true});
  editor_.pack_start(*noteField_, Gtk::PACK_EXPAND_WIDGET);
  saveButton_.set_label("Save");
  ui::setKey(saveButton_, "journal-save-note");
  saveButton_.get_style_context()->add_class("suggested-action");
  // Saving is tied to lifetime_, not generation_, so leaving the foreground, which starts a new
  // generation, does not cut a running save off from its result.
  saveButton_.signal_clicked().connect(
      DiroOsSoundControls::press(saveButton_, [this] { lifetime_.spawn(save(), "Saving a journal note"); }));
  editor_.pack_start(saveButton_, Gtk::PACK_SHRINK);
  body_.add(editor_, "editor");
}

std::unique_ptr<Gtk::Widget> DiroSimpleJournal::buildRow(int index) {
  const Row& row = rows_.at(index);
  const bool refined = page_services::DiroAppearanceScope::usesRefinedPresentation(*this);
  switch (row.kind) {
    case Row::Kind::newNote: {
      auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
      auto& add = *Gtk::make_managed<JournalAction>("list-add-symbolic", "New note", "journal-new-note");
      dressJournalAction(add, *this, tablet_, true);
      add.signal_clicked().connect(DiroOsSoundControls::press(add, [this] { openEntry(std::nullopt); }));
      add.set_sensitive(!busy_);
      box->pack_end(add, Gtk::PACK_SHRINK);
      box->show_all();
      return box;
    }
    case Row::Kind::empty:
      return journalEmptyState(refined);
    case Row::Kind::entry:
      break;
  }
  // The row is copied and the click handler keeps its own copy, so a later replacement of rows_
  // cannot change or remove the entry that a press opens.
  const DiroJournalEntry entry = row.entry;
  return journalEntryCard(entry, refined, page_services::DiroAppearanceScope::isAwake(*this),
                          [this, entry] { openEntry(entry); });
}

// Brings the whole page in line with its flags. Loading wins over everything, then the keypad
// while the content is not visible, then the list, and the editor only when editing_ is set.
void DiroSimpleJournal::refresh() {
  const bool visible = contentVisible();
  const bool refined = page_services::DiroAppearanceScope::usesRefinedPresentation(*this);
  backButton_->set_tooltip_text(editing_ && visible ? "Cancel editing" : "Back");
  backButton_->set_sensitive(!busy_);
  lockButton_->set_visible(visible);
  lockButton_->set_sensitive(!busy_);
  std::string title = "Journal";
  if (refined && visible && editing_) {
    // Nothing selected means a new note; a selected entry that is not a note is a saved
    // conversation and shows its source's label.
    title = !selected_ ? "New note" : selected_->isNote() ? "Edit note" : diroJournalSourceLook(selected_->source).label;
  }
  title_.set_text(title);
  // In the awake appearance an editing title is preceded by what is edited.
  const bool titleIcon = visible && editing_ && page_services::DiroAppearanceScope::isAwake(*this);
  titleIcon_.set_from_icon_name(selected_ && !selected_->isNote() ? "changes-prevent-symbolic" : "document-edit-symbolic",
                                Gtk::ICON_SIZE_BUTTON);
  titleIcon_.set_visible(titleIcon);
  errorLabel_.set_text(error_.value_or(""));
  errorLabel_.set_visible(error_.has_value());

  if (loading_) {
    body_.set_visible_child("loading");
  } else if (!visible) {
    // Without visible content the page's own entry copies and list rows are dropped as well, not
    // merely covered by the keypad.
    clearEntryProjection();
    body_.set_visible_child("keypad");
    refreshKeypad();
  } else if (!editing_) {
    body_.set_visible_child("list");
    refreshList();
  } else {
    body_.set_visible_child("editor");
    refreshEditor();
  }
}

void DiroSimpleJournal::refreshKeypad() {
  const bool refined = page_services::DiroAppearanceScope::usesRefinedPresentation(*this);
  const bool awake = page_services::DiroAppearanceScope::isAwake(*this);
  refinedHead_.set_visible(refined);
  // exists_ decides the wording here and, in enter(), whether the code unlocks a journal or sets
  // one up.
  keypadTitle_.set_text(exists_ ? "Journal locked" : "Set up your journal");
  prompt_.set_text(exists_ ? "Enter your four-digit code" : "Choose your four-digit code");
  const std::size_t digits = pin().size();
  progress_.set_visible(refined);
  progress_.set_text(std::to_string(digits) + " of 4 digits entered");
  progressBars_.set_visible(refined && awake);
  // Bars fill from the left: with two digits, bars 0 and 1 are filled and 2 and 3 are not.
  for (std::size_t i = 0; i < bars_.size(); ++i) setJournalProgressFilled(*bars_[i], i < digits);
  pinField_->set_sensitive(!busy_);
  for (Gtk::Button* key : keys_) key->set_sensitive(!busy_);
  enter_.set_label(busy_ ? "Opening\u2026" : "Enter");
  enter_.set_sensitive(!busy_);
}

void DiroSimpleJournal::refreshList() {
  // The leading default row carries "New note", which is why other code looks for that button in
  // row 0. No entries give two rows, with the empty state second; three entries give four.
  std::vector<Row> rows{Row{}};
  const std::vector<DiroJournalEntry>& entries = projectedEntries();
  if (entries.empty()) rows.push_back(Row{Row::Kind::empty, {}});
  for (const DiroJournalEntry& entry : entries) rows.push_back(Row{Row::Kind::entry, entry});
  rows_.assign(std::move(rows));
  if (Gtk::Widget* first = list_->builtRow(0)) {
    // A row that is already built may be kept as it is, so the button's sensitivity is set on it
    // directly.
    if (auto* add = ui::findByKey(*first, "journal-new-note")) add->set_sensitive(!busy_);
  }
}

void DiroSimpleJournal::refreshEditor() {
  // A new note has no selected entry and so stays editable; only a saved conversation is read-only
  // and loses the Save button.
  const bool conversation = selected_ && !selected_->isNote();
  banner_.set_visible(conversation && page_services::DiroAppearanceScope::usesRefinedPresentation(*this));
  noteField_->setReadOnly(conversation);
  saveButton_.set_visible(!conversation);
  saveButton_.set_sensitive(!busy_);
}

// Keeps a sorted copy of the store's entries and rebuilds it only when the store hands out a
// different set than the one last copied. Without a store the comparison is with itself, and the
// present copy is returned.
const std::vector<DiroJournalEntry>& DiroSimpleJournal::projectedEntries() {
  const DiroJournalEntries& current = store_ ? store_->entries() : projectedFrom_;
  if (current && current != projectedFrom_) {
    projectedFrom_ = current;
    projected_ = *current;
    // Latest update first; being stable, the sort leaves entries with equal times in the store's
    // order.
    std::stable_sort(projected_.begin(), projected_.end(),
                     [](const DiroJournalEntry& a, const DiroJournalEntry& b) { return a.updatedAt > b.updatedAt; });
  }
  return projected_;
}

// Resetting projectedFrom_ along with the copy makes the next projectedEntries() call copy and
// sort again.
void DiroSimpleJournal::clearEntryProjection() {
  projectedFrom_.reset();
  projected_.clear();
  rows_.assign({});
}

// Reads the lock state from the store, at the start and on each return to the foreground. The
// ticket is tested after each wait, so a check overtaken by a new generation changes nothing.
platform::Task<void> DiroSimpleJournal::check() {
  const platform::LifetimeTicket ticket = generation_.ticket();
  try {
    // Thrown inside the try, so a missing store ends in the same error text as a failing one.
    if (!store_) throw StateError(kUnableToOpen);
    platform::Task<void> restore = store_->restoreUnlockPeriod();
    co_await std::move(restore);
    if (!ticket.holds()) co_return;
    platform::Task<bool> asked = store_->exists();
    const bool exists = co_await std::move(asked);
    if (!ticket.holds()) co_return;
    exists_ = exists;
    unlocked_ = store_->refreshUnlockState();
    // Content is unhidden only after the lock state has been read again; earlier, entries could
    // show although the journal has locked in the meantime.
    hidden_ = false;
    // An enter() abandoned by a new generation returns with busy_ still set. Taking the value of
    // saving_ frees the page again, unless a note is really being saved.
    busy_ = saving_;
    loading_ = false;
  } catch (...) {
    if (!ticket.holds()) co_return;
    loading_ = false;
    error_ = kUnableToOpen;
  }
  refresh();
}

void DiroSimpleJournal::lifecycleChanged(ui::AppLifecycleState state) {
  if (state == ui::AppLifecycleState::resumed) {
    generation_.spawn(check(), "Checking the journal");
    return;
  }
  // Every state but resumed hides the journal: waiting checks and unlocks are voided, the entry
  // copies dropped and the keypad shown. The store is not locked here, so check() can bring the
  // entries back while it is still unlocked.
  generation_.nextGeneration();
  clearEntryProjection();
  hidden_ = true;
  refresh();
}

void DiroSimpleJournal::handleUnlockState(bool value) {
  // A repeated value is ignored, so being told again that the journal is unlocked does not disturb
  // an open editor.
  if (value == unlocked_) return;
  if (!value) {
    // On locking, the entries, the typed code and the note text are emptied before the page is
    // redrawn; an unsaved note is lost with them.
    clearEntryProjection();
    pin_.setText("");
    note_.setText("");
  }
  unlocked_ = value;
  if (!value) {
    editing_ = false;
    selected_.reset();
    busy_ = false;
  }
  refresh();
}

void DiroSimpleJournal::pressDigit(char digit) {
  const std::string digits = pin();
  // A fifth digit is ignored, so the code never grows past four.
  if (!busy_ && digits.size() < 4) pin_.setText(digits + digit);
  refreshKeypad();
}

// Unlocks the journal, or sets it up after a confirmation, and files a draft if the page was
// opened with one. It does nothing while busy, without a store or with fewer than four digits.
platform::Task<void> DiroSimpleJournal::enter() {
  if (busy_ || pin().size() != 4 || !store_) co_return;
  const platform::LifetimeTicket ticket = generation_.ticket();
  // Set before the question is asked, so the keys cannot change the code while the dialog is open.
  busy_ = true;
  error_.reset();
  refresh();
  if (!exists_) {
    ui::AlertDialog question{.title = "Use this four-digit code?",
                             .actions = {{.label = "No", .value = false, .key = "journal-setup-no"},
                                         {.label = "Yes", .value = true, .key = "journal-setup-yes", .filled = true}}};
    ui::RouteResult asked = ui::showAlertDialog(*this, std::move(question), {.key = "journal-setup-dialog"});
    const std::optional<bool> yes = co_await asked.as<bool>();
    if (!ticket.holds()) co_return;
    // Closing the dialog without an answer counts as No: the digits are cleared and another code
    // can be chosen.
    if (!yes.value_or(false)) {
      pin_.setText("");
      busy_ = false;
      refresh();
      co_return;
    }
  }
  busy_ = true;
  error_.reset();
  refresh();
  try {
    const std::string code = pin();
    platform::Task<void> opening = exists_ ? store_->unlock(code) : store_->setup(code);
    co_await std::move(opening);
    if (!ticket.holds()) co_return;
    pin_.setText("");
    if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel())) ui::FocusManager::of(*window).unfocus();
    // Set before the draft is filed: should the filing fail, the next attempt unlocks the journal
    // that now exists instead of setting it up again.
    exists_ = true;
    if (options_.draft) {
      platform::Task<void> filing = store_->saveConversation(options_.draft->source, options_.draft->text);
      co_await std::move(filing);
      if (!ticket.holds()) co_return;
      // The saved action may close this page: nothing of it is touched afterwards.
      if (options_.onSaved) {
        // The callback runs from a local copy, because closing the page would destroy options_ and
        // the function inside it during the call.
        std::function<void()> onSaved = options_.onSaved;
        onSaved();
        if (!ticket.holds()) co_return;
      }
    }
    unlocked_ = true;
    hidden_ = false;
  } catch (...) {
    if (!ticket.holds()) co_return;
    // Covers a draft that fails after a successful unlock too, so an error always leads back to a
    // locked journal.
    store_->lock();
    error_ = kUnableToUnlock;
  }
  busy_ = false;
  refresh();
}

// Opens the editor on an entry, or on an empty note when there is none. Nothing reaches the store
// before save().
void DiroSimpleJournal::openEntry(const std::optional<DiroJournalEntry>& entry) {
  if (busy_) return;
  selected_ = entry;
  note_.setText(entry ? entry->text : "");
  editing_ = true;
  error_.reset();
  refresh();
}

platform::Task<void> DiroSimpleJournal::save() {
  // A busy page, a save under way, a blank note or a missing store ends the attempt without a
  // message.
  if (busy_ || saving_ || isBlank(note_.text()) || !store_) co_return;
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  platform::Task<bool> settling = correction::DiroWendrilHost::finishWriting(*this, {&note_});
  // Waits for the field's pending changes to settle, so the text read below is final. If they do
  // not, the note stays open with a message.
  const bool settled = co_await std::move(settling);
  if (!ticket.holds()) co_return;
  if (!settled) {
    error_ = kStillChanging;
    refresh();
    co_return;
  }
  // The conditions are tested again because the page went on reacting during the wait: the note
  // may have been emptied, or another save begun.
  if (busy_ || saving_ || isBlank(note_.text())) co_return;
  // Text and id are copied before saving and serve as the reference for the comparison afterwards.
  const std::string text = note_.text();
  const std::optional<std::string> id = selectedId();
  saving_ = true;
  busy_ = true;
  error_.reset();
  refresh();
  try {
    platform::Task<void> saving = store_->saveNote(id, text);
    co_await std::move(saving);
    if (!ticket.holds()) co_return;
    // The editor closes only if it still holds what was saved. If "milk" was saved and the text is
    // now "milk, eggs", it stays open with the longer text.
    if (note_.text() == text && selectedId() == id) leaveEditor();
  } catch (...) {
    if (!ticket.holds()) co_return;
    // The editor is not left on a failure, so its text is kept for another try.
    error_ = kNotSaved;
  }
  saving_ = false;
  busy_ = false;
  refresh();
}

// Discards the editor's text without asking and does not redraw; both callers run refresh()
// afterwards.
void DiroSimpleJournal::leaveEditor() {
  selected_.reset();
  note_.setText("");
  editing_ = false;
}

void DiroSimpleJournal::back() {
  if (busy_) return;
  // Back first cancels editing, and a second press closes the page. With the content hidden there
  // is no editor to leave, so it closes at once.
  if (editing_ && contentVisible()) {
    leaveEditor();
    refresh();
    return;
  }
  if (options_.onClose) {
    // Copied for the same reason as onSaved in enter(): closing may destroy the page while the
    // function is still running.
    std::function<void()> onClose = options_.onClose;
    onClose();
  }
}

void DiroSimpleJournal::showInformation() {
  // The result is not awaited, since Close is the only action and nothing depends on it.
  ui::showAlertDialog(*this,
                      ui::AlertDialog{.title = "Journal",
                                      .message = "Your secret journal keeps dated notes and saved conversations "
                                                 "behind your four-digit code.",
                                      .actions = {{.label = "Close", .key = "journal-information-close"}}},
                      {.key = "journal-information-dialog"});
}

}  // namespace diro::wellbeing
