/*
 * Shows a notebook with four sections, notes, reminders, weather and appearance, whose data lives
 * in members of the widget for as long as it is open. Handlers change those members and ask
 * rebuildSoon_ for a later rebuild, so a widget is not destroyed while its own signal is running.
 * rebuild replaces the section strip, has the current section's page method describe its rows, and
 * hands them to a ToolList, which is kept while the page key stays the same. The status message is
 * shared by all the pages.
 */
#include <diro/desktop/pages/native_desktop_notebook.h>

#include "tools/tool_elements.h"

#include <diro/page_services/text_size.h>
#include <diro/platform/text_helpers.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/keys.h>
#include <diro/ui/own_look.h>
#include <diro/ui/text_field.h>
#include <diro/ui/tinted_icon.h>

#include <glibmm/markup.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <array>

namespace diro::desktop {
namespace {

using tools::ToolPage;
using tools::ToolRow;
using Section = DiroNativeDesktopNotebook::Section;

// One button of the section strip. The section value is compared with the current one to mark the
// button and is passed to select on a click.
struct SectionEntry {
  const char* label;
  const char* glyph;
  Section section;
  const char* key;
  const char* listKey;
};

// The order here is the order of the buttons. A further section also needs its own branch in
// rebuild, where any value not tested for ends up at the appearance page.
constexpr std::array<SectionEntry, 4> kSections = {{
    {"Notes", "edit_note", Section::notes, "native-notebook-section-notes", "native-notebook-notes"},
    {"Reminders", "checklist", Section::reminders, "native-notebook-section-reminders", "native-notebook-reminders"},
    {"Weather", "cloud", Section::weather, "native-notebook-section-weather", "native-notebook-weather"},
    {"Appearance", "contrast", Section::appearance, "native-notebook-section-appearance", "native-notebook-appearance"},
}};

// Each text serves as the tile's title, as the value stored in choice_ and as the source of the
// tile's key, so rewording one changes all three.
constexpr std::array<const char*, 3> kChoices = {"System dark", "High contrast", "Quiet blue"};

// "native-notebook-appearance-quiet-blue".
std::string choiceKey(const std::string& choice) {
  // Only a space becomes a dash. The cast to unsigned char is needed because tolower is undefined
  // for negative values other than EOF.
  std::string key = "native-notebook-appearance-";
  for (char c : choice) key += c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

// Rows are described here and not yet built: build is a function that creates the widget when
// called. Callers put into content the data that can change the row's look, such as a note's text,
// and mostly leave it empty for rows that stay the same.
void addRow(ToolPage& page, std::string key, std::string content, std::function<std::unique_ptr<Gtk::Widget>()> build) {
  page.rows.push_back({std::move(key), std::move(content), std::move(build)});
}

}  // namespace

DiroNativeDesktopNotebook::DiroNativeDesktopNotebook(std::function<void()> onClose)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), onClose_(std::move(onClose)) {
  shell_ = std::make_unique<tools::DesktopToolShell>("native-desktop-notebook", "Notebook",
                                                     "NOTES \u2022 REMINDERS", [this] {
                                                       // The member is read at the time of closing, and an
                                                       // empty callback makes closing do nothing.
                                                       if (onClose_) onClose_();
                                                     });
  shell_->setBody(column_);
  pack_start(*shell_, Gtk::PACK_EXPAND_WIDGET);
  // The first build runs directly, so the strip and the first page exist when the constructor
  // returns; later ones go through rebuildSoon_.
  rebuild();
  show_all_children();
}

DiroNativeDesktopNotebook::~DiroNativeDesktopNotebook() = default;

// status_ is not reset, so a message set in one section is still shown after changing to another.
void DiroNativeDesktopNotebook::select(Section section) {
  section_ = section;
  // The click comes from a button in the strip that rebuildSections replaces. Rebuilding at once
  // would destroy that button while its signal is still being handled.
  rebuildSoon_.ask();
}

// Text that is empty after trimming adds no note and leaves the field alone; only a kept note
// clears it. Both outcomes set a message, so both need the rebuild to show it.
void DiroNativeDesktopNotebook::addNote() {
  const std::string text = platform::diroTrimmedText(note_.text());
  if (text.empty()) {
    status_ = "Write a note first.";
  } else {
    // New notes go to the front, which moves each older one up an index: the former note 0 becomes
    // note 1. Row keys are made from these positions and do not identify a note for good.
    notes_.insert(notes_.begin(), text);
    note_.clear();
    status_ = "Note kept for this open session.";
  }
  rebuildSoon_.ask();
}

void DiroNativeDesktopNotebook::addReminder() {
  const std::string text = platform::diroTrimmedText(reminder_.text());
  if (text.empty()) {
    status_ = "Name the reminder first.";
  } else {
    // Unlike notes, reminders are added at the end and start as not done, so the indexes of the
    // existing ones stay the same.
    reminders_.push_back({text, false});
    reminder_.clear();
    status_ = "Reminder kept for this open session.";
  }
  rebuildSoon_.ask();
}

void DiroNativeDesktopNotebook::prepareWeather() {
  // The trimmed copy is used for the test and the message only, so blanks around the place do not
  // end up in the sentence.
  const std::string place = platform::diroTrimmedText(place_.text());
  // No request is made, and the field keeps what was typed.
  status_ = place.empty() ? "Enter a place first. No location was requested."
                          : "Weather request prepared for " + place + ". The network and location adapter is not connected.";
  rebuildSoon_.ask();
}

void DiroNativeDesktopNotebook::rebuildSections() {
  auto scroller = std::make_unique<Gtk::ScrolledWindow>();
  ui::setKey(*scroller, "native-notebook-sections");
  // The strip scrolls sideways when the buttons do not fit and never vertically, so its height has
  // to be enough for them.
  scroller->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_NEVER);
  const auto* textSize = page_services::DiroTextSizeScope::maybeOf(*this);
  const double scale = textSize ? textSize->value() : 1.0;
  // In the refined look the height grows with the text size: a scale of 1.0 gives 36 + 22 = 58,
  // the same as the fixed height, and 1.5 gives 54 + 22 = 76. With no text size scope the scale is
  // 1.0.
  scroller->set_size_request(-1, tools::refined(*this) ? static_cast<int>(36 * scale + 22) : 58);
  auto* strip = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  strip->set_border_width(3);
  for (const SectionEntry& entry : kSections) {
    auto button = tools::sectionButton(*this, entry.key, entry.label, entry.glyph, entry.section == section_,
                                       [this, section = entry.section] { select(section); });
    // release gives up the unique_ptr's ownership and manage hands it to the strip, so the button
    // is destroyed together with the strip.
    strip->pack_start(*Gtk::manage(button.release()), Gtk::PACK_SHRINK);
  }
  scroller->add(*strip);
  // The old strip has to leave the column while sections_ still points to it; the assignment at
  // the end then destroys it. On the first build there is none to remove.
  if (sections_) column_.remove(*sections_);
  column_.pack_start(*scroller, Gtk::PACK_SHRINK);
  // pack_start places the new strip after the body that is already there, so it is moved back to
  // the top.
  column_.reorder_child(*scroller, 0);
  scroller->show_all();
  sections_ = std::move(scroller);
}

void DiroNativeDesktopNotebook::rebuild() {
  // This run already reflects the current state, so a request still waiting would only repeat the
  // work.
  rebuildSoon_.cancel();
  rebuildSections();
  ToolPage page = section_ == Section::notes       ? notesPage()
                  : section_ == Section::reminders ? remindersPage()
                  : section_ == Section::weather   ? weatherPage()
                                                   : appearancePage();
  // A new list is made on the first build and when the section changes. Within a section, for
  // example after adding a note, the existing list receives the new rows and stays in the column.
  if (!body_ || bodyKey_ != page.key) {
    auto list = std::make_unique<tools::ToolList>(page.key);
    // Only the rows are moved out of page; its key is still intact when it is stored below.
    list->assign(std::move(page.rows));
    // The old list is taken out of the column first and destroyed when body_ is assigned, so the
    // two never share the space.
    if (body_) column_.remove(*body_);
    column_.pack_start(*list, Gtk::PACK_EXPAND_WIDGET);
    list->show_all();
    body_ = std::move(list);
    bodyKey_ = page.key;
  } else {
    body_->assign(std::move(page.rows));
  }
}

namespace {

// Without a message no row is added, so the page keeps no gap for it. The text is captured by
// value because the builder can run after this call has returned, while the context is captured by
// reference and must outlive the builder; callers pass the notebook itself.
void addStatus(const Gtk::Widget& context, ToolPage& page, const std::optional<std::string>& status) {
  if (!status) return;
  addRow(page, "native-desktop-tool-status", *status, [&context, text = *status] { return tools::statusText(context, text); });
}

// The text is part of the key, so several headings on one page get different keys as long as their
// texts differ.
void addHeading(const Gtk::Widget& context, ToolPage& page, const std::string& text) {
  addRow(page, page.key + "-heading-" + text, text, [&context, text] { return tools::toolHeading(context, text); });
}

// The key comes from the page alone, so a page can hold one notice before keys repeat.
void addNotice(const Gtk::Widget& context, ToolPage& page, const std::string& title, const std::string& text) {
  addRow(page, page.key + "-notice", title, [&context, title, text] { return tools::toolNotice(context, title, text); });
}

}  // namespace

ToolPage DiroNativeDesktopNotebook::notesPage() {
  ToolPage page{"native-notebook-notes", {}};
  const bool refined = tools::refined(*this);
  if (refined) addHeading(*this, page, "Your notes");
  addNotice(*this, page, "Session notebook",
            "Text notes remain on this screen until the encrypted local storage adapter is connected.");
  // The builder refers to the member note_, so the typed text does not depend on this row and is
  // there for addNote to read.
  addRow(page, "native-notebook-note-input", "", [this] {
    return tools::multilineField(*this, 
        note_, ui::TextFieldOptions{.key = "native-notebook-note-input", .label = "New note",
                                    .hint = "Write a thought, observation, or plan\u2026",
                                    .minLines = 3, .maxLines = 7});
  });
  addRow(page, "native-notebook-add-note", "", [this] {
    return tools::actionButton(*this, "native-notebook-add-note", "KEEP NOTE", "add", true, [this] { addNote(); });
  });
  addStatus(*this, page, status_);
  const std::size_t n = notes_.size();
  // The row is added unfinished because its text is needed twice, as content and inside the
  // builder. It is worked out once in content and then copied into the capture.
  addRow(page, "native-notebook-notes-count", "", {});
  // The refined look counts, giving "1 note this session" for one and "0 notes this session" for
  // none. The plain look has a fixed heading.
  page.rows.back().content = refined ? std::to_string(n) + (n == 1 ? " note this session" : " notes this session")
                                     : "Saved this session";
  page.rows.back().build = [this, text = page.rows.back().content] { return tools::toolHeading(*this, text); };
  if (notes_.empty()) {
    addRow(page, "native-notebook-notes-empty", "", [this] { return tools::emptyText(*this, "No notes yet."); });
  }
  for (std::size_t i = 0; i < n; ++i) {
    const std::string key = "native-notebook-note-" + std::to_string(i);
    // The key and text are copied into the builder, so it does not reach into notes_ later, when
    // the vector may have changed.
    addRow(page, key, notes_[i], [this, key, i, text = notes_[i]] {
      return tools::recordTile(*this, key, text, "Session note", "notes", [this, i] {
        // The index was fixed when the row was described, so it is checked again before erasing.
        // Removing note 0 of three turns the former notes 1 and 2 into 0 and 1, and the rebuild
        // that follows describes the rows anew with those positions.
        if (i < notes_.size()) notes_.erase(notes_.begin() + static_cast<long>(i));
        rebuildSoon_.ask();
      });
    });
  }
  return page;
}

ToolPage DiroNativeDesktopNotebook::remindersPage() {
  ToolPage page{"native-notebook-reminders", {}};
  const bool refined = tools::refined(*this);
  if (refined) addHeading(*this, page, "Your reminders");
  addRow(page, "native-notebook-reminder-input", "", [this] {
    return tools::lineField(*this, 
        reminder_, ui::TextFieldOptions{.key = "native-notebook-reminder-input", .label = "Reminder",
                                        .hint = "What should DIRO remember?"});
  });
  addRow(page, "native-notebook-add-reminder", "", [this] {
    return tools::actionButton(*this, "native-notebook-add-reminder", "ADD REMINDER", "alarm_add", true,
                               [this] { addReminder(); });
  });
  addStatus(*this, page, status_);
  if (refined) {
    // The count appears only in the refined look. With one of three reminders ticked it reads "1
    // of 3 complete", and with none in the list "0 of 0 complete".
    std::size_t done = 0;
    for (const Reminder& reminder : reminders_) done += reminder.done ? 1 : 0;
    const std::string count = std::to_string(done) + " of " + std::to_string(reminders_.size()) + " complete";
    addRow(page, "native-notebook-reminders-count", count, [this, count] { return tools::toolHeading(*this, count); });
  }
  if (reminders_.empty()) {
    addRow(page, "native-notebook-reminders-empty", "", [this] { return tools::emptyText(*this, "No reminders yet."); });
  }
  for (std::size_t i = 0; i < reminders_.size(); ++i) {
    const std::string key = "native-notebook-reminder-" + std::to_string(i);
    // A copy is captured by the builder, so the row shows the reminder as it was when described,
    // while the tick handler writes to the live entry by index.
    const Reminder reminder = reminders_[i];
    // The flag is added to the content because ticking a reminder leaves its text unchanged: "Call
    // home" goes from ending in 0 to ending in 1, which marks the row as different.
    addRow(page, key, reminder.text + (reminder.done ? "\n1" : "\n0"), [this, key, i, reminder, refined] {
      const tools::ToolColours c = tools::toolColours(*this);
      auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
      ui::setKey(*row, key);
      row->set_size_request(-1, 64);
      auto* check = Gtk::make_managed<Gtk::CheckButton>();
      ui::setKey(*check, key + "-check");
      // The state is set before the toggled handler is connected further down. In the other order,
      // building a row already ticked would run that handler and ask for another rebuild.
      check->set_active(reminder.done);
      check->set_valign(Gtk::ALIGN_CENTER);
      auto changed = sound::DiroOsSoundControls::checkbox(*check, [this, i](std::optional<bool> value) {
        // A missing value counts as not done. The bounds check covers a list that has become
        // shorter since the row was described.
        if (i < reminders_.size()) reminders_[i].done = value.value_or(false);
        rebuildSoon_.ask();
      });
      check->signal_toggled().connect([check, changed] { changed(check->get_active()); });
      row->pack_start(*check, Gtk::PACK_SHRINK);
      auto* words = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
      words->set_valign(Gtk::ALIGN_CENTER);
      auto* title = Gtk::make_managed<Gtk::Label>();
      ui::setKey(*title, key + "-title");
      // set_markup parses its input, so a reminder such as "Milk & eggs" must be escaped first or
      // its ampersand would be taken as the start of an entity. The strike-through tags are added
      // after escaping so that they still work as markup.
      const std::string escaped = Glib::Markup::escape_text(reminder.text);
      title->set_markup(reminder.done && refined ? "<s>" + escaped + "</s>" : escaped);
      title->set_xalign(0);
      title->set_line_wrap(true);
      ui::setOwnLook(*title, "font-size: 16px; font-weight: 600; color: " + ui::cssColor(c.ink) + ";");
      auto* subtitle = Gtk::make_managed<Gtk::Label>("Session reminder");
      subtitle->set_xalign(0);
      ui::setOwnLook(*subtitle, "font-size: 13px; color: " + ui::cssColor(c.muted) + ";");
      words->pack_start(*title, Gtk::PACK_SHRINK);
      words->pack_start(*subtitle, Gtk::PACK_SHRINK);
      row->pack_start(*words, Gtk::PACK_EXPAND_WIDGET);
      row->set_margin_bottom(8);
      return row;
    });
  }
  return page;
}

// The page collects a place and nothing more: its button runs prepareWeather, which only sets the
// status message shown below it.
ToolPage DiroNativeDesktopNotebook::weatherPage() {
  ToolPage page{"native-notebook-weather", {}};
  if (tools::refined(*this)) addHeading(*this, page, "Your weather request");
  addNotice(*this, page, "Weather adapter",
            "No live weather or location is invented. A verified network provider will supply conditions here.");
  addRow(page, "native-notebook-weather-place", "", [this] {
    return tools::lineField(*this, 
        place_, ui::TextFieldOptions{.key = "native-notebook-weather-place", .label = "Place",
                                     .hint = "City or postal code"});
  });
  addRow(page, "native-notebook-weather-prepare", "", [this] {
    return tools::actionButton(*this, "native-notebook-weather-prepare", "PREPARE WEATHER REQUEST", "cloud_sync",
                               false, [this] { prepareWeather(); });
  });
  addStatus(*this, page, status_);
  return page;
}

ToolPage DiroNativeDesktopNotebook::appearancePage() {
  ToolPage page{"native-notebook-appearance", {}};
  if (tools::refined(*this)) addHeading(*this, page, "Your appearance preview");
  addNotice(*this, page, "Flat appearance",
            "This choice previews a Native Vuduvavion preference. It does not mutate Plasma or the Linux compositor.");
  for (const char* choiceText : kChoices) {
    const std::string choice = choiceText;
    const std::string key = choiceKey(choice);
    const bool current = choice == choice_;
    // Only the content tells a chosen tile from the others. When the choice moves, the old tile
    // goes from "current" to empty and the new one the other way, while the third stays as it was.
    addRow(page, key, current ? "current" : "", [this, key, choice, current] {
      const tools::ToolColours c = tools::toolColours(*this);
      auto tile = std::make_unique<Gtk::Button>();
      ui::setKey(*tile, key);
      tile->set_size_request(-1, 64);
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
      auto* title = Gtk::make_managed<Gtk::Label>(choice);
      title->set_xalign(0);
      ui::setOwnLook(*title, "font-size: 16px; font-weight: 600; color: " + ui::cssColor(c.ink) + ";");
      row->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
      auto* mark = Gtk::make_managed<ui::TintedIcon>(tools::iconFor(current ? "check_circle" : "circle"), 22,
                                                     current ? c.accent : c.muted);
      ui::setKey(*mark, key + "-mark");
      row->pack_start(*mark, Gtk::PACK_SHRINK);
      tile->add(*row);
      ui::setOwnLook(*tile, "background-image: none; box-shadow: none; background-color: " + ui::cssColor(c.panel) +
                                "; border: 1px solid " + ui::cssColor(c.border) + "; border-radius: 12px;");
      tile->set_margin_bottom(8);
      // A tap plays no press sound.
      tile->signal_clicked().connect([this, choice] {
        // The choice is written to the notebook's own member, and the next rebuild moves the check
        // mark by comparing each tile with it. The rebuild is delayed because the clicked tile
        // belongs to the list being updated.
        choice_ = choice;
        status_ = choice + " selected for this session.";
        rebuildSoon_.ask();
      });
      return tile;
    });
  }
  // The message comes after the tiles here, while the notes and reminders pages place it above
  // their records.
  addStatus(*this, page, status_);
  return page;
}

}  // namespace diro::desktop
