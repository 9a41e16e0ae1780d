/*
 * Builds the parts of the lesson screen that surround the document, from the search form to an
 * opened note. Each function reads its look and data from its arguments, assembles managed
 * widgets, and connects the caller's actions to the buttons. The functions keep no state, so texts
 * and enabled flags are those of the moment of building. On the tablet the search view and the
 * conversation panel are also wrapped in a dashboard surface, while the other parts are returned
 * bare.
 */
#include "tube_views.h"

#include "tube_controls.h"
#include "tube_layout.h"

#include <diro/dashboard/dash_backdrop.h>
#include <diro/media/ostrel_tube_note_text.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/keys.h>
#include <diro/ui/styled_text.h>
#include <diro/ui/text_field.h>
#include <diro/ui/tinted_icon.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>

namespace diro::media {
namespace {

constexpr int kSurfaceMargin = 26;

Gtk::Label& text(const TubeLook& look, const std::string& value, const ui::TextStyle& style) {
  return tubeText(value, style, look.textScale);
}

// On the tablet, a dashboard surface around the part. Both surfaces frost what lies behind
// them in the glass style: on clear glass the fields' grey counters and hints do not read.
Gtk::Widget& onSurface(const TubeLook& look, Gtk::Widget& part) {
  // On the phone the part itself comes back, so callers can return the result without asking which
  // layout is shown.
  if (!look.tablet) return part;
  auto* surface = Gtk::make_managed<dashboard::DiroDashSurface>(dashboard::DiroDashSurface::Options{
      .insets = dashboard::DiroDashSurfaceInsets::all(kSurfaceMargin), .frost = true});
  surface->add(part);
  return *surface;
}

// The handler is connected even when the button is disabled, since an insensitive GTK button emits
// no click. Returning the same button lets the call sit inside pack_start.
Gtk::Button& pressing(Gtk::Button& button, bool enabled, TubeAction action) {
  button.set_sensitive(enabled);
  button.signal_clicked().connect(sound::DiroOsSoundControls::pressAwaiting(button, std::move(action)));
  return button;
}

// A card-like button: the content and a chevron at the end, on an outlined box.
Gtk::Button& chevronCard(const TubeLook& look, Gtk::Widget& content, const std::string& key, bool enabled,
                         std::function<void()> pressed) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  // This button holds a row of its own and not the label and icon of tubeButton, so the style
  // class and the key are set by hand.
  button->get_style_context()->add_class("diro-outlined");
  ui::setKey(*button, key);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row->set_margin_top(8);
  row->set_margin_bottom(8);
  // The content takes the spare width, which pushes the chevron to the end of the card.
  content.set_hexpand(true);
  row->pack_start(content, Gtk::PACK_EXPAND_WIDGET);
  row->pack_start(*Gtk::make_managed<ui::TintedIcon>("go-next-symbolic", 20, look.theme.colorScheme.onSurfaceVariant),
                  Gtk::PACK_SHRINK);
  button->add(*row);
  button->set_sensitive(enabled);
  // The action is a plain function and not an awaited task, so it is connected directly and not
  // through pressing().
  button->signal_clicked().connect(std::move(pressed));
  return *button;
}

}  // namespace

// The top space is set as the child's margin, replacing one it had, and lies inside the column.
// The child should be managed, because the column deletes only children that are.
std::unique_ptr<Gtk::Widget> tubeInColumn(Gtk::Widget& child, std::optional<int> maxWidth, int top) {
  auto column = std::make_unique<TubeColumn>(maxWidth);
  child.set_margin_top(top);
  column->add(child);
  column->show_all();
  return column;
}

Gtk::Widget& tubeLoadingBlock(const TubeLook& look, const std::string& message) {
  auto* block = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  ui::setKey(*block, "ostrel-tube-loading");
  block->set_margin_top(24);
  block->pack_start(*Gtk::make_managed<TubeProgressBar>(), Gtk::PACK_SHRINK);
  block->pack_start(text(look, "Loading…", look.theme.textTheme.titleLarge), Gtk::PACK_SHRINK);
  Gtk::Label& said = text(look, message, look.theme.textTheme.bodyMedium);
  // The conversation panel gives its progress line the same key, so automation reads progress in
  // either place by one name.
  ui::setKey(said, "ostrel-tube-progress");
  block->pack_start(said, Gtk::PACK_SHRINK);
  // A live region: assistive technology reads what is being done as it changes.
  if (auto accessible = block->get_accessible()) accessible->set_role(Atk::ROLE_STATUSBAR);
  return *block;
}

// The query must be set, as the field is built on the object it points to. One flag, `ready`,
// governs the field and both buttons, so they are enabled and disabled together.
Gtk::Widget& tubeSearchView(const TubeSearchView& view) {
  const TubeLook& look = view.look;
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  ui::TextStyle headline = look.theme.textTheme.headlineSmall;
  if (look.tablet) {
    // False is passed for the awake appearance, so the tablet headline has the serif display
    // family under either appearance, at a fixed size of 32 before scaling.
    headline = tubeDisplayStyle(headline, false, 0);
    headline.size = 32;
  }
  Gtk::Label& title = text(look, "What would you like to understand?", headline);
  ui::setKey(title, "ostrel-tube-search-headline");
  box->pack_start(title, Gtk::PACK_SHRINK);
  box->pack_start(text(look, "Discover video ideas. Read them in your own language.", look.theme.textTheme.bodyLarge),
                  Gtk::PACK_SHRINK);
  // Being signed out comes first: the line about personalization appears only for a signed-in
  // user, so the two are never shown together.
  if (!view.signedIn) {
    box->pack_start(text(look, "Sign in to use OstrelTube and view your local tube notes.", look.theme.textTheme.bodyMedium),
                    Gtk::PACK_SHRINK);
  } else if (!view.personalised) {
    box->pack_start(text(look, "UL personalization is unavailable in this session.", look.theme.textTheme.bodyMedium),
                    Gtk::PACK_SHRINK);
  }
  // The submit action is copied into the handler, because `view` is a reference that may be gone
  // when the user presses Enter. The handler ignores the text it is given, as the action takes no
  // argument.
  auto* field = Gtk::make_managed<ui::TextField>(
      *view.query, ui::TextFieldOptions{.key = "ostrel-tube-search-field",
                                        .label = "Search a topic",
                                        .maxLength = 100,
                                        .textInputAction = ui::TextInputAction::search,
                                        .onSubmitted = [submit = view.submit](const std::string&) { submit(); },
                                        .unfocusOnTapOutside = true});
  field->set_sensitive(view.ready);
  auto* fieldRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  auto* icon = Gtk::make_managed<ui::TintedIcon>("system-search-symbolic", 22, look.theme.colorScheme.onSurfaceVariant);
  icon->set_valign(Gtk::ALIGN_CENTER);
  fieldRow->pack_start(*icon, Gtk::PACK_SHRINK);
  fieldRow->pack_start(*field, Gtk::PACK_EXPAND_WIDGET);
  box->pack_start(*fieldRow, Gtk::PACK_SHRINK);
  // The button runs `search` through pressing(), while Enter in the field runs `submit`: two
  // separate actions that the caller has to supply.
  box->pack_start(pressing(tubeButton("Search", "system-search-symbolic", "diro-filled", "ostrel-tube-search"), view.ready,
                           view.search),
                  Gtk::PACK_SHRINK);
  box->pack_start(pressing(tubeButton("Saved tubes on this device", nullptr, "diro-text", "ostrel-tube-saved-on-device"), view.ready, view.showSaved),
                  Gtk::PACK_SHRINK);
  // The whole form goes on the surface as one part, so on the tablet the headline and the fields
  // share the same frosted ground.
  return onSurface(look, *box);
}

Gtk::Widget& tubeNoticeBox(const TubeLook& look, const std::string& notice) {
  auto* box = Gtk::make_managed<ui::DecoratedBox>(
      ui::BoxDecoration{.color = look.theme.colorScheme.errorContainer, .borderRadius = 14});
  ui::setKey(*box, "ostrel-tube-error");
  ui::TextStyle style = look.theme.textTheme.bodyMedium;
  // The ink is the theme's partner of the errorContainer fill, so the text stays readable in every
  // colour scheme; change one only with the other.
  style.color = look.theme.colorScheme.onErrorContainer;
  Gtk::Label& said = text(look, notice, style);
  // The space is the label's margin inside the box, so the fill reaches behind it and the text
  // keeps clear of the rounded corners.
  said.set_margin_start(16);
  said.set_margin_end(16);
  said.set_margin_top(12);
  said.set_margin_bottom(12);
  box->add(said);
  return *box;
}

// Opens the local text helper to other files, so a loose line on the screen gets the same wrapping
// and scale as the parts built here.
Gtk::Widget& tubeParagraph(const TubeLook& look, const std::string& value, const ui::TextStyle& style) {
  return text(look, value, style);
}

Gtk::Widget& tubeResultCard(const TubeLook& look, const DiroYoutubeVideo& video, bool enabled,
                            std::function<void()> choose) {
  Gtk::Label& title = text(look, video.title, look.theme.textTheme.titleMedium);
  // The key is made from the video's id, so a video "abc" gives "ostrel-tube-video-abc" wherever
  // it stands in the results.
  return chevronCard(look, title, "ostrel-tube-video-" + video.id, enabled, std::move(choose));
}

// Entries are drawn in the order they are stored, then progress, the notice and the question
// field. The pointers to the entries and the question are dereferenced, so both must be set.
Gtk::Widget& tubeConversationPanel(const TubeConversationView& view) {
  const TubeLook& look = view.look;
  const ui::ColorScheme& colours = look.theme.colorScheme;
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  ui::setKey(*box, "ostrel-tube-conversation");
  box->pack_start(text(look, "Explore it with Ostrel", look.theme.textTheme.titleLarge), Gtk::PACK_SHRINK);
  box->pack_start(text(look, "Ask about an idea, an example or how it connects to your life.",
                       look.theme.textTheme.bodyMedium),
                  Gtk::PACK_SHRINK);
  int index = 0;
  for (const TubeChatEntry& entry : *view.entries) {
    // The role "user" alone counts as the reader's own; any other role is labelled and coloured as
    // Ostrel.
    const bool mine = entry.turn.role == "user";
    // Fill and ink are chosen by the same test and belong together as theme pairs, so a bubble's
    // text keeps its contrast.
    const ui::Argb fill = mine ? colours.primaryContainer : colours.surfaceVariant;
    const ui::Argb ink = mine ? colours.onPrimaryContainer : colours.onSurfaceVariant;
    auto* bubble = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{.color = fill, .borderRadius = 16});
    // The key counts from 0 at the top, so an entry added at the end leaves the keys of the
    // earlier ones as they were.
    ui::setKey(*bubble, "ostrel-tube-entry-" + std::to_string(index++));
    auto* inside = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    inside->set_border_width(14);
    ui::TextStyle label = look.theme.textTheme.labelLarge;
    label.color = ink;
    inside->pack_start(text(look, mine ? "You" : "Ostrel", label), Gtk::PACK_SHRINK);
    // The 0 keeps the theme's own size, and only the line height of 1.55 is set.
    ui::TextStyle body = tubeSpacedStyle(look.theme.textTheme.bodyLarge, 0, 1.55);
    body.color = ink;
    Gtk::Label& content = text(look, entry.turn.content, body);
    // This is a plain selectable label with no shared selection owner, so a selection here does
    // not keep its row built as one in the document does.
    content.set_selectable(true);
    inside->pack_start(content, Gtk::PACK_SHRINK);
    if (entry.usesOutsideKnowledge) {
      ui::TextStyle small = look.theme.textTheme.bodySmall;
      small.color = ink;
      inside->pack_start(text(look, "Includes knowledge beyond this video", small), Gtk::PACK_SHRINK);
    }
    bubble->add(*inside);
    box->pack_start(*bubble, Gtk::PACK_SHRINK);
  }
  // Progress and notice are tested separately, so both lines, one or neither may appear.
  if (view.progress) {
    box->pack_start(*Gtk::make_managed<TubeProgressBar>(), Gtk::PACK_SHRINK);
    Gtk::Label& said = text(look, *view.progress, look.theme.textTheme.bodyMedium);
    ui::setKey(said, "ostrel-tube-progress");
    box->pack_start(said, Gtk::PACK_SHRINK);
  }
  if (view.notice) {
    ui::TextStyle style = look.theme.textTheme.bodyMedium;
    // The notice here is coloured text without a filled box, unlike tubeNoticeBox, but it carries
    // the same key.
    style.color = colours.error;
    Gtk::Label& said = text(look, *view.notice, style);
    ui::setKey(said, "ostrel-tube-error");
    box->pack_start(said, Gtk::PACK_SHRINK);
  }
  // The field has no submit handler, so a question is sent by the button below. It shows between
  // two and five lines.
  auto* field = Gtk::make_managed<ui::MultilineTextField>(
      *view.question, ui::TextFieldOptions{.key = "ostrel-tube-question-field",
                                           .label = "Ask Ostrel",
                                           .maxLength = 4000,
                                           .minLines = 2,
                                           .maxLines = 5,
                                           .unfocusOnTapOutside = true});
  field->set_sensitive(view.ready);
  box->pack_start(*field, Gtk::PACK_SHRINK);
  box->pack_start(pressing(tubeButton("Ask Ostrel", "starred-symbolic", "diro-filled", "ostrel-tube-ask"), view.ready,
                           view.ask),
                  Gtk::PACK_SHRINK);
  return onSurface(look, *box);
}

// The date arrives as finished text, so its format is the caller's concern. The card's key comes
// from the note's id and not from its place in the list, so it survives reordering.
Gtk::Widget& tubeSavedNoteCard(const TubeLook& look, const boost::DiroProductivityNote& note, const std::string& date,
                               bool enabled, std::function<void()> open) {
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  texts->pack_start(text(look, note.title, look.theme.textTheme.titleMedium), Gtk::PACK_SHRINK);
  texts->pack_start(text(look, date, look.theme.textTheme.bodySmall), Gtk::PACK_SHRINK);
  return chevronCard(look, *texts, "ostrel-tube-note-" + note.id, enabled, std::move(open));
}

Gtk::Widget& tubeOpenedNote(const TubeLook& look, const boost::DiroProductivityNote& note) {
  // The stored title and text are first parted into a heading and a body, and those are shown
  // instead of the raw note.
  const TubeNoteReading reading = tubeNoteReading(note.title, note.text);
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  ui::setKey(*box, "ostrel-tube-saved-note");
  // The family and the line height of 1.15 are those of the document's title, so an opened note
  // looks like the lesson it came from.
  Gtk::Label& heading = text(look, reading.heading, tubeDisplayStyle(look.theme.textTheme.headlineMedium, look.awake, 1.15));
  heading.set_selectable(true);
  ui::setKey(heading, "ostrel-tube-saved-note-heading");
  box->pack_start(heading, Gtk::PACK_SHRINK);
  // The 18 and 1.65 repeat the reading size and line height in tube_document.cpp; a change there
  // has to be made here too, or notes and lessons will differ.
  Gtk::Label& body = text(look, reading.body, tubeSpacedStyle(look.theme.textTheme.bodyLarge, 18, 1.65));
  body.set_selectable(true);
  ui::setKey(body, "ostrel-tube-saved-note-body");
  box->pack_start(body, Gtk::PACK_SHRINK);
  return *box;
}

}  // namespace diro::media
