/*
 * Shows a persona's notebook as a list: an input field, a save button, an optional status line and
 * a row for each note. The notes live in notes_, and describe() turns their present state into a
 * complete set of rows for list_. Adding and removing both change notes_ first and then have the
 * rows described anew. Removal puts that second half off to a microtask, because the pressed
 * button belongs to a row that is about to go.
 */
#include <diro/programs/pages/temple_team_notes_page.h>

#include "canonical_page.h"
#include "canonical_views.h"
#include "profile_collection.h"
#include "program_controls.h"
#include "program_list.h"
#include "program_views.h"

#include <diro/programs/canonical_values.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/keys.h>
#include <diro/ui/scheduling.h>
#include <diro/ui/tinted_icon.h>

#include <gtkmm/button.h>

namespace diro::programs {
namespace {

// The keys of the row and its parts all start with the note's id, so ids have to be unique for
// rows to be told apart. The note is only read while the row is built; onDelete has to carry
// whatever it needs itself.
std::unique_ptr<Gtk::Widget> noteRow(const ProgramLook& look, const DiroTempleTeamNote& note,
                                     std::function<void()> onDelete) {
  const std::string key = "team-note-" + note.id;
  auto box = std::make_unique<ui::DecoratedBox>(
      ui::BoxDecoration{.color = look.surface, .borderRadius = 14, .borderColor = look.border});
  ui::setKey(*box, key);
  box->set_margin_bottom(10);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->set_border_width(14);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  std::unique_ptr<Gtk::Label> date =
      programLabel(look, canonicalDate(note.createdAt), {.size = 12, .weight = 700, .colour = look.action});
  ui::setKey(*date, key + "-date");
  column->pack_start(*Gtk::manage(date.release()), Gtk::PACK_SHRINK);
  std::unique_ptr<Gtk::Label> text = programLabel(look, note.text, {.size = 15, .colour = look.ink});
  ui::setKey(*text, key + "-text");
  column->pack_start(*Gtk::manage(text.release()), Gtk::PACK_SHRINK);
  row->pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
  auto* remove = Gtk::make_managed<Gtk::Button>();
  ui::setKey(*remove, key + "-delete");
  remove->set_tooltip_text("Delete note");
  remove->set_relief(Gtk::RELIEF_NONE);
  remove->set_valign(Gtk::ALIGN_START);
  remove->add(*Gtk::make_managed<ui::TintedIcon>(kProgramDeleteIcon, 20, look.muted));
  remove->signal_clicked().connect(sound::DiroOsSoundControls::press(*remove, std::move(onDelete)));
  row->pack_start(*remove, Gtk::PACK_SHRINK);
  box->add(*row);
  box->show_all();
  return box;
}

}  // namespace

// The order of the body matters: describe() reads the page's look and fills list_, so the page has
// to be built first, and load() comes before it so that the first rows already show the loaded
// notes.
DiroTempleTeamNotesPage::DiroTempleTeamNotesPage(const DiroTempleTeamPersona& persona, DiroTempleTeamNotebook notebook,
                                                 std::function<void()> onBack, std::function<void()> onHome)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), persona_(persona), notes_(notebook) {
  page_ = canonicalPageOverList(*this, "temple-team-" + persona.id + "-notes-list", list_,
                                {.title = persona.notebookTitle,
                                 .subtitle = "Canonical " + persona.name + " notes",
                                 .onBack = std::move(onBack),
                                 .onHome = std::move(onHome)});
  notes_.load();
  describe();
}

DiroTempleTeamNotesPage::~DiroTempleTeamNotesPage() = default;

// When the notebook turns the text down, the field keeps what was typed and the rows stay as they
// are. An accepted note empties the field and appears through describe().
void DiroTempleTeamNotesPage::add() {
  if (!notes_.add(input_.text())) return;
  input_.clear();
  describe();
}

void DiroTempleTeamNotesPage::remove(const std::string& id) {
  notes_.remove(id);
  // The row goes, with the button that is still answering this press: after it.
  ui::scheduleMicrotask([this, ticket = lifetime_.ticket()] {
    // The page may be gone by the time the microtask runs, so the ticket from lifetime_ is checked
    // before anything is reached through this.
    if (ticket.holds()) describe();
  });
}

// The builders are callbacks that the list may run after this method has returned. They hold this
// and a reference to look, so the page and its look must still exist whenever a row is built.
void DiroTempleTeamNotesPage::describe() {
  const ProgramLook& look = page_->look();
  const std::string prefix = "temple-team-" + persona_.id;
  std::vector<ui::DescribedRow> header;
  header.push_back({.key = prefix + "-note-input", .build = [this, prefix] {
                      return withGapBelow(programMultilineField(
                          input_, {.key = prefix + "-note-input", .hint = persona_.notebookHint, .minLines = 3,
                                   .maxLines = 7}));
                    }});
  header.push_back({.key = prefix + "-save-note", .build = [this, &look, prefix] {
                      return withGapBelow(canonicalFilledButton(look, {.key = prefix + "-save-note",
                                                                       .label = "Save Note",
                                                                       .icon = kProgramSaveIcon,
                                                                       .action = [this] { add(); }}));
                    }});
  // The status and empty rows are added only when they apply, so both vanish on the next call once
  // the status is cleared or a note exists.
  if (notes_.status()) header.push_back(canonicalStatusRow(look, prefix + "-notes-status", *notes_.status(), false));
  if (notes_.notes().empty())
    header.push_back({.key = prefix + "-notes-empty", .content = notes_.emptyText(), .build = [this, &look, prefix] {
                        std::unique_ptr<Gtk::Label> empty =
                            programLabel(look, notes_.emptyText(), {.size = 15, .colour = look.muted});
                        ui::setKey(*empty, prefix + "-notes-empty");
                        return empty;
                      }});
  std::vector<ProfileCollectionRow> rows;
  // The rows keep the order of notes_.notes(), which the builder below depends on: it gets a
  // position and takes the note at that index, 0 being the first note and not the first header
  // row. After a change to the notes the rows therefore have to be described again.
  for (const DiroTempleTeamNote& note : notes_.notes()) rows.push_back({.id = note.id, .content = note.text});
  list_->setRows(profileCollection(std::move(header), rows,
                                   [this, &look](int position) {
                                     const DiroTempleTeamNote& note = notes_.notes()[static_cast<std::size_t>(position)];
                                     // The id is copied into the callback. note refers into the
                                     // notebook's own collection, which remove() changes, so a
                                     // captured reference could be left pointing at a note that no
                                     // longer exists.
                                     return noteRow(look, note, [this, id = note.id] { remove(id); });
                                   },
                                   {}));
}

}  // namespace diro::programs
