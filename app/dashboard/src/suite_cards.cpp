/*
 * Builds the suite's cards, headings and small controls from an action and a look. In both kinds
 * of card a surface holds an overlay, whose base is the tap area with the content inside; the
 * About button lies above it as a sibling, so that it takes its own clicks. Both cards end in
 * decorate(), which fixes their alignment and lets the action wrap them. Inner widgets are managed
 * by their containers, while a widget returned in a unique_ptr belongs to the caller until it is
 * placed.
 */
#include "suite_cards.h"

#include <diro/dashboard/dash_backdrop.h>
#include <diro/ui/button_finish.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/dialog.h>
#include <diro/ui/hidden_from_accessibility.h>
#include <diro/ui/keys.h>
#include <diro/ui/styled_text.h>
#include <diro/ui/tinted_icon.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/overlay.h>
#include <gtkmm/switch.h>

#include <cmath>
#include <cstdio>

namespace diro::dashboard::suite {
namespace {

ui::Argb withAlpha(ui::Argb colour, double alpha) { return ui::withOpacity(colour, alpha); }

// A tappable area of the card's shape: a fill (may be clear), washed while hovered or pressed.
ui::FinishedButton* tapArea(const DiroDashSuiteAction& action, ui::Argb fill, double radius) {
  // The fill and the missing border are the same in every state; only the overlay answers to
  // hovering and pressing.
  ui::ButtonFinish finish;
  finish.background = ui::StateValue<ui::Argb>::all(fill);
  finish.overlay = {{{{ui::WidgetState::pressed}, 0x24FFFFFF}, {{ui::WidgetState::hovered}, 0x10FFFFFF}}, 0};
  finish.side = ui::StateValue<std::optional<ui::BorderSide>>::all(std::nullopt);
  finish.shape = ui::ShapeBorder{radius, std::nullopt, std::nullopt};
  auto* button = Gtk::make_managed<ui::FinishedButton>(finish);
  if (action.key) ui::setKey(*button, *action.key);
  // Read by the entry's title, whatever the card shows first (a number, an icon).
  button->get_accessible()->set_name(action.title);
  // The handler keeps its own copy of the callback, so the button does not need the action to stay
  // alive. With an empty callback a click does nothing.
  button->signal_clicked().connect([open = action.onOpen] {
    if (open) open();
  });
  return button;
}

// The info button of an entry with a description: opens the About dialog.
Gtk::Button* aboutButton(const DiroDashSuiteAction& action, const CardLook& look) {
  // The action must have a description, since it is read here without a test; both cards check
  // before calling.
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_relief(Gtk::RELIEF_NONE);
  button->set_image(*Gtk::make_managed<ui::TintedIcon>("dialog-information-symbolic", 20, look.palette.muted));
  button->set_tooltip_text("About " + action.title);
  // Derived from the entry's key, so an entry without one leaves its About button without one too.
  if (action.key) ui::setKey(*button, *action.key + "-about");
  button->set_valign(Gtk::ALIGN_CENTER);
  // Title and text are copied, as the dialog may open long after the action is gone. The button
  // itself can be held as a plain pointer: it is the sender of this signal.
  button->signal_clicked().connect([button, title = action.title, text = *action.description] {
    ui::showAlertDialog(*button, ui::AlertDialog{.title = title,
                                                  .message = text,
                                                  .actions = {{.label = "Close", .key = "temple-about-close"}},
                                                  .scrollable = true},
                        {.key = "temple-about-dialog"});
  });
  return button;
}

Gtk::Widget* forwardArrow(const CardLook& look) {
  auto* arrow = Gtk::make_managed<ui::TintedIcon>("go-next-symbolic", 20, look.palette.action);
  arrow->set_valign(Gtk::ALIGN_CENTER);
  return arrow;
}

// The hint under a title: two lines at most, in a box exactly two lines tall.
Gtk::Label* hintBox(const DiroDashSuiteAction& action, const CardLook& look) {
  Gtk::Label* hint =
      styledLabel(_destinationHint(action.title), {.size = 14, .height = 1.4, .color = hintInk(look.palette)},
                  look.textScale, 2);
  // Font size times line height times two lines, rounded up: 39.2 gives 40 at text scale 1, and
  // 58.8 gives 59 at scale 1.5. A one-line hint takes the same height, so the row below it does
  // not shift between cards.
  hint->set_size_request(-1, static_cast<int>(std::ceil(14 * look.textScale * 1.4 * 2)));
  hint->set_valign(Gtk::ALIGN_START);
  return hint;
}

}  // namespace

ui::Argb readableInk(ui::Argb faint, ui::Argb ink, ui::Argb ground, double ratio) {
  ui::Argb readable = faint;
  // Moves from the faint colour towards the ink in steps of a tenth and stops at the first mix
  // that reaches the ratio. A faint colour that already reaches it comes back unchanged. If no
  // step does, the last mix is returned, so the ratio is a goal and not a guarantee.
  for (double t = 0.1; ui::contrastRatio(readable, ground) < ratio && t <= 1.0; t += 0.1) {
    readable = ui::mix(faint, ink, t);
  }
  return readable;
}

// The card's wash is softAccent over the surface, which the surface's gradient and shadows
// darken further: hence the margin over 4.5:1.
ui::Argb hintInk(const DiroDashPalette& palette) {
  // The ground must be mixed with the same 0.25 that actionCard() gives its tap area, or the
  // contrast is measured against a colour the card does not show. Change the two together.
  return readableInk(palette.muted, palette.ink, ui::mix(palette.surface, palette.softAccent, 0.25), 5.4);
}

ui::TextStyle titleStyle(const DiroDashPalette& palette) {
  return {.size = 20, .weight = 600, .height = 1.25, .color = palette.ink};
}

ui::TextStyle displayStyle(ui::Argb colour, double size, double height) {
  return {.fontFamily = kDisplayFamily, .size = size, .height = height, .color = colour, .fallbackFamily = "serif"};
}

// The line count selects the layout: 1 gives a single line, a larger number wraps and cuts the
// text after that many lines, and 0 or less wraps without a limit.
Gtk::Label* styledLabel(const std::string& text, const ui::TextStyle& style, double textScale, int lines) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  if (lines == 1) {
    // One line: as wide as it can be, cut with an ellipsis when it cannot.
    label->set_ellipsize(Pango::ELLIPSIZE_END);
  } else {
    label->set_line_wrap(true);
    label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    if (lines > 0) {
      label->set_lines(lines);
      label->set_ellipsize(Pango::ELLIPSIZE_END);
    }
    // Wrapped labels ask for the width of their shortest line only, and then take what they get.
    label->set_width_chars(1);
    // Capping the natural width as well keeps a long text from widening its card; the expansion
    // below then lets the label fill the width that the container has.
    label->set_max_width_chars(1);
    label->set_hexpand(true);
  }
  ui::applyTextStyle(*label, style, textScale);
  return label;
}

// Returns a reference into the action, so it is valid only as long as the action is. A label that
// is a view has no text to give, and the title stands in for it.
const std::string& measuredText(const DiroDashSuiteAction& action) {
  return action.label && action.label->isText() ? *action.label->text : action.title;
}

// A plain or missing label becomes a text label, and any other label is built as a view. The
// caller owns the result.
std::unique_ptr<Gtk::Widget> actionTitle(const DiroDashSuiteAction& action, const CardLook& look) {
  const ui::TextStyle title = titleStyle(look.palette);
  if (!action.label || action.label->isText()) {
    // A label's own style is overridden where the title style speaks.
    ui::TextStyle style = action.label ? action.label->style : ui::TextStyle{};
    // These four fields come from the title style; others of the label's style, such as its font
    // family, stay as they were.
    style.size = title.size;
    style.weight = title.weight;
    style.height = title.height;
    style.color = title.color;
    auto label = std::unique_ptr<Gtk::Label>(styledLabel(measuredText(action), style, look.textScale));
    label->set_valign(Gtk::ALIGN_START);
    return label;
  }
  // Any other view: under the title style, which its own labels may override.
  std::unique_ptr<Gtk::Widget> view = action.label->build ? action.label->build() : nullptr;
  // A missing builder and a builder that returns null end the same way: the entry still shows its
  // title.
  if (!view) view = std::make_unique<Gtk::Label>(action.title);
  // Reaches a view that is itself a label without Pango attributes of its own. A label that brings
  // attributes keeps them, and other kinds of widget are left as built.
  if (auto* label = dynamic_cast<Gtk::Label*>(view.get()); label && !label->get_attributes().gobj()) {
    ui::applyTextStyle(*label, title, look.textScale);
  }
  view->set_halign(Gtk::ALIGN_START);
  view->set_valign(Gtk::ALIGN_START);
  return view;
}

std::unique_ptr<Gtk::Widget> heading(const std::string& title, const std::optional<std::string>& subtitle,
                                     const CardLook& look) {
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  // The key contains the title, so two headings with the same title would share a key.
  ui::setKey(*box, "temple-heading-" + title);
  box->pack_start(*styledLabel(title, displayStyle(look.palette.ink, 28), look.textScale), Gtk::PACK_SHRINK);
  if (subtitle) {
    box->pack_start(*styledLabel(*subtitle, {.size = 14, .height = 1.4, .color = look.palette.muted}, look.textScale),
                    Gtk::PACK_SHRINK);
  }
  return box;
}

std::unique_ptr<Gtk::Widget> actionCard(const DiroDashSuiteAction& action, double width, double height,
                                        const CardLook& look) {
  auto surface = std::make_unique<DiroDashSurface>(
      DiroDashSurface::Options{.borderRadius = CornerRadii::all(20), .frost = false});
  // The casts drop fractions, so a width of 180.9 requests 180.
  surface->set_size_request(static_cast<int>(width), static_cast<int>(height));
  auto* overlay = Gtk::make_managed<Gtk::Overlay>();
  ui::FinishedButton* tap = tapArea(action, withAlpha(look.palette.softAccent, 0.25), 20);
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  content->set_margin_start(24);
  content->set_margin_end(24);
  content->set_margin_top(24);
  content->set_margin_bottom(24);

  // The tile takes its size from the icon and its margins: 27 + 11 + 11 = 49 pixels each way.
  // Aligning it to the start keeps it from stretching over the card's width.
  auto* tile = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{.color = look.palette.softAccent, .borderRadius = 14});
  auto* icon = Gtk::make_managed<ui::TintedIcon>(action.icon, 27, look.palette.accent);
  icon->set_margin_start(11);
  icon->set_margin_end(11);
  icon->set_margin_top(11);
  icon->set_margin_bottom(11);
  tile->add(*icon);
  tile->set_halign(Gtk::ALIGN_START);
  content->pack_start(*tile, Gtk::PACK_SHRINK);

  std::unique_ptr<Gtk::Widget> title = actionTitle(action, look);
  title->set_margin_top(20);
  // The title takes the spare height, which pushes the hint and the Open row to the bottom of the
  // card whatever the title's length.
  title->set_vexpand(true);
  // The container takes over here: the pointer is released from its unique_ptr and marked as
  // managed, so that it is not deleted twice.
  content->pack_start(*Gtk::manage(title.release()), Gtk::PACK_EXPAND_WIDGET);

  Gtk::Label* hint = hintBox(action, look);
  hint->set_margin_top(12);
  content->pack_start(*hint, Gtk::PACK_SHRINK);

  auto* open = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  open->set_margin_top(10);
  open->pack_start(*styledLabel("Open", {.size = 13, .weight = 600, .color = look.palette.action}, look.textScale),
                   Gtk::PACK_EXPAND_WIDGET);
  open->pack_end(*forwardArrow(look), Gtk::PACK_SHRINK);
  content->pack_start(*open, Gtk::PACK_SHRINK);
  tap->add(*content);
  overlay->add(*tap);

  if (action.description) {
    Gtk::Button* about = aboutButton(action, look);
    about->set_halign(Gtk::ALIGN_END);
    about->set_valign(Gtk::ALIGN_START);
    // The same 24 as the content's margins, so the button starts level with the icon tile in the
    // opposite corner.
    about->set_margin_top(24);
    about->set_margin_end(24);
    overlay->add_overlay(*about);
  }
  surface->add(*overlay);
  return decorate(action, std::move(surface));
}

// A lower card with its content in one row. A sequence number adds a coloured edge and a numbered
// mark in place of the plain icon, and describe adds the two-line hint under the title.
std::unique_ptr<Gtk::Widget> compactCard(const DiroDashSuiteAction& action, double width, double height,
                                         bool describe, std::optional<int> sequence, const CardLook& look) {
  auto surface = std::make_unique<DiroDashSurface>(
      DiroDashSurface::Options{.borderRadius = CornerRadii::all(16), .frost = false});
  surface->set_size_request(static_cast<int>(width), static_cast<int>(height));
  auto* edged = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  if (sequence) {
    // The edge stands beside the overlay, not inside it, so the tap area's wash does not cover it
    // and a click on it does not open the entry.
    auto* edge = Gtk::make_managed<ui::ColoredBox>(withAlpha(look.palette.accent, 0.65));
    edge->set_size_request(3, -1);
    edged->pack_start(*edge, Gtk::PACK_SHRINK);
  }
  auto* overlay = Gtk::make_managed<Gtk::Overlay>();
  ui::FinishedButton* tap = tapArea(action, 0x00000000, 16);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row->set_margin_start(16);
  row->set_margin_end(16);
  row->set_margin_top(16);
  row->set_margin_bottom(16);

  if (sequence) {
    auto* mark = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    mark->set_size_request(24, -1);
    mark->pack_start(*Gtk::make_managed<ui::TintedIcon>(action.icon, 22, look.palette.accent), Gtk::PACK_SHRINK);
    char number[8];
    // At least two digits: 7 becomes 07, while 123 stays 123. The size limit cuts anything longer
    // than seven characters.
    std::snprintf(number, sizeof number, "%02d", *sequence);
    // Never scaled by the text size: the number is a mark, not text to read.
    auto* label = Gtk::make_managed<Gtk::Label>(number);
    ui::applyTextStyle(*label, {.size = 10, .weight = 700, .letterSpacing = 1.2, .color = look.palette.muted}, 1.0);
    ui::setKey(*label, "temple-sequence-" + std::string(number));
    // The mark is seen, not read: readers have the card's own number in the page's index.
    auto* unread = Gtk::make_managed<ui::HiddenFromAccessibility>();
    unread->add(*label);
    mark->pack_start(*unread, Gtk::PACK_SHRINK);
    mark->set_valign(Gtk::ALIGN_CENTER);
    row->pack_start(*mark, Gtk::PACK_SHRINK);
  } else {
    auto* icon = Gtk::make_managed<ui::TintedIcon>(action.icon, 24, look.palette.accent);
    icon->set_valign(Gtk::ALIGN_CENTER);
    row->pack_start(*icon, Gtk::PACK_SHRINK);
  }

  auto* text = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  text->set_valign(Gtk::ALIGN_CENTER);
  text->pack_start(*Gtk::manage(actionTitle(action, look).release()), Gtk::PACK_SHRINK);
  if (describe) text->pack_start(*hintBox(action, look), Gtk::PACK_SHRINK);
  row->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
  // Room for the About button, which lies over the card.
  if (action.description) {
    auto* room = Gtk::make_managed<Gtk::Box>();
    // An empty box keeps the title and hint from running under the About button, which takes no
    // part in the row's layout.
    room->set_size_request(36, -1);
    row->pack_start(*room, Gtk::PACK_SHRINK);
  }
  row->pack_start(*forwardArrow(look), Gtk::PACK_SHRINK);
  tap->add(*row);
  overlay->add(*tap);
  if (action.description) {
    Gtk::Button* about = aboutButton(action, look);
    about->set_halign(Gtk::ALIGN_END);
    // The row's margin of 16, the arrow's 20 and the row's spacing of 12 make 48, which puts the
    // button just left of the arrow, over the room kept for it. A change to any of the three must
    // be repeated here.
    about->set_margin_end(16 + 20 + 12);
    overlay->add_overlay(*about);
  }
  edged->pack_start(*overlay, Gtk::PACK_EXPAND_WIDGET);
  surface->add(*edged);
  return decorate(action, std::move(surface));
}

// No click handler is connected here: the caller adds one to the returned button, which belongs to
// the container it is put in.
Gtk::Button* iconButton(const char* icon, ui::Argb ink, const std::string& tooltip, const std::string& key) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_relief(Gtk::RELIEF_NONE);
  button->set_image(*Gtk::make_managed<ui::TintedIcon>(icon, 24, ink));
  button->set_tooltip_text(tooltip);
  button->set_valign(Gtk::ALIGN_CENTER);
  ui::setKey(*button, key);
  return button;
}

Gtk::Widget* favesSwitch(bool on, ui::Argb labelInk, double textScale, std::function<void(bool)> changed) {
  auto* faves = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  faves->pack_start(*styledLabel("FAVES", {.size = 12, .letterSpacing = 0.6, .color = labelInk}, textScale, 1),
                    Gtk::PACK_SHRINK);
  auto* toggle = Gtk::make_managed<Gtk::Switch>();
  // Set before the handler is connected, so that the starting state is not reported as a change.
  toggle->set_active(on);
  toggle->set_valign(Gtk::ALIGN_CENTER);
  ui::setKey(*toggle, "temple-faves-toggle");
  // Read by the words beside it.
  toggle->get_accessible()->set_name("FAVES");
  // Follows the property and not a click, so a change made by keyboard or by code is reported as
  // well.
  toggle->property_active().signal_changed().connect([toggle, changed = std::move(changed)] {
    if (changed) changed(toggle->get_active());
  });
  faves->pack_start(*toggle, Gtk::PACK_SHRINK);
  faves->set_valign(Gtk::ALIGN_CENTER);
  return faves;
}

std::unique_ptr<Gtk::Widget> decorate(const DiroDashSuiteAction& action, std::unique_ptr<Gtk::Widget> card) {
  // A card is as wide as its grid's column: its wrapping labels must not make it take the row.
  card->set_hexpand(false);
  // The wrapping labels ask to expand, and GTK passes that wish up to their parents; an explicit
  // false on the card stops it there.
  card->set_halign(Gtk::ALIGN_START);
  if (!action.decorate) return card;
  // The decorator takes the card over and must return a widget. What it returns may be a new
  // wrapper, and that is what the grid places, so the alignment is set again on the result.
  std::unique_ptr<Gtk::Widget> decorated = action.decorate(std::move(card));
  decorated->set_hexpand(false);
  decorated->set_halign(Gtk::ALIGN_START);
  return decorated;
}

}  // namespace diro::dashboard::suite
