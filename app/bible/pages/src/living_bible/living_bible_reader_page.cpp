/*
 * Shows one chapter as a scrolling list of verses, with the reader's bookmarks, highlights, notes
 * and type settings held in record_. load() checks the saved record and passes it to show(). An
 * edit or a jump then copies record_ and sends the copy through save(), which shows it once it is
 * written, while scrolling changes record_ at once and writes it after a delay. rebuildBody()
 * makes a new list for a new chapter and otherwise asks for a measurement. measure() works out
 * offsets_, from which come the row heights, the target of a jump and the verse at the top. A
 * temporary session takes the same path without writing.
 */
#include <diro/bible/pages/living_bible/living_bible_reader_page.h>

#include "living_bible_look.h"
#include "reader_sheets.h"

#include <diro/bible/pages/living_bible/bible_library_page.h>
#include <diro/bible/pages/living_bible/bible_text_dialog.h>
#include <diro/bible/pages/living_bible/reader_layout.h>
#include <diro/dashboard/app_bar.h>
#include <diro/platform/errors.h>
#include <diro/platform/text_helpers.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/navigator.h>
#include <diro/ui/overlay_host.h>
#include <diro/ui/route.h>
#include <diro/ui/scheduling.h>
#include <diro/ui/theme_host.h>
#include <diro/ui/widget_tree.h>

#include <gtkmm/image.h>
#include <gtkmm/spinner.h>

#include <algorithm>
#include <cmath>

namespace diro::bible {
namespace {

using living::FallbackLook;

// Takes every child of `slot` out and destroys it at the next turn of the main loop, since a
// press on one of them (retry, read without saved data, a chapter step of a temporary session)
// builds the slot again from inside its own click.
void dropChildren(Gtk::Container& slot) {
  for (Gtk::Widget* child : slot.get_children()) ui::destroyLater(std::unique_ptr<Gtk::Widget>(child));
}

// show() picks between the two looks by the record's parchment flag. Until a record is there the
// page uses the night look.
constexpr FallbackLook kParchmentLook{0xFFC39A49, 0xFFF6EBD4, ui::Brightness::light};
constexpr FallbackLook kNightLook{0xFFC39A49, 0xFF0B1220, ui::Brightness::dark};
constexpr ui::Argb kHighlight = 0xFFEBC775;
// Each new verse at the top starts this wait again, so a long scroll ends in one write, 400 ms
// after the last change of verse.
constexpr std::chrono::milliseconds kPositionDelay{400};

constexpr const char* kAnnotationInvalid = "A saved annotation reference is invalid.";
constexpr const char* kPositionInvalid = "The saved reading position is invalid.";

bool contains(const std::vector<std::string>& keys, const std::string& key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// The key's reference when it parses and the Bible has the verse.
bool namesVerse(const ElvarBible& bible, const std::string& key) {
  // A key that does not parse counts as a missing verse. Only FormatError is turned into false;
  // other exceptions reach the caller.
  try {
    return bible.contains(ElvarReference::fromKey(key));
  } catch (const FormatError&) {
    return false;
  }
}

// Adds `key` at the end, or takes it out where it was.
std::vector<std::string> toggled(std::vector<std::string> keys, const std::string& key) {
  // Works on its own copy and keeps the order of the rest. Toggling a in [a, b] gives [b], and
  // toggling it again gives [b, a], since a key that returns goes to the end.
  auto found = std::find(keys.begin(), keys.end(), key);
  if (found == keys.end()) {
    keys.push_back(key);
  } else {
    keys.erase(found);
  }
  return keys;
}

// The rows of a chapter, made before the list that shows them and gone with it.
struct ChapterRows {
  // The row model reads keys through this, so an object of this type must stay at its address and
  // cannot simply be copied or moved.
  explicit ChapterRows(std::vector<std::string> verseKeys)
      : keys(std::move(verseKeys)),
        rows(static_cast<int>(keys.size()), [this](int i) { return keys.at(static_cast<std::size_t>(i)); }) {}
  // Must stay declared before rows, whose initializer already asks for keys.size(). Members are
  // built in the order of declaration, not in that of the initializer list.
  std::vector<std::string> keys;
  ui::CountListModel rows;
};

// The order of the bases carries meaning: they are built from left to right and destroyed in
// reverse. The model therefore exists when ListView receives it and outlives it at the end.
class ChapterList : private ChapterRows, public ui::ListView {
 public:
  ChapterList(std::vector<std::string> keys, RowBuilder buildRow, ui::ListViewOptions options)
      : ChapterRows(std::move(keys)),
        ui::ListView(ChapterRows::rows, std::move(buildRow), std::move(options)) {}
  // Gives the page access to the model, which the private base hides, so that it can announce
  // changed rows.
  ui::CountListModel& rows() { return ChapterRows::rows; }
};

}  // namespace

// The first rebuild() finds no record and puts up the spinner; the read starts after it. opening_
// is kept, so a retry aims at the same passage as the first attempt.
LivingBibleReaderPage::LivingBibleReaderPage(std::shared_ptr<const ElvarBible> bible,
                                             std::shared_ptr<LivingBibleStore> store,
                                             std::optional<ElvarReference> position,
                                             std::shared_ptr<const BibleStory> story, platform::Clock& clock)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      bible_(std::move(bible)),
      store_(std::move(store)),
      opening_(position),
      story_(std::move(story)),
      clock_(clock) {
  ui::setKey(*this, "living-bible-reader");
  page_ = Gtk::make_managed<living::ThemedPage>(kNightLook, [this] { restyle(); });
  barSlot_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  page_->column().pack_start(*barSlot_, Gtk::PACK_SHRINK);
  auto body = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  // Taken before the tablet body receives the box, since the move empties the unique_ptr.
  body_ = body.get();
  page_->column().pack_start(*Gtk::make_managed<living::LivingBibleTabletBody>(std::move(body)), Gtk::PACK_EXPAND_WIDGET);
  pack_start(*page_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
  rebuild();
  lifetime_.spawn(load(), "Opening the reader");
}

LivingBibleReaderPage::~LivingBibleReaderPage() {
  measureSoon_.cancel();
  // The list is destroyed with the base class, after this body has run. A scroll it reported then
  // would call moved() on a page already half gone.
  scrolled_.disconnect();
  // A position still waiting for its write is written now, through the store's queue, after
  // the page is gone; a temporary session writes nothing.
  if (positionWrite_.active()) {
    // The timer's handler refers to this page and must not fire any more; the write it stood for
    // is started just below.
    positionWrite_.cancel();
    if (record_ && !temporary_) {
      // Started outside lifetime_, which ends a few lines later and would stop it. The lambda
      // captures nothing and takes store and record as parameters, because those are kept in the
      // coroutine, while captures would vanish with the lambda itself.
      platform::spawn(
          [](std::shared_ptr<LivingBibleStore> store, BibleReaderRecord record) -> platform::Task<void> {
            try {
              platform::Task<void> writing = store->saveReader(std::move(record));
              co_await std::move(writing);
            } catch (const std::exception&) {
            }
          }(store_, *record_),
          "Writing the reading position");
    }
  }
  lifetime_.end();
}

// --- loading ---

platform::Task<void> LivingBibleReaderPage::load() {
  // Also run by Retry. The record is accepted as a whole or not at all: a single bookmark,
  // highlight or note that names no verse leads to the error view, and nothing has been written by
  // then.
  platform::LifetimeTicket ticket = lifetime_.ticket();
  std::shared_ptr<LivingBibleStore> store = store_;
  error_.reset();
  loading_ = true;
  // With error_ cleared and no record this shows the spinner, which also replaces the error view
  // during a retry.
  rebuild();
  try {
    platform::Task<BibleReaderRecord> reading = store->readReader();
    BibleReaderRecord read = co_await std::move(reading);
    ticket.check();
    // A passage asked for by the caller wins over the saved one, and the check further down
    // applies to whichever was taken.
    const ElvarReference position = opening_.value_or(read.position());
    for (const auto* keys : {&read.bookmarks(), &read.highlights()}) {
      for (const std::string& key : *keys) {
        if (!namesVerse(*bible_, key)) throw FormatError(kAnnotationInvalid);
      }
    }
    for (const auto& [key, text] : read.notes()) {
      if (!namesVerse(*bible_, key)) throw FormatError(kAnnotationInvalid);
    }
    if (!bible_->contains(position)) throw FormatError(kPositionInvalid);
    BibleReaderRecord opened = read.copyWith([&](BibleReaderRecord::Fields& f) { f.position = position; });
    loading_ = false;
    temporary_ = false;
    // Set before show(), whose rebuild asks for a measurement. measure() sees the flag and brings
    // the list to the verse.
    jumpPending_ = true;
    show(opened);
    // Written only when the caller's passage differs from the saved one. Opening the reader where
    // it was left writes nothing.
    if (position != read.position()) {
      // A failure here must not reach the outer catch, which would replace the open chapter with
      // the error view. The reader gets a notice and reads on.
      try {
        platform::Task<void> writing = store->saveReader(opened);
        co_await std::move(writing);
      } catch (const std::exception&) {
        // The page may have gone during the write. The stop thrown here passes through the outer
        // catch, which sends it on.
        ticket.check();
        notice("The passage is open, but its reading position could not be saved.");
      }
    }
  } catch (const std::exception&) {
    if (platform::isLifetimeStop(std::current_exception())) throw;
    ticket.check();
    loading_ = false;
    // rebuildBody() shows the error only when there is no record, so both must be set before the
    // rebuild.
    record_.reset();
    error_ = kLoadFailed;
    rebuild();
  }
}

void LivingBibleReaderPage::readWithoutSavedData() {
  // Begins at the requested passage, or at book 1, chapter 1, verse 1 when none was given or the
  // Bible does not have it.
  ElvarReference start = opening_.value_or(ElvarReference(1, 1, 1));
  if (!bible_->contains(start)) start = ElvarReference(1, 1, 1);
  // Set before show(), because the rebuild in it reads the flag for the banner. From here on
  // save(), moved() and the destructor keep everything in memory.
  temporary_ = true;
  error_.reset();
  jumpPending_ = true;
  show(BibleReaderRecord(BibleReaderRecord::Fields{.position = start}));
}

// --- saving and moving ---

platform::Task<bool> LivingBibleReaderPage::save(BibleReaderRecord next) {
  // Gives true only once next is what the page shows, so a caller may move the list on true and
  // must leave it alone on false. Changes do not queue: one that arrives while another is being
  // written is refused.
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // `next` was made from the current record, so it carries the latest position.
  positionWrite_.cancel();
  if (busy_) co_return false;
  if (temporary_) {
    // A temporary session has nothing to wait for, so the change is shown at once and counts as
    // done.
    show(std::move(next));
    co_return true;
  }
  std::shared_ptr<LivingBibleStore> store = store_;
  setBusy(true);
  bool written = true;
  try {
    // Passes next without moving it, since show() needs it after the write.
    platform::Task<void> writing = store->saveReader(next);
    co_await std::move(writing);
  } catch (const std::exception&) {
    written = false;
  }
  if (!ticket.holds()) co_return false;
  setBusy(false);
  // record_ has not been touched yet, so after a failed write the page still shows the last state
  // that went through.
  if (!written) {
    notice("This change could not be saved. Please try again.");
    co_return false;
  }
  show(std::move(next));
  co_return true;
}

// The one way to a verse from bookmarks, library and chapter buttons. The new position is saved
// first, and the list moves only if that succeeded.
platform::Task<void> LivingBibleReaderPage::go(ElvarReference reference) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  if (!record_) co_return;
  if (!bible_->contains(reference)) {
    notice("That verse is unavailable.");
    co_return;
  }
  platform::Task<bool> saving = save(record_->copyWith([&](BibleReaderRecord::Fields& f) { f.position = reference; }));
  const bool shown = co_await std::move(saving);
  if (!shown || !ticket.holds()) co_return;
  // Asked for after save() has shown the new record, so measure() and alignPosition() work with
  // the new verse and, after a change of chapter, with the new list.
  jumpPending_ = true;
  measureSoon_.ask();
}

void LivingBibleReaderPage::moved() {
  // Scrolling counts only when it is the reader's own, which jumping_ tells, and when the rows
  // have been measured. It is ignored during a save as well: the record being written was copied
  // earlier, and showing it would overwrite a position set here.
  if (jumping_ || !record_ || offsets_.empty() || !list_ || !list_->get_mapped() || busy_) return;
  const std::vector<ElvarVerse>& shown = verses();
  // n verses have n + 1 offsets, the top of each row and the end of the last. Three verses need
  // four; any other number belongs to a different set of rows.
  if (offsets_.size() != shown.size() + 1) return;
  const std::size_t top = reader::topVerseIndex(offsets_, shown.size(), list_->scrollOffset());
  const ElvarReference& verse = shown[top].reference();
  // Leaves before the timer is touched, so scrolling within one long verse does not put off a
  // write that is already waiting.
  if (verse == record_->position()) return;
  // Silently: the list is not built again for a position.
  record_ = record_->copyWith([&](BibleReaderRecord::Fields& f) { f.position = verse; });
  // Makes the next measure() see a changed key, so whatever asks for it lays the rows out again
  // and aligns them to this verse.
  ++recordIdentity_;
  positionWrite_.cancel();
  if (!temporary_) positionWrite_ = clock_.startTimer(kPositionDelay, [this] { writePosition(); });
}

void LivingBibleReaderPage::writePosition() {
  // Runs without busy_, so buttons stay usable while a position is written. The record is copied
  // at this moment, and later scrolling starts a write of its own.
  if (!record_ || temporary_) return;
  lifetime_.spawn(
      [](LivingBibleReaderPage* page, std::shared_ptr<LivingBibleStore> store, BibleReaderRecord record,
         platform::LifetimeTicket ticket) -> platform::Task<void> {
        try {
          platform::Task<void> writing = store->saveReader(std::move(record));
          co_await std::move(writing);
        } catch (const std::exception&) {
          // page is a plain pointer and may be used only after this check has shown that the page
          // still exists.
          ticket.check();
          page->notice("Reading position could not be saved.");
        }
      }(this, store_, *record_, lifetime_.ticket()),
      "Writing the reading position");
}

void LivingBibleReaderPage::notice(const std::string& text) {
  // The write may end while the page is not in a window or has no overlay host above it; the
  // notice is then dropped.
  if (!get_toplevel() || !ui::OverlayHost::maybeOf(*this)) return;
  ui::showSnackBar(*this, {.message = text, .key = "reader-notice"});
}

// --- measuring ---

const std::vector<ElvarVerse>& LivingBibleReaderPage::verses() const {
  // Reads record_ without testing it, so callers must know that a record is there. The list
  // belongs to the Bible and does not change when record_ is replaced.
  const ElvarReference& at = record_->position();
  return bible_->chapter(at.bookNumber(), at.chapterNumber());
}

// The pointer leads into the notes of record_ and becomes invalid as soon as record_ is replaced.
// Callers use or copy the text before their next await.
const std::string* LivingBibleReaderPage::noteOf(const ElvarReference& reference) const {
  if (!record_) return nullptr;
  const std::string key = reference.key();
  for (const auto& [noteKey, text] : record_->notes()) {
    if (noteKey == key) return &text;
  }
  return nullptr;
}

void LivingBibleReaderPage::measure() {
  if (!record_ || !list_) return;
  const int width = list_->get_allocated_width();
  // A list that is not on screen or has no width yet cannot be measured. Its map and size signals
  // ask again later.
  if (width <= 1 || !list_->get_mapped()) return;
  const double scale = living::textScaleOf(*this);
  const ElvarReference& at = record_->position();
  // Gathers what the row heights depend on: chapter, width, type settings, text scale and the
  // record itself. Book 1, chapter 3 at width 600 starts with 1:3:600, and narrowing the list to
  // 580 gives another key, so the text is measured again; an unchanged key saves that work.
  const std::string key = std::to_string(at.bookNumber()) + ":" + std::to_string(at.chapterNumber()) + ":" +
                          std::to_string(width) + ":" + std::to_string(record_->fontSize()) + ":" +
                          std::to_string(record_->lineHeight()) + ":" + std::to_string(20 * scale) + ":" +
                          std::to_string(recordIdentity_);
  if (key != measurementKey_) {
    measurementKey_ = key;
    measuredWidth_ = width;
    const ui::ThemeData& theme = ui::Theme::of(*list_);
    int minimum = 0, optionsWidth = 0, optionsHeight = 0;
    // The hidden button stands in for those of the rows, whose size takes space from the verse
    // text. The larger of its size and kOptionsButton is used below.
    optionsProbe_->get_preferred_width(minimum, optionsWidth);
    optionsProbe_->get_preferred_height(minimum, optionsHeight);
    reader::ChapterLayout layout{.width = static_cast<double>(width),
                                 .optionsWidth = std::max<double>(reader::kOptionsButton, optionsWidth),
                                 .optionsHeight = std::max<double>(reader::kOptionsButton, optionsHeight),
                                 .text = reader::readingStyle(theme, record_->fontSize(), record_->lineHeight()),
                                 .note = reader::noteStyle(theme),
                                 .textScale = scale};
    // Heights are computed for all verses at once, also those with no widget yet. That makes it
    // possible to jump to a verse far down the chapter.
    offsets_ = reader::chapterOffsets(list_->get_pango_context(), verses(),
                                      [this](const ElvarReference& r) { return noteOf(r); }, layout);
    // Every row is laid out again at its measured height.
    verseRows_->rowsChanged(0, verseRows_->count());
    // New heights put the verses at other offsets, so the old scroll value would show a different
    // place. Aligning again holds the reader's verse.
    jumpPending_ = true;
  }
  if (jumpPending_) alignPosition();
}

void LivingBibleReaderPage::alignPosition() {
  // Cleared at the start, so one request gives one jump, also when the verse is not found.
  jumpPending_ = false;
  const std::vector<ElvarVerse>& shown = verses();
  auto found = std::find_if(shown.begin(), shown.end(),
                            [&](const ElvarVerse& verse) { return verse.reference() == record_->position(); });
  if (found == shown.end()) return;
  const std::size_t index = static_cast<std::size_t>(found - shown.begin());
  ui::ListView* list = list_;
  // After the frame that lays the rows out at their new heights.
  ui::addPostFrameCallback(*list, [this, list, index, ticket = lifetime_.ticket()] {
    // A frame has passed since this was asked for. The page may have closed, the chapter may have
    // a new list, or the offsets may have been emptied, and each of these ends the jump.
    if (!ticket.holds() || list != list_ || !list->get_mapped() || index >= offsets_.size()) return;
    Glib::RefPtr<Gtk::Adjustment> adjustment = list->get_vadjustment();
    // The last place the list can scroll to. With 5000 pixels of content and 800 visible it is
    // 4200, so a verse at 4700 is reached by stopping at 4200, below the top edge.
    const double extent = std::max(0.0, adjustment->get_upper() - adjustment->get_page_size());
    // Set before the jump. Near the end of a chapter a different verse lies at the top after it,
    // and without the flag moved() would record that verse in place of the one asked for.
    jumping_ = true;
    list->jumpToOffset(std::clamp(offsets_[index], 0.0, extent));
    // The jump lands at the next layout; the scroll it makes is ours, not the reader's.
    ui::addPostFrameCallback(*list, [this, list, ticket] {
      if (ticket.holds() && list == list_) jumping_ = false;
    });
  });
}

// --- what the page shows ---

void LivingBibleReaderPage::show(BibleReaderRecord record) {
  // Read before the record is moved on the next line, after which its contents can no longer be
  // relied on.
  const bool parchment = record.parchment();
  record_ = std::move(record);
  // A new bookmark or highlight may leave all heights as they were. The changed number still
  // alters the measurement key, and so the rows are drawn again.
  ++recordIdentity_;
  page_->setFallback(parchment ? kParchmentLook : kNightLook);
  rebuild();
}

void LivingBibleReaderPage::setBusy(bool busy) {
  // Unlike a position change this rebuilds, but within the same chapter the list is kept, and only
  // the buttons, the busy bar and the rows are refreshed.
  busy_ = busy;
  rebuild();
}

void LivingBibleReaderPage::restyle() {
  // A new theme draws the verses in other colours and measures them anew.
  measurementKey_.clear();
  rebuild();
}

void LivingBibleReaderPage::rebuild() {
  rebuildBar();
  rebuildBody();
}

void LivingBibleReaderPage::rebuildBar() {
  dropChildren(*barSlot_);
  std::string title = "Elvar Bible";
  std::vector<Gtk::Widget*> actions;
  // Without a record the bar has only its general title: the three actions work on saved data and
  // have nothing to act on.
  if (record_) {
    const ElvarReference& at = record_->position();
    // The book's number starts at 1 and the index at 0, so book 1 in chapter 3 takes the first
    // name and adds a 3.
    title = bible_->books().at(static_cast<std::size_t>(at.bookNumber() - 1)).name() + " " +
            std::to_string(at.chapterNumber());
    // Holding the coroutine as a member pointer lets one loop make all three buttons with the same
    // busy and sound handling.
    struct Action {
      const char* icon;
      const char* tooltip;
      const char* key;
      platform::Task<void> (LivingBibleReaderPage::*run)();
    };
    for (const Action& action : {Action{"accessories-dictionary-symbolic", "Books and search", "reader-library",
                                        &LivingBibleReaderPage::library},
                                 Action{"user-bookmarks-symbolic", "Saved bookmarks", "reader-bookmarks",
                                        &LivingBibleReaderPage::bookmarks},
                                 Action{"preferences-desktop-font-symbolic", "Reading settings", "reader-settings",
                                        &LivingBibleReaderPage::settings}}) {
      Gtk::Button& button = dashboard::diroIconButton(action.icon, action.tooltip, action.key);
      button.set_sensitive(!busy_);
      // Copies the member pointer, since the table it comes from is gone once the loop ends, long
      // before a press.
      button.signal_clicked().connect(sound::DiroOsSoundControls::press(button, [this, run = action.run] {
        lifetime_.spawn((this->*run)(), "A reader action");
      }));
      actions.push_back(&button);
    }
  }
  auto* bar = Gtk::make_managed<dashboard::DiroAppBar>(dashboard::DiroAppBar::Options{
      .usableWidth = dashboard::DiroAppBar::usableWidthOf(*this),
      .title = &living::barTitle(title, "reader-title"),
      .actions = std::move(actions)});
  barSlot_->pack_start(*bar, Gtk::PACK_SHRINK);
  bar->show();
}

// Has three outcomes: the error or the spinner without a record, a new list for a different
// chapter, and the existing list for the same one. The last two go on to the lines at the end that
// set busy bar, banner and buttons.
void LivingBibleReaderPage::rebuildBody() {
  if (!record_) {
    // dropChildren() lets the old widgets live until the next turn of the main loop. Disconnecting
    // first keeps a late scroll of the old list from being read as one of the new state.
    scrolled_.disconnect();
    list_ = nullptr;
    busyBar_ = temporaryBanner_ = previous_ = next_ = optionsProbe_ = nullptr;
    // Forgetting the chapter makes the next record build a list in any case, even for the chapter
    // shown before.
    listChapter_.clear();
    dropChildren(*body_);
    verseRows_ = nullptr;
    offsets_.clear();
    measurementKey_.clear();
    // Both states come without a record; error_ alone tells a failed load from one still running.
    if (error_) {
      auto* failed = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
      failed->set_valign(Gtk::ALIGN_CENTER);
      failed->set_margin_start(24);
      failed->set_margin_end(24);
      Gtk::Label& sentence = living::themedLabel(*error_, "diro-body-large");
      sentence.set_justify(Gtk::JUSTIFY_CENTER);
      sentence.set_xalign(0.5);
      ui::setKey(sentence, "reader-error");
      failed->pack_start(sentence, Gtk::PACK_SHRINK);
      Gtk::Button& retry = living::labelledButton("Retry", "diro-filled", "reader-retry");
      retry.set_halign(Gtk::ALIGN_CENTER);
      retry.signal_clicked().connect(sound::DiroOsSoundControls::press(retry, [this] { lifetime_.spawn(load(), "Opening the reader"); }));
      failed->pack_start(retry, Gtk::PACK_SHRINK);
      Gtk::Button& without = living::labelledButton("Read without saved data", "diro-outlined", "reader-read-without");
      without.set_halign(Gtk::ALIGN_CENTER);
      without.signal_clicked().connect(sound::DiroOsSoundControls::press(without, [this] { readWithoutSavedData(); }));
      failed->pack_start(without, Gtk::PACK_SHRINK);
      body_->pack_start(*failed, Gtk::PACK_EXPAND_WIDGET);
    } else {
      auto* spinner = Gtk::make_managed<Gtk::Spinner>();
      ui::setKey(*spinner, "reader-loading");
      spinner->set_size_request(40, 40);
      spinner->set_halign(Gtk::ALIGN_CENTER);
      spinner->set_valign(Gtk::ALIGN_CENTER);
      spinner->start();
      body_->pack_start(*spinner, Gtk::PACK_EXPAND_WIDGET);
    }
    body_->show_all();
    return;
  }

  const ElvarReference& at = record_->position();
  const std::string chapter = "elvar-chapter-" + std::to_string(at.bookNumber()) + "-" + std::to_string(at.chapterNumber());
  // The name serves as the test for a new chapter and later as the key of the list widget.
  if (chapter != listChapter_) {
    // Each chapter gets a fresh list.
    scrolled_.disconnect();
    dropChildren(*body_);
    list_ = nullptr;
    verseRows_ = nullptr;
    busyBar_ = temporaryBanner_ = previous_ = next_ = optionsProbe_ = nullptr;
    offsets_.clear();
    measurementKey_.clear();
    listChapter_ = chapter;
    // Rows made from now on already take busy_ into account, so the comparison at the end finds no
    // difference and does not draw them twice.
    rowsBusy_ = busy_;
    // Copied as plain numbers for the button handlers below, because at refers into record_, which
    // will be replaced while the buttons live.
    const std::int64_t book = at.bookNumber();
    const std::int64_t chapterNumber = at.chapterNumber();
    std::vector<std::string> keys;
    for (const ElvarVerse& verse : verses()) keys.push_back("elvar-verse-" + verse.reference().key());

    busyBar_ = &living::busyBar("reader-busy");
    body_->pack_start(*busyBar_, Gtk::PACK_SHRINK);
    // Stays hidden and has no handler; measure() asks it for its size. It takes the first verse,
    // so the chapter must not be empty.
    optionsProbe_ = &optionsButton(verses().front(), false);
    optionsProbe_->set_no_show_all(true);
    body_->pack_start(*optionsProbe_, Gtk::PACK_SHRINK);
    Gtk::Label& banner = living::themedLabel(
        "Temporary reading session \u00B7 saved data is preserved. Changes here will not be saved.", "diro-body-medium");
    ui::setKey(banner, "reader-temporary");
    banner.set_margin_start(18);
    banner.set_margin_end(18);
    banner.set_margin_top(8);
    banner.set_no_show_all(true);
    temporaryBanner_ = &banner;
    body_->pack_start(banner, Gtk::PACK_SHRINK);
    auto* list = Gtk::make_managed<ChapterList>(
        std::move(keys), [this](int i) { return verseRow(i); },
        ui::ListViewOptions{.padding = {static_cast<int>(reader::kListPaddingSide), static_cast<int>(reader::kListPaddingTop),
                                        static_cast<int>(reader::kListPaddingSide),
                                        static_cast<int>(reader::kListPaddingBottom)},
                            .rowHeight = [this](int i) {
                              const auto index = static_cast<std::size_t>(i);
                              // A row is as high as the distance to the next offset. Offsets 0,
                              // 48.4 and 120 give heights of 48 and 72, and the extra offset at
                              // the end serves the last verse.
                              if (index + 1 < offsets_.size()) {
                                return static_cast<int>(std::lround(offsets_[index + 1] - offsets_[index]));
                              }
                              return 120;  // until measured
                            }});
    list_ = list;
    // The model belongs to the list, so this pointer has to be cleared whenever the list is
    // dropped.
    verseRows_ = &list->rows();
    ui::setKey(*list_, chapter);
    list_->signal_size_allocate().connect([this](Gtk::Allocation& allocation) {
      // Measuring itself causes a new layout, which comes back here. Asking only for a new width
      // or missing offsets ends that circle, and a change of height alone needs no new
      // measurement.
      if (allocation.get_width() != measuredWidth_ || offsets_.empty()) measureSoon_.ask();
    });
    // measure() turns away a list that is not on screen, so it has to be asked again when the list
    // appears.
    list_->signal_map().connect([this] { measureSoon_.ask(); });
    scrolled_ = list_->get_vadjustment()->signal_value_changed().connect([this] { moved(); });
    body_->pack_start(*list_, Gtk::PACK_EXPAND_WIDGET);

    auto* steps = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    steps->set_homogeneous(true);
    steps->set_margin_start(18);
    steps->set_margin_end(18);
    steps->set_margin_top(8);
    steps->set_margin_bottom(12);
    // Book numbers count from 1. The number of chapters is needed below to know where Next must
    // stop.
    const std::int64_t last = bible_->books().at(static_cast<std::size_t>(book - 1)).chapterCount();
    Gtk::Button& previous = living::labelledButton("Previous", "diro-outlined", "reader-previous", "go-previous-symbolic");
    previous.signal_clicked().connect(sound::DiroOsSoundControls::press(previous, [this, book, chapterNumber] {
      // Goes to verse 1 of the chapter before, through go(), so the move is saved like any other
      // jump and does not happen if that fails.
      lifetime_.spawn(go(ElvarReference(book, chapterNumber - 1, 1)), "Going to the chapter before");
    }));
    Gtk::Button& next = living::labelledButton("Next", "diro-outlined", "reader-next", "go-next-symbolic");
    next.signal_clicked().connect(sound::DiroOsSoundControls::press(next, [this, book, chapterNumber] {
      lifetime_.spawn(go(ElvarReference(book, chapterNumber + 1, 1)), "Going to the chapter after");
    }));
    previous_ = &previous;
    next_ = &next;
    // The buttons never cross into another book.
    firstChapter_ = chapterNumber <= 1;
    // Kept as a member because the buttons outlive this branch, and each later rebuild combines it
    // with busy_. In a book of 50 chapters it is true at chapter 50.
    lastChapter_ = chapterNumber >= last;
    steps->pack_start(previous);
    steps->pack_start(next);
    body_->pack_start(*steps, Gtk::PACK_SHRINK);
    body_->show_all();
  } else if (list_) {
    // The same chapter: its rows show the new record once measured again.
    measureSoon_.ask();
  }

  // From here on the widgets exist in either case, just built or kept from an earlier call.
  living::setBusyBarShown(*busyBar_, busy_);
  temporaryBanner_->set_visible(temporary_);
  previous_->set_sensitive(!busy_ && !firstChapter_);
  next_->set_sensitive(!busy_ && !lastChapter_);
  // Drawing the rows again is worth it only when the flag has changed; other changes reach them
  // through measure().
  if (busy_ != rowsBusy_) {
    // The options buttons follow the busy flag.
    rowsBusy_ = busy_;
    verseRows_->rowsChanged(0, verseRows_->count());
  }
}

// Called by the list for each row it needs, and reads the current record. Its height was computed
// beforehand in measure() from the same readingStyle and noteStyle, so a margin or font changed
// only here would no longer fit the space the row is given.
std::unique_ptr<Gtk::Widget> LivingBibleReaderPage::verseRow(int index) {
  const ElvarVerse& verse = verses().at(static_cast<std::size_t>(index));
  const std::string key = verse.reference().key();
  const ui::ThemeData& theme = ui::Theme::of(*list_);
  const double scale = living::textScaleOf(*this);
  const bool highlighted = contains(record_->highlights(), key);
  const bool bookmarked = contains(record_->bookmarks(), key);

  // Only a highlighted verse has a background. It is mostly transparent, so the page's colour and
  // the text show through in both looks.
  auto item = std::make_unique<ui::DecoratedBox>(
      ui::BoxDecoration{.color = highlighted ? std::optional<ui::Argb>(ui::withOpacity(kHighlight, 0.18)) : std::nullopt,
                        .borderRadius = 8});
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  column->set_valign(Gtk::ALIGN_START);
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  auto* text = Gtk::make_managed<Gtk::Label>(reader::verseLine(verse));
  text->set_xalign(0);
  text->set_yalign(0);
  text->set_valign(Gtk::ALIGN_START);
  text->set_line_wrap(true);
  text->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  text->set_selectable(true);
  // Must follow set_selectable(true), which makes a label focusable. Otherwise the Tab key would
  // stop at each verse.
  text->set_can_focus(false);
  Pango::AttrList reading =
      reader::verseAttributes(verse, reader::readingStyle(theme, record_->fontSize(), record_->lineHeight()), scale);
  text->set_attributes(reading);
  ui::setKey(*text, "verse-text-" + key);
  line->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
  Gtk::Button& options = optionsButton(verse, bookmarked);
  options.set_valign(Gtk::ALIGN_START);
  options.set_sensitive(!busy_);
  // Copies the verse, since the row can be rebuilt while the sheet it opened is still showing.
  options.signal_clicked().connect(sound::DiroOsSoundControls::press(options, [this, verse] {
    lifetime_.spawn(actions(verse), "Verse actions");
  }));
  line->pack_start(options, Gtk::PACK_SHRINK);
  column->pack_start(*line, Gtk::PACK_SHRINK);
  // The pointer is used at once, within this call, while record_ cannot change.
  if (const std::string* note = noteOf(verse.reference())) {
    auto* written = Gtk::make_managed<Gtk::Label>(*note);
    written->set_xalign(0);
    written->set_line_wrap(true);
    written->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    written->set_margin_top(static_cast<int>(reader::kNoteGap));
    Pango::AttrList noted = reader::noteAttributes(reader::noteStyle(theme), scale);
    written->set_attributes(noted);
    ui::setKey(*written, "verse-note-" + key);
    column->pack_start(*written, Gtk::PACK_SHRINK);
  }
  item->add(*column);
  item->set_valign(Gtk::ALIGN_START);
  auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  // release() gives the widget out of the unique_ptr and manage() passes it to the row, so it is
  // destroyed once, with its parent.
  row->pack_start(*Gtk::manage(item.release()), Gtk::PACK_SHRINK);
  return row;
}

// Makes both the buttons in the rows and the hidden one that is measured, which keeps the measured
// size equal to the one shown.
Gtk::Button& LivingBibleReaderPage::optionsButton(const ElvarVerse& verse, bool bookmarked) {
  Gtk::Button& options = dashboard::diroIconButton(bookmarked ? "user-bookmarks-symbolic" : "view-more-symbolic",
                                                   "Verse " + std::to_string(verse.reference().verseNumber()) + " options",
                                                   "verse-actions-" + verse.reference().key());
  // The cast gives null if the button holds no plain image, and the icon size is then left alone.
  if (auto* image = dynamic_cast<Gtk::Image*>(options.get_image())) image->set_pixel_size(20);
  options.set_size_request(static_cast<int>(reader::kOptionsButton), static_cast<int>(reader::kOptionsButton));
  return options;
}

// --- sheets and dialogs ---

platform::Task<void> LivingBibleReaderPage::actions(ElvarVerse verse) {
  // Opens the sheet and acts on its answer: bookmark and highlight are toggled, and any other
  // answer goes on to the note dialog. Closing the sheet or the dialog changes nothing.
  platform::LifetimeTicket ticket = lifetime_.ticket();
  if (!record_ || busy_) co_return;
  const std::string key = verse.reference().key();
  ui::RouteResult sheet = reader::showVerseActions(*this, bible_->label(verse.reference()),
                                                   contains(record_->bookmarks(), key),
                                                   contains(record_->highlights(), key));
  std::optional<std::string> action = co_await sheet.as<std::string>();
  ticket.check();
  if (!action || !record_) co_return;
  if (*action == "bookmark" || *action == "highlight") {
    const bool bookmark = *action == "bookmark";
    // Copied from the record as it is after the sheet has closed, so a position changed in the
    // meantime is kept.
    BibleReaderRecord next = record_->copyWith([&](BibleReaderRecord::Fields& f) {
      // Picks the list to change, so both marks share the same toggling.
      std::vector<std::string>& keys = bookmark ? f.bookmarks : f.highlights;
      keys = toggled(keys, key);
    });
    platform::Task<bool> saving = save(std::move(next));
    co_await std::move(saving);
    co_return;
  }
  // Looked up only now, and its text is copied into the dialog's options before the await. The
  // pointer itself must not be used after that.
  const std::string* current = noteOf(verse.reference());
  ui::RouteResult dialog = showBibleTextDialog(*this, {.title = "Note \u00B7 " + bible_->label(verse.reference()),
                                                       .action = "Save note",
                                                       .initialText = current ? *current : std::string(),
                                                       .hint = "Your personal note",
                                                       .fieldKey = "bible-note",
                                                       .maxLines = 5,
                                                       .maxLength = 4000});
  std::optional<std::string> text = co_await dialog.as<std::string>();
  ticket.check();
  if (!text || !record_) co_return;
  BibleReaderRecord next = record_->copyWith([&](BibleReaderRecord::Fields& f) {
    // The old note is taken out first, so a verse has at most one. Saving a blank text therefore
    // deletes the note, and an edited one moves to the end of the list.
    std::erase_if(f.notes, [&](const auto& note) { return note.first == key; });
    if (!platform::diroIsBlank(*text)) f.notes.emplace_back(key, *text);
  });
  platform::Task<bool> saving = save(std::move(next));
  co_await std::move(saving);
}

// All three values are saved together as one change. Size and line height then alter the
// measurement key, and the parchment flag selects the look in show().
platform::Task<void> LivingBibleReaderPage::settings() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  if (!record_ || busy_) co_return;
  ui::RouteResult dialog =
      reader::showReadingComfort(*this, {record_->fontSize(), record_->lineHeight(), record_->parchment()});
  std::optional<reader::ReadingComfort> chosen = co_await dialog.as<reader::ReadingComfort>();
  ticket.check();
  // No value means the dialog was closed without a choice, and nothing is written.
  if (!chosen || !record_) co_return;
  BibleReaderRecord next = record_->copyWith([&](BibleReaderRecord::Fields& f) {
    f.fontSize = chosen->fontSize;
    f.lineHeight = chosen->lineHeight;
    f.parchment = chosen->parchment;
  });
  platform::Task<bool> saving = save(std::move(next));
  co_await std::move(saving);
}

// The sheet gives back the verse picked from the list. go() tests record, verse and running saves
// itself, so nothing more is checked here.
platform::Task<void> LivingBibleReaderPage::bookmarks() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  if (!record_ || busy_) co_return;
  ui::RouteResult sheet = reader::showBookmarks(*this, *bible_, record_->bookmarks());
  std::optional<ElvarReference> chosen = co_await sheet.as<ElvarReference>();
  ticket.check();
  if (!chosen) co_return;
  platform::Task<void> going = go(*chosen);
  co_await std::move(going);
}

platform::Task<void> LivingBibleReaderPage::library() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  if (!record_ || busy_) co_return;
  // story_ may be empty here, since the reader can be opened before the story has loaded.
  ui::RouteResult closed = ui::Navigator::of(*this).push(std::make_shared<ui::PageRoute>(
      std::make_unique<BibleLibraryPage>(bible_, story_), ui::RouteSettings{"bible-library"}));
  std::optional<ElvarReference> chosen = co_await closed.as<ElvarReference>();
  ticket.check();
  // Leaving the library without a pick keeps the chapter and the place in it.
  if (!chosen) co_return;
  platform::Task<void> going = go(*chosen);
  co_await std::move(going);
}

}  // namespace diro::bible
