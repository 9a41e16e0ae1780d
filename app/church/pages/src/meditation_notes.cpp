/*
 * Keeps a list of short reflections in notes_ and shows them as cards beside a text composer.
 * Adding and removing both edit notes_ and then go through changed(), which rewrites the status,
 * rebuilds the rows, picks the empty text or the list, and hands the new notes to onChange_. The
 * widgets are built once in the constructor. Colours that depend on the surrounding tree are set
 * by paint(), which runs when the page is anchored under a window.
 */
#include "meditation_notes.h"

#include "lite_chrome.h"

#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_palette.h>
#include <diro/page_services/appearance.h>
#include <diro/platform/text_helpers.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/keys.h>
#include <diro/ui/media_query.h>
#include <diro/ui/navigator.h>
#include <diro/ui/own_look.h>

#include <gtkmm/image.h>

namespace diro::church::detail {
namespace {

const char* const kOpenStatus =
    "Notes remain in this open Meditation session. Nothing is uploaded or saved to an account.";

// Pairs each note with its position, so "a", "b" become (0, "a"), (1, "b"). The number feeds both
// the row's key and the index its remove button uses.
std::vector<std::pair<int, std::string>> numbered(const std::vector<std::string>& notes) {
  std::vector<std::pair<int, std::string>> rows;
  for (std::size_t i = 0; i < notes.size(); ++i) rows.emplace_back(static_cast<int>(i), notes[i]);
  return rows;
}

}  // namespace

MeditationNotesWorkspace::MeditationNotesWorkspace(std::vector<std::string> notes, ui::Argb accent,
                                                   std::function<void(std::vector<std::string>)> onChange)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      notes_(std::move(notes)),
      accent_(accent),
      onChange_(std::move(onChange)),
      composer_(Gtk::ORIENTATION_HORIZONTAL, 10),
      field_(input_, {.key = "lite-meditate-note-input",
                      .label = "REFLECTION",
                      .hint = "Write what is on your heart",
                      .textCapitalization = ui::TextCapitalization::sentences,
                      .smartQuotes = true,
                      .smartDashes = true,
                      .minLines = 1,
                      .maxLines = 3,
                      .unfocusOnTapOutside = true,
                      .scrollPadding = 84}) {
  ui::setKey(*this, "lite-meditate-notes-workspace");
  backdrop_ = Gtk::make_managed<LiteBackdrop>();
  pack_start(*backdrop_, Gtk::PACK_EXPAND_WIDGET);
  auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 14);

  header_ = Gtk::make_managed<LiteHeader>(
      "MEDITATION NOTES", "REFLECTIONS FROM THIS SESSION",
      [this] {
        // The navigator is looked up at each press, and the press does nothing if there is none or
        // if no page lies beneath this one.
        if (auto* navigator = ui::Navigator::maybeOf(*this); navigator && navigator->canPop()) navigator->pop();
      },
      std::vector<Gtk::Widget*>{&liteBadge("NOTES", accent_)});
  column->pack_start(*header_, Gtk::PACK_SHRINK);

  notice_ = Gtk::make_managed<LiteNotice>("changes-prevent-symbolic", "A private reflection space", kOpenStatus,
                                          "lite-meditate-notes-status");
  column->pack_start(*notice_, Gtk::PACK_SHRINK);

  empty_.set_text("Your reflection space is ready.");
  ui::setKey(empty_, "lite-meditate-notes-empty");
  body_.add(empty_, "empty");
  // The rows are filled before the view is made, as buildCard() reads its note from rows_ and not
  // from notes_.
  rows_.assign(numbered(notes_));
  list_ = std::make_unique<ui::ListView>(rows_, [this](int index) { return buildCard(index); },
                                         ui::ListViewOptions{.rowSpacing = 10,
                                                             .dropFocusOnDrag = true,
                                                             .storageKey = "lite-meditate-notes-list"});
  ui::setKey(*list_, "lite-meditate-notes-list");
  body_.add(*list_, "list");
  column->pack_start(body_, Gtk::PACK_EXPAND_WIDGET);

  field_.set_hexpand(true);
  composer_.pack_start(field_, Gtk::PACK_EXPAND_WIDGET);
  Gtk::Button& save = liteIconButton("go-up-symbolic", "Save local reflection", "lite-meditate-note-save",
                                     [this] { saveNote(); });
  save.set_size_request(48, 48);
  save.set_valign(Gtk::ALIGN_END);
  ui::setOwnLook(save, "background-image: none; background-color: " + ui::cssColor(accent_) +
                           "; color: #05070A; border-radius: 999px;");
  composer_.pack_start(save, Gtk::PACK_SHRINK);
  column->pack_start(composer_, Gtk::PACK_SHRINK);

  // The column is given away here, so nothing can be added through it afterwards. Later changes
  // reach the widgets through the members.
  placeOnLiteBackdrop(*backdrop_, std::move(column), 1040);
  show_all_children();
  // This has to follow show_all_children(): a GtkStack does not switch to a child that is still
  // hidden.
  body_.set_visible_child(notes_.empty() ? "empty" : "list");

  // Palette, ink and insets are found through the widget's ancestors, which the constructor does
  // not have yet. Each anchoring replaces the insets_ subscription, so the page follows the media
  // query it now stands under. The direct call to follow() sets the margin at once, without
  // waiting for the insets to change.
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    paint();
    // The composer stays above an on-screen keyboard that covers the window's bottom.
    ui::MediaQuery* media = ui::MediaQuery::maybeOf(*this);
    const auto follow = [this] { composer_.set_margin_bottom(static_cast<int>(ui::MediaQuery::of(*this).viewInsets.bottom)); };
    insets_ = media ? media->listen(follow) : platform::Subscription();
    follow();
  });
}

// Members are destroyed in reverse order of declaration, so both subscriptions go before the
// composer_ and labels that their callbacks touch.
MeditationNotesWorkspace::~MeditationNotesWorkspace() = default;

std::unique_ptr<Gtk::Widget> MeditationNotesWorkspace::buildCard(int index) {
  const auto& [place, text] = rows_.at(index);
  auto card = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  card->set_border_width(14);
  // The ink is read while the card is built; paint() recolours the backdrop, header, notice and
  // empty text, but no cards.
  const LiteInk ink = liteInkOf(*this, accent_);
  ui::setOwnLook(*card, "background-color: " + ui::cssColor(ink.card) + "; border-radius: 16px; border: 1px solid " +
                            ui::cssColor(ink.border) + "; padding: 12px;");
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name("format-justify-left-symbolic", Gtk::ICON_SIZE_BUTTON);
  icon->set_valign(Gtk::ALIGN_START);
  ui::setOwnLook(*icon, "color: " + ui::cssColor(accent_) + ";");
  card->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* words = Gtk::make_managed<Gtk::Label>(text);
  words->set_xalign(0);
  words->set_line_wrap(true);
  // Wrapping may fall inside a word, so one very long word cannot force the card wider.
  words->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  ui::setKey(*words, "lite-meditate-note-text-" + std::to_string(place));
  ui::setOwnLook(*words, "color: " + ui::cssColor(ink.text) + ";");
  card->pack_start(*words, Gtk::PACK_EXPAND_WIDGET);
  // The position is captured by value. It stays right because changed() rebuilds the rows after
  // every edit.
  const std::size_t at = static_cast<std::size_t>(place);
  Gtk::Button& remove = liteIconButton("window-close-symbolic", "Remove local note",
                                       "lite-meditate-note-remove-" + std::to_string(place),
                                       [this, at] { removeNote(at); });
  remove.set_valign(Gtk::ALIGN_START);
  ui::setOwnLook(remove, "color: " + ui::cssColor(ink.text) + ";");
  card->pack_start(remove, Gtk::PACK_SHRINK);
  card->show_all();
  return card;
}

void MeditationNotesWorkspace::saveNote() {
  // The trimmed text is what gets tested and stored, so an entry of spaces alone counts as empty
  // and leaves both the notes and the field as they were.
  std::string text = platform::diroTrimmedText(input_.text());
  if (text.empty()) {
    notice_->setText("Write a reflection first. Nothing was changed.");
    return;
  }
  notes_.push_back(std::move(text));
  input_.clear();
  changed("Reflection held privately in this open session.");
}

void MeditationNotesWorkspace::removeNote(std::size_t index) {
  // An index past the end is ignored, which also covers an empty list; erasing there would be
  // undefined behaviour.
  if (index >= notes_.size()) return;
  // With A, B, C and index 1, C moves from place 2 to place 1, and its key ends in 1 from then on.
  notes_.erase(notes_.begin() + static_cast<std::ptrdiff_t>(index));
  changed("The local reflection was removed.");
}

void MeditationNotesWorkspace::changed(const std::string& status) {
  notice_->setText(status);
  // Indexes shift after a removal, so every card takes its new place and key.
  rows_.assign({});
  rows_.assign(numbered(notes_));
  body_.set_visible_child(notes_.empty() ? "empty" : "list");
  // The listener runs last, when the page already shows the new state. It receives its own copy of
  // the vector, so it cannot alter notes_. An empty function is skipped, since calling it would
  // throw.
  if (onChange_) onChange_(notes_);
}

// A community palette, where one is found, decides the backdrop alone. Otherwise the backdrop
// mixes the accent at 18 % with dark tones chosen by the awake flag.
void MeditationNotesWorkspace::paint() {
  const bool awake = page_services::DiroAppearanceScope::isAwake(*this);
  if (const dashboard::DiroDashPalette* palette = dashboard::diroCommunityPalette(*this)) {
    backdrop_->setColours({palette->background, palette->panel, palette->background});
  } else {
    backdrop_->setColours({ui::withOpacity(accent_, 0.18), awake ? 0xFF0B3A34u : 0xFF0B1A3Au,
                           awake ? 0xFF050A09u : 0xFF05070Au});
  }
  const LiteInk ink = liteInkOf(*this, accent_);
  header_->setInk(ink, accent_);
  notice_->setColours(ink, accent_);
  ui::setOwnLook(empty_, "color: " + ui::cssColor(ink.text) + ";");
}

}  // namespace diro::church::detail
