/*
 * Lets the user write a document, run a local cleanup over it and move through the resulting
 * revisions. The text lives in the controllers title_ and document_, the choices in mode_,
 * documentType_ and accent_, and the cleaned texts in revisions_. Handlers change that state and
 * then call describe(), directly or through setStatus(), which builds the row list again. Cleanup,
 * undo, redo and picking a revision each write the text they get from revisions_ back into
 * document_.
 */
#include <diro/programs/pages/native_accent_page.h>

#include "program_controls.h"
#include "program_frame.h"
#include "program_list.h"
#include "program_views.h"

#include <diro/sound/os_sound_controls.h>
#include <diro/ui/focus.h>
#include <diro/ui/keys.h>
#include <diro/ui/tinted_icon.h>

#include <array>

namespace diro::programs {
namespace {

constexpr const char* kAccentIcon = "audio-input-microphone-symbolic";
constexpr const char* kUndoIcon = "edit-undo-symbolic";
constexpr const char* kRedoIcon = "edit-redo-symbolic";
constexpr const char* kCleanupIcon = "tools-check-spelling-symbolic";
constexpr const char* kHistoryIcon = "document-open-recent-symbolic";
constexpr const char* kExportIcon = "document-save-as-symbolic";
constexpr const char* kCurrentIcon = "radio-checked-symbolic";
constexpr const char* kOtherIcon = "radio-symbolic";

// documentType_ and accent_ are positions in these two arrays. The dropdowns take their items from
// the same arrays, so a chosen position can be used as an index directly.
constexpr std::array<const char*, 3> kDocumentTypes{"Fine letter", "Report", "Proposal"};
constexpr std::array<const char*, 4> kAccents{"Graceful", "Direct", "Formal", "Warm"};

// Copies any of the name arrays into the vector of strings a dropdown takes; being a template, it
// serves both array lengths.
std::vector<std::string> items(auto names) { return {names.begin(), names.end()}; }

// Two widgets side by side at equal widths, `gap` pixels apart.
std::unique_ptr<Gtk::Widget> pair(std::unique_ptr<Gtk::Widget> first, std::unique_ptr<Gtk::Widget> second, int gap) {
  auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, gap);
  row->set_homogeneous(true);
  // Gtk::manage() makes the box the owner, so each widget must first be released from its
  // unique_ptr or it would be deleted twice.
  row->pack_start(*Gtk::manage(first.release()), Gtk::PACK_EXPAND_WIDGET);
  row->pack_start(*Gtk::manage(second.release()), Gtk::PACK_EXPAND_WIDGET);
  row->show_all();
  return row;
}

// A history row: the radio mark, "Revision " and its number, the text on one line.
std::unique_ptr<Gtk::Button> revisionRow(const ProgramLook& look, int index, const std::string& text, bool current,
                                         std::function<void()> onTap) {
  auto row = std::make_unique<Gtk::Button>();
  // The key counts from 0 and the visible number from 1: index 0 has the key "accent-history-0"
  // and reads "Revision 1".
  const std::string key = "accent-history-" + std::to_string(index);
  ui::setKey(*row, key);
  row->set_relief(Gtk::RELIEF_NONE);
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* mark = Gtk::make_managed<ui::TintedIcon>(current ? kCurrentIcon : kOtherIcon, 20, current ? look.action : look.muted);
  // The mark's key also names its state, "-current" or "-other", so the picked revision can be
  // found by key and not just by its icon.
  ui::setKey(*mark, key + (current ? "-current" : "-other"));
  mark->set_valign(Gtk::ALIGN_CENTER);
  content->pack_start(*mark, Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  std::unique_ptr<Gtk::Label> title =
      programLabel(look, "Revision " + std::to_string(index + 1), {.size = 15, .weight = 600, .colour = look.ink, .lines = 1});
  ui::setKey(*title, key + "-title");
  texts->pack_start(*Gtk::manage(title.release()), Gtk::PACK_SHRINK);
  // The revision may run over many lines; the limit of one keeps each history row the same shape.
  std::unique_ptr<Gtk::Label> line = programLabel(look, text, {.size = 13, .colour = look.muted, .lines = 1});
  ui::setKey(*line, key + "-text");
  texts->pack_start(*Gtk::manage(line.release()), Gtk::PACK_SHRINK);
  content->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  row->add(*content);
  row->show_all();
  // The tap is wrapped by the sound controls with this button as context, so `onTap` is handed
  // over and not connected directly.
  row->signal_clicked().connect(sound::DiroOsSoundControls::press(*row, std::move(onTap)));
  return row;
}

}  // namespace

DiroNativeAccentPage::DiroNativeAccentPage(std::function<void()> onBack, std::function<void()> onHome)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  // Sets frame_ and list_, both of which describe() uses, so it has to run first.
  frame_ = programFrameOverList(*this, "accent-list", list_,
                                {.programId = "accent",
                                 .title = "Accénts",
                                 .subtitle = "Create or improve → revise → history → export",
                                 .icon = kAccentIcon,
                                 .onBack = std::move(onBack),
                                 .onHome = std::move(onHome)});
  describe();
}

DiroNativeAccentPage::~DiroNativeAccentPage() = default;

// Builds the whole row list from the current state. Each row whose look depends on that state
// carries it in `content`, so a row with the same key but a changed state can be told from an
// unchanged one.
void DiroNativeAccentPage::describe() {
  // A pointer is used so that builders can capture it by copy. It points at the frame's look, so
  // the frame must outlive the rows.
  const ProgramLook* look = &frame_->look();
  const std::string mode = mode_ == Mode::create ? "create" : "improve";
  std::vector<ui::DescribedRow> rows;
  rows.push_back(adapterBoundaryRow(*look, "accent-adapter-boundary", "Document adapters are paused",
                                    "AI generation, import, download, share, and durable document storage are not "
                                    "connected. Local editing, calibrations, and revision navigation remain functional."));
  addStatusRow(rows, *look, status_, "accent-status");
  rows.push_back({.key = "accent-mode", .content = mode, .build = [this] { return modeSection(); }});
  // The content is made of the two positions: "Report" with "Formal" gives "1/2".
  rows.push_back({.key = "accent-calibrations",
                  .content = std::to_string(documentType_) + "/" + std::to_string(accent_),
                  .build = [this] { return calibrationSection(); }});
  // The fields are kept while only the status changes; the mode changes the document's label.
  rows.push_back({.key = "accent-editor",
                  .content = std::string(kDocumentTypes[documentType_]) + "/" + kAccents[accent_] + "/" + mode,
                  .build = [this] { return editorSection(); }});
  // One string serves as content and label, so recording a second revision turns both into
  // "Edition History (2)".
  const std::string history = "Edition History (" + std::to_string(revisions_.all().size()) + ")";
  rows.push_back({.key = "accent-history", .content = history, .build = [this, look, history] {
                    return secondaryButton(*look, {.key = "accent-history",
                                                   .label = history,
                                                   .icon = kHistoryIcon,
                                                   .action = [this] {
                                                     // The flag alone changes nothing on screen;
                                                     // describe() then adds or drops the history section
                                                     // below the button.
                                                     historyShown_ = !historyShown_;
                                                     describe();
                                                   }});
                  }});
  if (historyShown_) {
    // The current position goes in front of the texts. With revisions "a" and "b" the content
    // starts with 1 on the second and with 0 after an undo, so a move alone changes the content
    // though the texts are the same.
    std::string shown = std::to_string(revisions_.current());
    for (const std::string& text : revisions_.all()) shown += "\n" + text;
    rows.push_back({.key = "accent-history-section", .content = shown, .build = [this] {
                      auto history = historySection();
                      history->set_margin_top(8);
                      return history;
                    }});
  }
  // The button has no export behind it: a tap just shows the kNoExport status.
  rows.push_back({.key = "accent-export", .build = [this, look] {
                    auto button = secondaryButton(*look, {.key = "accent-export",
                                                          .label = "Prepare Export",
                                                          .icon = kExportIcon,
                                                          .action = [this] { setStatus(kNoExport); }});
                    button->set_margin_top(8);
                    return button;
                  }});
  list_->setRows(std::move(rows));
}

std::unique_ptr<Gtk::Widget> DiroNativeAccentPage::modeSection() {
  const ProgramLook& look = frame_->look();
  // Makes the tap handler for one mode. The mode is captured by value because the handler runs
  // long after this call has returned. Switching leaves the title, the document and the revisions
  // alone.
  auto choose = [this](Mode mode) {
    return [this, mode] {
      mode_ = mode;
      describe();
    };
  };
  return section(look, {.title = "Creation mode", .key = "accent-mode"},
                 pair(accentModeButton(look, "accent-mode-create", "Create New", mode_ == Mode::create, choose(Mode::create)),
                      accentModeButton(look, "accent-mode-improve", "Improve Mine", mode_ == Mode::improve,
                                       choose(Mode::improve)),
                      8));
}

std::unique_ptr<Gtk::Widget> DiroNativeAccentPage::calibrationSection() {
  const ProgramLook& look = frame_->look();
  auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  // A choice changes nothing but the editor's subtitle.
  column->pack_start(*Gtk::manage(programDropdown(look, {.key = "accent-document-type",
                                                          .label = "Document type",
                                                          .items = items(kDocumentTypes),
                                                          .active = documentType_,
                                                          .onChanged = [this](std::optional<int> chosen) {
                                                            // The dropdown can report that nothing is chosen.
                                                            // The old position is then kept, since the position
                                                            // is used to index kDocumentTypes without a further
                                                            // check.
                                                            if (!chosen) return;
                                                            documentType_ = *chosen;
                                                            describe();
                                                          }})
                                      .release()),
                     Gtk::PACK_SHRINK);
  column->pack_start(*Gtk::manage(programDropdown(look, {.key = "accent-writing-accent",
                                                          .label = "Writing accent",
                                                          .items = items(kAccents),
                                                          .active = accent_,
                                                          .onChanged = [this](std::optional<int> chosen) {
                                                            // The same rule as for the document type: no choice
                                                            // keeps the old accent, so accent_ remains a usable
                                                            // index into kAccents.
                                                            if (!chosen) return;
                                                            accent_ = *chosen;
                                                            describe();
                                                          }})
                                      .release()),
                     Gtk::PACK_SHRINK);
  column->show_all();
  return section(look,
                 {.title = "Calibrations", .detail = "Readable flat controls replace the visual studio",
                  .key = "accent-calibrations"},
                 std::move(column));
}

// The fields are bound to title_ and document_, which belong to the page. Building this section
// again, as a change of mode or calibration does, therefore keeps what was typed.
std::unique_ptr<Gtk::Widget> DiroNativeAccentPage::editorSection() {
  const ProgramLook& look = frame_->look();
  const bool create = mode_ == Mode::create;
  auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  column->pack_start(*Gtk::manage(programTextField(title_, {.key = "accent-title",
                                                            .label = "Document title",
                                                            .textInputAction = ui::TextInputAction::next})
                                      .release()),
                     Gtk::PACK_SHRINK);
  column->pack_start(*Gtk::manage(programMultilineField(document_, {.key = "accent-document",
                                                                    .label = create ? "Describe or begin your document"
                                                                                    : "Paste or type your document",
                                                                    .minLines = 7,
                                                                    .maxLines = 12})
                                      .release()),
                     Gtk::PACK_SHRINK);
  // The field's unique_ptr was released while packing, so the widget is reached as the column's
  // last child. This line must directly follow the packing, or the margin lands on another widget.
  column->get_children().back()->set_margin_top(10);
  column->pack_start(*Gtk::manage(pair(secondaryButton(look, {.key = "accent-undo", .label = "Undo", .icon = kUndoIcon,
                                                              .action = [this] { undo(); }}),
                                       secondaryButton(look, {.key = "accent-redo", .label = "Redo", .icon = kRedoIcon,
                                                              .action = [this] { redo(); }}),
                                       8)
                                      .release()),
                     Gtk::PACK_SHRINK);
  // Again the last child, here the row with Undo and Redo.
  column->get_children().back()->set_margin_top(10);
  auto apply = primaryButton(look, {.key = "accent-apply",
                                    .label = "Apply Local Cleanup",
                                    .icon = kCleanupIcon,
                                    .action = [this] { applyLocalRevision(); }});
  // 10 pixels between the first three, 8 before the last.
  apply->set_margin_top(8);
  column->pack_start(*Gtk::manage(apply.release()), Gtk::PACK_SHRINK);
  column->show_all();
  // Joins the choices into the section's detail line, for example "Report · Formal · improve".
  // These are the same three values that make up the editor row's content.
  const std::string detail =
      std::string(kDocumentTypes[documentType_]) + " · " + kAccents[accent_] + " · " + (create ? "create" : "improve");
  return section(look, {.title = "Document editor", .detail = detail, .key = "accent-editor"}, std::move(column));
}

std::unique_ptr<Gtk::Widget> DiroNativeAccentPage::historySection() {
  const ProgramLook& look = frame_->look();
  const std::vector<std::string>& all = revisions_.all();
  // With no revisions there is no current one to mark, so a plain sentence takes the place of the
  // list.
  if (all.empty()) {
    return textSection(look, {.title = "Edition history", .key = "accent-history-section"}, "No local revisions yet.");
  }
  auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  for (std::size_t index = 0; index < all.size(); ++index) {
    // The position is copied into a local that the handler captures by value. It is compared with
    // the current revision for the radio mark and later passed to choose().
    const int at = static_cast<int>(index);
    column->pack_start(*Gtk::manage(revisionRow(look, at, all[index], at == revisions_.current(),
                                                [this, at] { choose(at); })
                                        .release()),
                       Gtk::PACK_SHRINK);
  }
  column->show_all();
  return section(look, {.title = "Edition history", .key = "accent-history-section"}, std::move(column));
}

// Cleans the text in the field and records the outcome as a revision. The title is not part of it:
// only document_ is read and written.
void DiroNativeAccentPage::applyLocalRevision() {
  // Takes the focus off the field before its text is read and replaced. There may be no focus
  // manager for this widget, in which case the step is skipped.
  if (auto* focus = ui::FocusManager::maybeOf(*this)) focus->unfocus();
  std::optional<std::string> cleaned = diroAccentCleanup(document_.text());
  // No result means there was nothing to clean. The status says so, and neither the field nor the
  // revisions are changed.
  if (!cleaned) {
    setStatus(kEmptyDocument);
    return;
  }
  // The cleaned string is moved into record(), so the field is filled from what record() returns
  // and not from `cleaned`. setStatus() follows because its describe() also refreshes the history
  // count and section.
  document_.setText(revisions_.record(std::move(*cleaned)));
  setStatus(kCleaned);
}

// Steps back one revision. When revisions_ has no earlier one, the field keeps its text and only
// the status changes.
void DiroNativeAccentPage::undo() {
  // Whatever is in the field since the last cleanup is replaced without asking.
  if (std::optional<std::string> text = revisions_.undo()) {
    document_.setText(*text);
    setStatus(kUndone);
  } else {
    setStatus(kNoEarlier);
  }
}

// The counterpart of undo(): a later revision replaces the field's text, and without one just the
// status changes.
void DiroNativeAccentPage::redo() {
  if (std::optional<std::string> text = revisions_.redo()) {
    document_.setText(*text);
    setStatus(kRedone);
  } else {
    setStatus(kNoLater);
  }
}

// Takes a position counted from 0, as historySection() hands it out. A position that select()
// refuses leaves the field as it is; describe() runs either way, so the radio mark follows the
// current revision.
void DiroNativeAccentPage::choose(int revision) {
  // The status stays as it was.
  if (std::optional<std::string> text = revisions_.select(revision)) document_.setText(*text);
  describe();
}

// Replaces the status and builds the rows again. Callers that also change the revisions or the
// field do so first, so a single rebuild shows everything.
void DiroNativeAccentPage::setStatus(std::string status) {
  status_ = std::move(status);
  describe();
}

}  // namespace diro::programs
