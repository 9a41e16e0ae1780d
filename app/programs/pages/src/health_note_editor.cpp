/*
 * Edits one health note through two text controllers and hands the outcome to whoever pushed the
 * page. The constructor fills the controllers and describe() lays the fields and buttons over
 * them. save() reads them back, and a successful save or a deletion travels out as the result of
 * the pop. Nothing is stored here: the page that opened the editor applies the result to its
 * notebook.
 */
#include "health_note_editor.h"

#include "canonical_page.h"
#include "canonical_views.h"
#include "program_controls.h"
#include "program_list.h"
#include "program_views.h"

#include <diro/ui/overlay_host.h>

namespace diro::programs {

HealthNoteEditorPage::HealthNoteEditorPage(std::optional<DiroHealthNote> note, std::function<void()> onHome)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), note_(std::move(note)) {
  // For a new note both controllers stay empty. note_ itself is kept unchanged while the user
  // types, so save() can pass the original along with the edited text.
  if (note_) {
    title_.setText(note_->title);
    content_.setText(note_->content);
  }
  // The title tests the member note_, since the parameter has already been moved from. This call
  // comes before describe(), which needs both page_ and list_.
  page_ = canonicalPageOverList(*this, "health-note-editor-list", list_,
                                {.title = note_ ? "Edit Health Note" : "New Health Note",
                                 .subtitle = "Canonical title and content fields",
                                 .onBack = [this] { canonicalPop(*this); },
                                 .onHome = std::move(onHome)});
  describe();
}

HealthNoteEditorPage::~HealthNoteEditorPage() = default;

void HealthNoteEditorPage::save() {
  // The answer holds either a refusal message or the finished note. The message case is handled
  // first and returns, so the later std::get reads the note.
  auto saved = saveHealthNote(note_, title_.text(), content_.text());
  if (auto* refused = std::get_if<std::string>(&saved)) {
    // A refusal leaves the editor open and the typed text untouched, so the user can correct it
    // and save again.
    ui::showSnackBar(*this, {.message = *refused});
    return;
  }
  canonicalPop(*this, DiroHealthNoteEditorResult{.note = std::get<DiroHealthNote>(std::move(saved))});
}

// Runs once, from the constructor. The rows need no content text because the fields work on the
// controllers, which hold what is typed.
void HealthNoteEditorPage::describe() {
  const ProgramLook& look = page_->look();
  std::vector<ui::DescribedRow> rows;
  rows.push_back({.key = "health-note-title", .build = [this] {
                    return withGapBelow(programTextField(title_, {.key = "health-note-title",
                                                                  .label = "Title",
                                                                  .textInputAction = ui::TextInputAction::next}));
                  }});
  rows.push_back({.key = "health-note-content", .build = [this] {
                    return withGapBelow(programMultilineField(content_, {.key = "health-note-content",
                                                                         .label = "Team notes",
                                                                         .hint = "Write your notes here...",
                                                                         .minLines = 8,
                                                                         .maxLines = 16}));
                  }});
  // The button's builder keeps a reference to the look, which must therefore outlive the row.
  rows.push_back({.key = "health-note-save", .build = [this, &look] {
                    return withGapBelow(canonicalFilledButton(look, {.key = "health-note-save",
                                                                     .label = "Save Note",
                                                                     .icon = kCanonicalCheckIcon,
                                                                     .action = [this] { save(); }}));
                  }});
  // Without an existing note there is nothing to delete, so the row is left out. The result
  // carries just the `deleted` flag; the opener already knows which note it opened.
  if (note_)
    rows.push_back({.key = "health-note-delete", .build = [this, &look] {
                      return canonicalOutlinedButton(look, {.key = "health-note-delete",
                                                            .label = "Delete Note",
                                                            .icon = kProgramDeleteIcon,
                                                            .action = [this] {
                                                              canonicalPop(*this, DiroHealthNoteEditorResult{.deleted = true});
                                                            }});
                    }});
  list_->setRows(std::move(rows));
}

}  // namespace diro::programs
