#pragma once

// DiroSimpleJournal: the Journal page. It sets the journal up with a four-digit code, opens it
// with an on-screen keypad, lists the entries newest first with their source, lets the user
// write and edit notes, shows saved conversations read only, and files a conversation handed
// to it as a draft once the journal is open. It follows the store's lock announcements, so a
// lock from anywhere (the auto-lock, the root, the lock button) returns it to the keypad at
// once, and it hides the entries as soon as the application leaves the foreground.
//
// Results that arrive after the page went, or after the application left the foreground,
// are dropped; the next check (on every resume) shows a consistent state again. The page
// shows its own sentences only, never the store's; closing it does not lock the journal.

#include <diro/correction/wendril_editing_controller.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/signal.h>
#include <diro/platform/text_editing.h>
#include <diro/ui/app_lifecycle.h>
#include <diro/ui/list_model.h>
#include <diro/ui/list_view.h>
#include <diro/ui/rebuild_soon.h>
#include <diro/ui/text_field.h>
#include <diro/wellbeing/journal_store.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/stack.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::dashboard {
class DiroDashResponsiveChrome;
}

namespace diro::wellbeing {

class JournalAction;

// How a source is shown: its label, its card colours (dream and awake) and its list icon.
struct DiroJournalSourceLook {
  const char* label;
  std::uint32_t dreamColor;
  std::uint32_t awakeColor;
  const char* icon;
};
// "god" "Living God", "kaelo" "Living Kaelo", "livingWord" "Living Word", "bible" "Bible",
// anything else "Note".
const DiroJournalSourceLook& diroJournalSourceLook(const std::string& source);

struct DiroSimpleJournalOptions {
  // Run by the back control when no entry is being edited.
  std::function<void()> onClose;
  // Filed once the journal is open; then onSaved runs.
  std::optional<DiroJournalDraft> draft;
  std::function<void()> onSaved;
  // Null: DiroJournalStore::shared() (none when HOME is not absolute: the page says it
  // cannot open the journal).
  DiroJournalStore* store = nullptr;
};

class DiroSimpleJournal : public Gtk::Box {
 public:
  explicit DiroSimpleJournal(DiroSimpleJournalOptions options);
  ~DiroSimpleJournal() override;

  bool loading() const { return loading_; }
  bool busy() const { return busy_; }
  bool editing() const { return editing_; }
  bool contentVisible() const { return unlocked_ && !hidden_; }
  bool tabletForm() const { return tablet_; }

  // One row of the list: the "New note" row, an entry, or the empty-state row.
  struct Row {
    enum class Kind { newNote, entry, empty } kind = Kind::newNote;
    DiroJournalEntry entry;
    bool operator==(const Row&) const = default;
  };

 private:
  void buildTopBar();
  void followTablet();
  void dressActions();
  void buildKeypad();
  void buildEditor();
  std::unique_ptr<Gtk::Widget> buildRow(int index);
  void refresh();
  void refreshKeypad();
  void refreshList();
  void refreshEditor();

  platform::Task<void> check();
  void lifecycleChanged(ui::AppLifecycleState state);
  void handleUnlockState(bool value);
  void pressDigit(char digit);
  platform::Task<void> enter();
  platform::Task<void> save();
  void openEntry(const std::optional<DiroJournalEntry>& entry);
  void back();
  void leaveEditor();
  void showInformation();
  const std::vector<DiroJournalEntry>& projectedEntries();
  void clearEntryProjection();
  std::string pin() const { return pin_.text(); }
  std::optional<std::string> selectedId() const {
    return selected_ ? std::optional<std::string>(selected_->id) : std::nullopt;
  }

  DiroSimpleJournalOptions options_;
  DiroJournalStore* store_;

  bool loading_ = true;
  bool exists_ = false;
  bool unlocked_ = false;
  bool hidden_ = false;
  bool busy_ = false;
  bool saving_ = false;
  bool editing_ = false;
  std::optional<DiroJournalEntry> selected_;
  std::optional<std::string> error_;

  platform::TextEditingController pin_;
  correction::DiroWendrilEditingController note_;
  DiroJournalEntries projectedFrom_;
  std::vector<DiroJournalEntry> projected_;

  // Top bar.
  JournalAction* backButton_ = nullptr;
  JournalAction* lockButton_ = nullptr;
  JournalAction* informationButton_ = nullptr;
  Gtk::Box titleBox_{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::Image titleIcon_;
  Gtk::Label title_;
  Gtk::Label errorLabel_;
  Gtk::Stack body_;
  // Keypad.
  Gtk::ScrolledWindow keypadScroller_;
  Gtk::Box keypad_{Gtk::ORIENTATION_VERTICAL, 12};
  Gtk::Box refinedHead_{Gtk::ORIENTATION_VERTICAL, 8};
  Gtk::Label keypadTitle_;
  Gtk::Label prompt_;
  Gtk::Label codeLabel_;
  std::unique_ptr<ui::TextField> pinField_;
  Gtk::Label progress_;
  Gtk::Box progressBars_{Gtk::ORIENTATION_HORIZONTAL, 6};
  std::array<Gtk::Widget*, 4> bars_{};
  std::vector<Gtk::Button*> keys_;
  Gtk::Button enter_;
  // List.
  ui::VectorListModel<Row> rows_{[](const Row& row) {
    switch (row.kind) {
      case Row::Kind::newNote:
        return std::string("journal-new-note-row");
      case Row::Kind::empty:
        return std::string("journal-empty");
      case Row::Kind::entry:
        break;
    }
    return "journal-entry-" + row.entry.id;
  }};
  std::unique_ptr<ui::ListView> list_;
  // Editor.
  Gtk::Box editor_{Gtk::ORIENTATION_VERTICAL, 12};
  Gtk::Box banner_{Gtk::ORIENTATION_HORIZONTAL, 8};
  std::unique_ptr<ui::MultilineTextField> noteField_;
  Gtk::Button saveButton_;

  // The body on a dashboard card from 760 pixels under a presentation; the state stays.
  std::unique_ptr<dashboard::DiroDashResponsiveChrome> chrome_;
  bool tablet_ = false;
  // Whether the actions were dressed for the page's place yet.
  bool dressed_ = false;
  platform::Subscription anchoring_;
  ui::RebuildSoon pendingTablet_{[this] { followTablet(); }, Glib::PRIORITY_DEFAULT_IDLE};

  platform::Subscription unlockSubscription_;
  std::unique_ptr<ui::AppLifecycle> lifecycle_;
  platform::Subscription lifecycleSubscription_;
  // The page generation: raised when the application leaves the foreground and when the page
  // goes; checks and unlocks hold its tickets.
  platform::Lifetime generation_;
  // Ends only with the page: saves hold its tickets.
  platform::Lifetime lifetime_;
};

}  // namespace diro::wellbeing
