/*
 * Lists the notes of the notebook and opens the editor for a new or an existing one. The notebook
 * is loaded once in the constructor, before the first describe(). A tap pushes the editor, its
 * result goes to notes_.apply(), and describe() then builds the rows again from the changed
 * notebook.
 */
#include <diro/programs/pages/health_notes_page.h>

#include "canonical_page.h"
#include "canonical_views.h"
#include "health_note_editor.h"
#include "profile_collection.h"
#include "program_list.h"
#include "program_views.h"

#include <diro/programs/canonical_values.h>
#include <diro/ui/keys.h>

namespace diro::programs {
namespace {

constexpr const char* kDocumentIcon = "text-x-generic-symbolic";

}  // namespace

DiroHealthNotesPage::DiroHealthNotesPage(std::function<void()> onBack, std::function<void()> onHome)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), onHome_(std::move(onHome)) {
  page_ = canonicalPageOverList(*this, "health-notes-list", list_,
                                {.title = "Health Notes",
                                 .subtitle = "Zovadozuz notebook · personal records, not medical diagnosis",
                                 .onBack = std::move(onBack),
                                 .onHome = onHome_});
  // Loading comes before describe(), which reads both the notes and the status the notebook
  // reports.
  notes_.load();
  describe();
}

DiroHealthNotesPage::~DiroHealthNotesPage() = default;

// nullopt opens an empty editor. The same value goes to the editor and into the callback, so the
// answer is applied against the note as it was when opened.
void DiroHealthNotesPage::openEditor(std::optional<DiroHealthNote> note) {
  ui::RouteResult result = pushCanonical(*this, std::make_unique<HealthNoteEditorPage>(note, onHome_));
  result.then([this, ticket = lifetime_.ticket(), note](const std::any& value) {
    // The callback captures `this` and runs when the editor is popped, by which time this page may
    // be gone. The ticket is tested before any member is touched.
    if (!ticket.holds()) return;
    std::optional<DiroHealthNoteEditorResult> answer = ui::resultAs<DiroHealthNoteEditorResult>(value);
    // Going back pops the editor without a result, so there is nothing to apply and the list stays
    // as it is.
    if (!answer) return;
    notes_.apply(note, *answer);
    describe();
  });
}

void DiroHealthNotesPage::describe() {
  const ProgramLook& look = page_->look();
  std::vector<ui::DescribedRow> header;
  header.push_back(canonicalStatusRow(look, "health-notes-warning", kNotMedicalCare, false));
  header.push_back({.key = "health-notes-new", .build = [this, &look] {
                      return withGapBelow(canonicalFilledButton(look, {.key = "health-notes-new",
                                                                       .label = "New Health Note",
                                                                       .icon = kProgramDraftIcon,
                                                                       .action = [this] { openEditor(std::nullopt); }}));
                    }});
  // The status row is there only while the notebook has a status to report; its place is under the
  // button for a new note.
  if (notes_.status()) header.push_back(canonicalStatusRow(look, "health-notes-status", *notes_.status(), false));
  if (notes_.notes().empty())
    header.push_back({.key = "health-notes-empty", .build = [&look] {
                        std::unique_ptr<Gtk::Label> empty =
                            programLabel(look, "Your notebook is empty.", {.size = 15, .colour = look.muted});
                        ui::setKey(*empty, "health-notes-empty");
                        return empty;
                      }});
  std::vector<ProfileCollectionRow> rows;
  // Shared by the row content below and the card, so the two can't drift apart. A note yields its
  // date, a line break and its text.
  auto subtitleOf = [](const DiroHealthNote& note) { return canonicalDate(note.updatedAt) + "\n" + note.content; };
  // The content joins everything the card shows. A note shown as "Sleep" gives "Sleep", then its
  // date, then its text, so an edit to any of these changes the row's content.
  for (const DiroHealthNote& note : notes_.notes())
    rows.push_back({.id = note.id, .content = note.shownTitle() + "\n" + subtitleOf(note)});
  list_->setRows(profileCollection(std::move(header), rows,
                                   [this, &look, subtitleOf](int position) {
                                     // The position counts in the order of `rows`, which is the
                                     // order of notes_.notes(). The note is looked up when the row
                                     // is built, so each change to the notebook must be followed
                                     // by describe(), or positions and notes no longer match.
                                     const DiroHealthNote& note = notes_.notes()[static_cast<std::size_t>(position)];
                                     // The tap captures a copy of the note, so it does not depend
                                     // on a reference into the notebook's list, which apply() may
                                     // change.
                                     return withGapBelow(canonicalActionCard(
                                         look, {.icon = kDocumentIcon,
                                                .title = note.shownTitle(),
                                                .subtitle = subtitleOf(note),
                                                .onTap = [this, note] { openEditor(note); },
                                                .key = "health-note-" + note.id}),
                                         10);
                                   },
                                   {}));
}

}  // namespace diro::programs
