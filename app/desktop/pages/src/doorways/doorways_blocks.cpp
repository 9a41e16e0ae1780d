/*
 * Supplies the building blocks of the doorways pages: texts, buttons, cards, tiles, and the
 * colours they share. doorwaysLook() chooses the colours from the surroundings, and the blocks
 * write them into fixed styles, so a block does not follow a later change of look and has to be
 * built again. Functions that return a reference give a managed widget that must be packed into a
 * container, while those that return a unique_ptr hand over ownership; asSection() turns the first
 * kind into the second. The blocks store no page state: values come in as arguments, and input
 * goes out through callbacks.
 */
#include "doorways_blocks.h"

#include <diro/dashboard/community_colors.h>
#include <diro/page_services/appearance.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/keys.h>
#include <diro/ui/own_look.h>
#include <diro/ui/tinted_icon.h>
#include <diro/ui/wrap.h>

#include <gtkmm/box.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/label.h>

#include <atkmm/object.h>

#include <cctype>
#include <cstdio>

namespace diro::desktop::doorways {
namespace {

using sound::DiroOsSoundControls;

std::string css(ui::Argb colour) { return ui::cssColor(colour); }

// A bordered rounded panel with `padding` pixels inside its border.
void paintPanel(Gtk::Widget& widget, const DoorwaysLook& look, int radius, int padding) {
  ui::setOwnLook(widget, "background-color: " + css(look.panel) + "; border-radius: " + std::to_string(radius) +
                             "px; border: 1px solid " + css(look.border) + "; padding: " + std::to_string(padding) +
                             "px;");
}

// Both helpers return managed boxes, which belong to the container they are packed into.
Gtk::Box& column(int spacing) { return *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, spacing); }
Gtk::Box& row(int spacing) { return *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, spacing); }

// Digits of equal width, so a number does not shift sideways when its value changes. The leading
// space lets it be appended to other rules.
std::string tabular() { return " font-feature-settings: \"tnum\";"; }

void setAccessibleName(Gtk::Widget& widget, const std::string& name) {
  // A widget may have no accessible object; the name is then simply not set.
  if (Glib::RefPtr<Atk::Object> accessible = widget.get_accessible()) accessible->set_name(name);
}

}  // namespace

// Accents and secondary text stay accents, moved toward the ink only as far as they must to
// read on both the page and its panels.
DoorwaysLook readable(DoorwaysLook look) {
  // The look came in by value, so these pointers change the local copy and not the caller's
  // colours. Each colour is fitted to the background first, and that result is then fitted to the
  // panel, so the panel has the last word.
  for (ui::Argb* colour : {&look.accent, &look.action, &look.muted}) {
    *colour = ui::readableOn(ui::readableOn(*colour, look.background, 4.6, look.ink), look.panel, 4.6, look.ink);
  }
  return look;
}

// A palette wins over the awake appearance, and the last set of colours is used when neither
// applies. The values are given by position, so their order must follow the fields of
// DoorwaysLook; a field added in the middle would shift all the colours after it.
DoorwaysLook doorwaysLook(const Gtk::Widget& context) {
  if (const dashboard::DiroDashPalette* p = dashboard::diroCommunityPalette(context)) {
    // Only palette colours go through readable(), as they come from outside; the two fixed sets
    // below are returned just as written.
    return readable({p->background, p->panel, p->border, p->ink, p->muted, p->accent, p->action, p->softAccent,
                     p->primary, p->onPrimary, true, dashboard::diroIsTablet(context)});
  }
  if (page_services::DiroAppearanceScope::isAwake(context)) {
    return {0xFF050A09, 0xFF0F2A27, 0xFF2F5E57, 0xFFE8F6F3, 0xFFA9C7C1,
            0xFF90E7D2, 0xFF90E7D2, 0xFF17443E, 0xFF90E7D2, 0xFF04201B, false, false};
  }
  return {0xFF070B18, 0xFF10182E, 0xFF2A3A60, 0xFFF4EEDC, 0xFFB8BED0,
          0xFFFFD978, 0xFFFFD978, 0xFF1E2A4A, 0xFFFFD978, 0xFF1A1405, false, false};
}

// The font argument is a piece of CSS put behind the colour, so it has to consist of whole
// declarations. An empty key leaves the label without one.
Gtk::Label& doorwaysText(const std::string& text, ui::Argb colour, const std::string& font, const std::string& key) {
  auto& label = *Gtk::make_managed<Gtk::Label>(text);
  label.set_xalign(0);
  label.set_line_wrap(true);
  // Breaks inside a word when it must, so a long file name or room key without spaces cannot force
  // the page wider.
  label.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  ui::setOwnLook(label, "color: " + css(colour) + "; " + font);
  if (!key.empty()) ui::setKey(label, key);
  return label;
}

// An empty action is allowed and means a control that is switched off: it is dimmed, insensitive
// and has no click handler. numberStepper() and diravRoomBoundaryCard() rely on this. A null icon
// leaves the label alone in the button.
Gtk::Button& doorwaysButton(const DoorwaysLook& look, ButtonKind kind, const std::string& label,
                            const std::string& key, std::function<void()> action, const char* icon) {
  auto& button = *Gtk::make_managed<Gtk::Button>();
  ui::setKey(button, key);
  // A filled button is written in the colour made for the primary fill; the other kinds have no
  // fill and take the accent.
  const ui::Argb ink = kind == ButtonKind::filled ? look.onPrimary : look.accent;
  auto& content = row(8);
  content.set_halign(Gtk::ALIGN_CENTER);
  if (icon) content.pack_start(*Gtk::make_managed<ui::TintedIcon>(icon, 18, ink), Gtk::PACK_SHRINK);
  auto& text = *Gtk::make_managed<Gtk::Label>(label);
  text.set_line_wrap(true);
  ui::setOwnLook(text, "color: " + css(ink) + "; font-weight: 700; text-shadow: none;");
  content.pack_start(text, Gtk::PACK_SHRINK);
  button.add(content);
  // The part common to all kinds; exactly one of the tests below adds the fill and border for its
  // kind.
  std::string face = "background-image: none; border-radius: 14px; min-height: 44px; text-shadow: none; color: " +
                     css(ink) + ";";
  if (kind == ButtonKind::filled) face += " background-color: " + css(look.primary) + "; border: none;";
  if (kind == ButtonKind::outlined)
    face += " background-color: transparent; border: 1px solid " + css(look.accent) + ";";
  if (kind == ButtonKind::text) face += " background-color: transparent; border: none; box-shadow: none;";
  if (!action) face += " opacity: 0.5;";  // a control without an action shows that it is off
  ui::setOwnLook(button, face);
  if (action) {
    // The action is wrapped by the sound controls, so a press goes through them before it reaches
    // the page.
    button.signal_clicked().connect(DiroOsSoundControls::press(button, std::move(action)));
  } else {
    button.set_sensitive(false);
  }
  return button;
}

std::unique_ptr<Gtk::Widget> doorwaysTitle(const DoorwaysLook& look, const std::string& eyebrow,
                                           const std::string& title, const std::string& subtitle) {
  auto block = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  block->pack_start(doorwaysText(eyebrow, look.accent, "font-size: 12px; font-weight: 600; letter-spacing: 2px;",
                                 "doorways-title-eyebrow"),
                    Gtk::PACK_SHRINK);
  // Of the looks made by doorwaysLook(), only one from a palette can be wide, so the serif face
  // does not appear with the two fixed sets of colours.
  const std::string titleFont = look.wide ? "font-family: \"Libre Caslon Display\", serif; font-size: 32px;"
                                          : "font-size: 25px; font-weight: 900;";
  block->pack_start(doorwaysText(title, look.ink, titleFont, "doorways-title"), Gtk::PACK_SHRINK);
  block->pack_start(doorwaysText(subtitle, look.muted, "font-size: 15px;", "doorways-title-subtitle"),
                    Gtk::PACK_SHRINK);
  return block;
}

// Unlike doorwaysButton(), this one has no switched-off form, so the action must be a real
// function.
std::unique_ptr<Gtk::Widget> doorwaysMenuButton(const DoorwaysLook& look, const std::string& title,
                                                const std::string& subtitle, const char* icon,
                                                const std::string& key, std::function<void()> action) {
  auto button = std::make_unique<Gtk::Button>();
  ui::setKey(*button, key);
  auto& content = row(14);
  auto& iconBox = *Gtk::make_managed<Gtk::Box>();
  // The box keeps its size whether the glyph is 27 or 28 pixels, so the words of menu buttons in a
  // column start at the same place.
  iconBox.set_size_request(52, 52);
  iconBox.set_valign(Gtk::ALIGN_CENTER);
  ui::setOwnLook(iconBox, "background-color: " + css(look.softAccent) + "; border-radius: 14px;");
  auto& glyph = *Gtk::make_managed<ui::TintedIcon>(icon, look.wide ? 28 : 27, look.wide ? look.action : look.accent);
  glyph.set_halign(Gtk::ALIGN_CENTER);
  glyph.set_valign(Gtk::ALIGN_CENTER);
  iconBox.set_center_widget(glyph);
  content.pack_start(iconBox, Gtk::PACK_SHRINK);
  auto& words = column(2);
  words.set_valign(Gtk::ALIGN_CENTER);
  const std::string titleFont = look.wide ? "font-family: \"Libre Caslon Display\", serif; font-size: 24px;"
                                          : "font-size: 16px; font-weight: 900;";
  words.pack_start(doorwaysText(title, look.ink, titleFont), Gtk::PACK_SHRINK);
  words.pack_start(doorwaysText(subtitle, look.muted, "font-size: 13px;"), Gtk::PACK_SHRINK);
  // The words take all the spare width, which pushes the arrow to the far edge.
  content.pack_start(words, Gtk::PACK_EXPAND_WIDGET);
  content.pack_start(*Gtk::make_managed<ui::TintedIcon>("go-next-symbolic", 20, look.muted), Gtk::PACK_SHRINK);
  button->add(content);
  button->set_size_request(-1, 76);
  ui::setOwnLook(*button, "background-image: none; background-color: " + css(look.panel) +
                              "; border: 1px solid " + css(look.border) + "; border-radius: " +
                              (look.wide ? "24px" : "18px") + "; padding: 12px;");
  // The wide form plays the press sound; the narrow one goes straight to its action.
  if (look.wide) {
    button->signal_clicked().connect(DiroOsSoundControls::press(*button, std::move(action)));
  } else {
    button->signal_clicked().connect(std::move(action));
  }
  return button;
}

// The list may be empty, which gives a card with a title only. The keys of the title and of the
// lines are the same on every card, so a search for them has to start from one particular card,
// found by its own key.
std::unique_ptr<Gtk::Widget> flatStatusCard(const DoorwaysLook& look, const std::string& title,
                                            const std::vector<std::string>& lines, const std::string& key) {
  auto card = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  if (!key.empty()) ui::setKey(*card, key);
  paintPanel(*card, look, 18, 16);
  card->pack_start(doorwaysText(title, look.ink, "font-size: 16px; font-weight: 900;", "status-card-title"),
                   Gtk::PACK_SHRINK);
  for (const std::string& line : lines)
    card->pack_start(doorwaysText(line, look.muted, "font-size: 14px;", "status-card-line"), Gtk::PACK_SHRINK);
  return card;
}

// Draws the four parts of an address as cells with arrows between them, the door's cell filled
// with the primary colour. The values are shown as given, without a range check.
std::unique_ptr<Gtk::Widget> addressDiagram(const DoorwaysLook& look, std::int64_t sector, std::int64_t wing,
                                            std::int64_t hallway, std::int64_t door) {
  auto diagram = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  ui::setKey(*diagram, "doorways-address-diagram");
  struct Cell {
    const char* label;
    std::int64_t value;
  };
  const Cell cells[] = {{"Sector", sector}, {"Wing", wing}, {"Hall", hallway}, {"Door", door}};
  // The loop must go by reference: the first and the last cell are recognised by their address in
  // the array, and with copies neither test would ever be true.
  for (const Cell& cell : cells) {
    const bool isDoor = &cell == &cells[3];
    if (&cell != &cells[0])
      diagram->pack_start(*Gtk::make_managed<ui::TintedIcon>("go-next-symbolic", 12, look.muted), Gtk::PACK_SHRINK);
    const ui::Argb fill = isDoor ? look.primary : look.panel;
    // The door's ink is worked out from its fill, since the ordinary ink is chosen for panels and
    // might not stand out on the primary colour.
    const ui::Argb ink = isDoor ? dashboard::diroAccentInk(fill) : look.ink;
    auto& box = column(2);
    box.set_size_request(-1, 58);
    box.set_valign(Gtk::ALIGN_CENTER);
    ui::setOwnLook(box, "background-color: " + css(fill) + "; border-radius: 12px; padding: 8px 4px;");
    auto& name = doorwaysText(cell.label, ink, "font-size: 11px; font-weight: 800;");
    auto& number = doorwaysText(std::to_string(cell.value), ink, "font-size: 17px; font-weight: 900;");
    for (Gtk::Label* part : {&name, &number}) {
      // doorwaysText() aligns to the left. The first call centres the text within the label, the
      // second the lines of a wrapped text among themselves.
      part->set_xalign(0.5);
      part->set_justify(Gtk::JUSTIFY_CENTER);
    }
    // The key takes the label as it is shown, so the hallway's number is found under
    // "doorways-address-Hall".
    ui::setKey(number, std::string("doorways-address-") + cell.label);
    box.pack_start(name, Gtk::PACK_SHRINK);
    box.pack_start(number, Gtk::PACK_SHRINK);
    diagram->pack_start(box, Gtk::PACK_EXPAND_WIDGET);
  }
  // Gives the whole diagram one spoken sentence, such as "Address Sector 2, Wing 1, Hallway 3,
  // Door 14", with the hallway's name in full.
  setAccessibleName(*diagram, "Address Sector " + std::to_string(sector) + ", Wing " + std::to_string(wing) +
                                  ", Hallway " + std::to_string(hallway) + ", Door " + std::to_string(door));
  return diagram;
}

// Shows a value between 1 and the maximum with a button on either side. The stepper does not
// change its own number: it reports the new value through onChanged, and the caller builds it
// again with that value.
std::unique_ptr<Gtk::Widget> numberStepper(const DoorwaysLook& look, const std::string& label, std::int64_t value,
                                           std::int64_t maximum, const std::string& key,
                                           std::function<void(std::int64_t)> onChanged) {
  auto stepper = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  ui::setKey(*stepper, key);
  paintPanel(*stepper, look, 16, 8);
  std::function<void()> less;
  std::function<void()> more;
  // A function left empty at the end of the range switches its button off. At 1 of 5 the minus is
  // off and the plus sends 2; at 5 of 5 the plus is off. The tests also keep the sum and the
  // difference from overflowing.
  if (value > 1) less = [onChanged, value] { onChanged(value - 1); };
  // The value is fixed when the stepper is built: at 3, two clicks on the plus without a rebuild
  // in between both send 4.
  if (value < maximum) more = [onChanged, value] { onChanged(value + 1); };
  Gtk::Button& minus = doorwaysButton(look, ButtonKind::outlined, "\u2212", key + "-minus", std::move(less));
  Gtk::Button& plus = doorwaysButton(look, ButtonKind::outlined, "+", key + "-plus", std::move(more));
  // The buttons bear only a sign, so the tooltip says what they step through.
  minus.set_tooltip_text("Previous " + label);
  plus.set_tooltip_text("Next " + label);
  for (Gtk::Button* b : {&minus, &plus}) b->set_size_request(52, -1);
  auto& middle = column(2);
  middle.set_valign(Gtk::ALIGN_CENTER);
  auto& name = doorwaysText(label, look.muted, "font-size: 12px; font-weight: 600;");
  auto& shown = doorwaysText(std::to_string(value) + " of " + std::to_string(maximum), look.ink,
                             "font-size: 17px; font-weight: 800;" + tabular(), key + "-value");
  for (Gtk::Label* part : {&name, &shown}) part->set_xalign(0.5);
  middle.pack_start(name, Gtk::PACK_SHRINK);
  middle.pack_start(shown, Gtk::PACK_SHRINK);
  stepper->pack_start(minus, Gtk::PACK_SHRINK);
  stepper->pack_start(middle, Gtk::PACK_EXPAND_WIDGET);
  stepper->pack_start(plus, Gtk::PACK_SHRINK);
  return stepper;
}

// A checkbox that fills the whole tile, so a click on the words switches it too. It toggles by
// itself and reports the new state through onChanged.
std::unique_ptr<Gtk::Widget> protectionTile(const DoorwaysLook& look, bool checked, const std::string& title,
                                            const std::string& subtitle, const std::string& key,
                                            std::function<void(bool)> onChanged) {
  auto tile = std::make_unique<Gtk::CheckButton>();
  ui::setKey(*tile, key);
  // Set before the handler is connected below; otherwise building a checked tile would call
  // onChanged as if the user had clicked it.
  tile->set_active(checked);
  tile->set_size_request(-1, 64);
  auto& words = column(2);
  words.pack_start(doorwaysText(title, look.ink, "font-size: 15px; font-weight: 900;"), Gtk::PACK_SHRINK);
  words.pack_start(doorwaysText(subtitle, look.muted, "font-size: 13px;"), Gtk::PACK_SHRINK);
  words.set_margin_start(8);
  tile->add(words);
  ui::setOwnLook(*tile, "background-color: " + css(look.panel) + "; border-radius: 16px; padding: 10px 12px;");
  auto changed = DiroOsSoundControls::checkbox(*tile, [onChanged = std::move(onChanged)](std::optional<bool> on) {
    // The sound control passes an optional state; no value counts as unchecked.
    onChanged(on.value_or(false));
  });
  // The unique_ptr is given away at the end, so the handler keeps a plain pointer. It stays valid
  // there, because the handler belongs to that same button.
  Gtk::CheckButton* button = tile.get();
  tile->signal_toggled().connect([changed, button] { changed(button->get_active()); });
  return tile;
}

// The record's id goes into the keys of the tile and of its button, so two records with the same
// id on one page could not be told apart by key. The record itself is not kept; what the button
// needs must be inside onOpen.
std::unique_ptr<Gtk::Widget> diravRecordTile(const DoorwaysLook& look, const DiroDoorwaysDiravRecord& record,
                                             std::function<void()> onOpen) {
  auto tile = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  ui::setKey(*tile, "native-doorways-dirav-record-" + record.id);
  paintPanel(*tile, look, 18, 14);
  tile->pack_start(doorwaysText(record.fileLabel, look.ink, "font-size: 16px; font-weight: 900;"), Gtk::PACK_SHRINK);
  tile->pack_start(doorwaysText(record.coordinate.roomKey(), look.accent, "font-weight: 600;"), Gtk::PACK_SHRINK);
  tile->pack_start(doorwaysText("Local route only \u2022 no file locked", look.muted, "font-size: 13px;"),
                   Gtk::PACK_SHRINK);
  Gtk::Button& open = doorwaysButton(look, ButtonKind::outlined, "Open Prepared Path",
                                     "native-doorways-open-dirav-path-" + record.id, std::move(onOpen),
                                     "mark-location-symbolic");
  open.set_size_request(-1, 52);
  tile->pack_start(open, Gtk::PACK_SHRINK);
  return tile;
}

// Puts a managed widget into a box that the caller owns. The widget must not have a parent yet, as
// GTK refuses to pack it a second time. It keeps its natural height and takes the full width.
std::unique_ptr<Gtk::Widget> asSection(Gtk::Widget& managed) {
  auto holder = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  holder->pack_start(managed, Gtk::PACK_SHRINK);
  return holder;
}

std::unique_ptr<Gtk::Widget> sideBySide(std::initializer_list<Gtk::Widget*> parts) {
  auto holder = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  // All parts get the same width, that of the one needing the most, whatever their own text asks
  // for. They are packed from the start in the order given.
  holder->set_homogeneous(true);
  for (Gtk::Widget* part : parts) holder->pack_start(*part, Gtk::PACK_EXPAND_WIDGET);
  return holder;
}

// Rounds to the given number of decimals: 25.64 with one decimal gives "25.6". The decimal sign
// follows the C locale in force.
std::string fixedDecimals(double value, int decimals) {
  char text[48];
  // The size limit cuts off a result longer than 47 characters instead of writing past the buffer.
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string upperCase(std::string text) {
  // The cast matters because toupper is undefined for negative values, which bytes of UTF-8 text
  // can be in a signed char. The work goes byte by byte, so a letter written in several bytes does
  // not become its capital.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Numbers the steps without gaps, in the order in which they follow one another. With both gates
// the chips count 1, 2, 3; with only the single one, "Answers + Password" moves up to 2; with
// neither, the first chip stands alone.
std::vector<std::string> boundaryChips(const DiroDoorwaysDiravRecord& record) {
  std::vector<std::string> chips{"1  Vavezuve"};
  if (record.doubleDirav) chips.push_back("2  GPS");
  if (record.singleDirav) chips.push_back(std::string(record.doubleDirav ? "3" : "2") + "  Answers + Password");
  return chips;
}

std::unique_ptr<Gtk::Widget> diravRoomBoundaryCard(const DoorwaysLook& look, const DiroDoorwaysDiravRecord& record,
                                                   std::function<void()> onForget) {
  auto card = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  ui::setKey(*card, "native-doorways-room-boundary");
  paintPanel(*card, look, 18, 16);
  card->pack_start(doorwaysText(record.fileLabel, look.ink, "font-size: 18px; font-weight: 900;"), Gtk::PACK_SHRINK);
  card->pack_start(
      doorwaysText("This is a local routing preparation. There is no file to retrieve until an adapter locks one.",
                   look.muted, "font-size: 14px;"),
      Gtk::PACK_SHRINK);
  auto& chips = *Gtk::make_managed<ui::Wrap>(ui::WrapOptions{.spacing = 8, .runSpacing = 8});
  ui::setKey(chips, "native-doorways-boundary-chips");
  for (const std::string& chip : boundaryChips(record)) {
    Gtk::Label& text = doorwaysText(chip, look.ink, "font-size: 13px; font-weight: 700;");
    // Undoes the wrapping set by doorwaysText(): a chip stays on one line, and the Wrap moves it
    // whole to the next run when space is short.
    text.set_line_wrap(false);
    ui::setOwnLook(text, "color: " + css(look.ink) + "; font-size: 13px; font-weight: 700; background-color: " +
                             css(look.softAccent) + "; border-radius: 12px; padding: 6px 10px;");
    chips.add(text);
  }
  card->pack_start(chips, Gtk::PACK_SHRINK);
  // The empty action keeps this button switched off whatever the record holds.
  Gtk::Button& retrieve = doorwaysButton(look, ButtonKind::filled, "Retrieval Adapter Needed",
                                         "native-doorways-retrieve-file", {}, "document-save-symbolic");
  // An empty onForget switches this button off in the same way.
  Gtk::Button& forget = doorwaysButton(look, ButtonKind::outlined, "Forget Local Preparation",
                                       "native-doorways-remove-file", std::move(onForget), "user-trash-symbolic");
  for (Gtk::Button* b : {&retrieve, &forget}) {
    b->set_size_request(-1, 52);
    card->pack_start(*b, Gtk::PACK_SHRINK);
  }
  return card;
}

// One option of a group, marked as chosen by both its face and its icon. The button does not
// switch itself: the caller builds the group again with the new selection. A chosen button still
// runs its action, so choosing the same option twice has to be harmless.
std::unique_ptr<Gtk::Widget> choiceButton(const DoorwaysLook& look, bool selected, const std::string& label,
                                          const std::string& key, std::function<void()> action) {
  Gtk::Button& button = doorwaysButton(look, selected ? ButtonKind::filled : ButtonKind::outlined, label, key,
                                       std::move(action),
                                       selected ? "radio-checked-symbolic" : "radio-symbolic");
  button.set_size_request(-1, 54);
  return asSection(button);
}

}  // namespace diro::desktop::doorways
