/*
 * Supplies the parts that workspace pages are put together from, and openPage, which pushes a
 * finished page. The styled widgets share one pattern: the constructor builds the tree, with black
 * as a placeholder for icons, and ends with restyle, which reads the ink for the widget's place
 * and paints the parts. That ink uses the dashboard presentation's palette where one is found, and
 * otherwise differs between awake and dream. Buttons and section labels are returned by reference
 * for the caller to pack. A draft block refers to its caller's text controller, which therefore
 * has to outlive the widgets.
 */
#include "workspace_blocks.h"

#include <diro/desktop/pages/throne_room.h>

#include <diro/dashboard/dash_module_frame.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/dashboard/phone_scaffold.h>
#include <diro/platform/text_helpers.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/focus.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/navigator.h>
#include <diro/ui/own_look.h>
#include <diro/ui/route.h>
#include <diro/ui/text_field.h>

namespace diro::desktop::workspaces {
namespace {

constexpr ui::Argb kNearWhite = 0xFFFBFAF7;
constexpr ui::Argb kWarmLine = 0xFFE2D8C8;
constexpr ui::Argb kGreyGreen = 0xFF6E8B7D;
constexpr const char* kDisplayFace = "Libre Caslon Display";

// Null when no presentation is found for the widget. The pointer leads into the presentation
// itself, so it is for use at once and not for keeping.
const dashboard::DiroDashPalette* paletteOf(const Gtk::Widget& context) {
  const dashboard::DiroDashPresentation* presentation = dashboard::DiroDashPresentation::maybeOf(context);
  return presentation ? &presentation->palette() : nullptr;
}

// Picks by appearance: a diagnostic row, for example, passes 7.7 and 14 and gets 7.7 when awake.
double corner(const ThroneInk& ink, double awake, double dream) { return ink.awake ? awake : dream; }

}  // namespace

// Nothing is kept here between calls, so each restyle asks again for the palette above the widget.
ThroneInk workspaceInk(const Gtk::Widget& context) { return throne::throneInkOf(context, paletteOf(context)); }

// The accent counts only without a palette, where it tints the near-white base. With one, panel
// and border come from the ink and the argument has no effect.
ui::BoxDecoration cardDecoration(const Gtk::Widget& context, ui::Argb accent) {
  const ThroneInk ink = workspaceInk(context);
  return {.color = ink.fromPalette ? ink.panel : ui::mix(kNearWhite, accent, 0.46),
          .borderRadius = 22,
          .borderColor = ink.fromPalette ? ink.border : kWarmLine};
}

// Nests from the inside out: the header band and the list go into the keyed page, the page into a
// frame at most 1240 wide, and the frame into the phone scaffold with its Back and Home actions.
WorkspaceScaffold::WorkspaceScaffold(const std::string& key, std::string title, std::string overline,
                                     std::string icon, std::unique_ptr<Gtk::Widget> column)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      icon_(std::move(icon), 30, 0xFF000000),
      title_(throne::throneLabel(title, "workspace-title", 2)),
      overline_(throne::throneLabel(overline, "workspace-overline", 1)) {
  auto page = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  ui::setKey(*page, key);
  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  header->set_margin_start(16);
  header->set_margin_top(13);
  header->set_margin_end(16);
  header->set_margin_bottom(12);
  icon_.set_valign(Gtk::ALIGN_CENTER);
  header->pack_start(icon_, Gtk::PACK_SHRINK);
  auto* titles = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  titles->set_valign(Gtk::ALIGN_CENTER);
  titles->pack_start(title_, Gtk::PACK_SHRINK);
  titles->pack_start(overline_, Gtk::PACK_SHRINK);
  header->pack_start(*titles, Gtk::PACK_EXPAND_WIDGET);
  band_.add(*header);
  page->pack_start(band_, Gtk::PACK_SHRINK);

  // The whole column is the list's header and the row builder gives null, so the list is here for
  // its scrolling. The page's widgets therefore all exist from the start instead of being built as
  // they come into view.
  auto list = std::make_unique<ui::ListView>(
      noRows_, [](int) { return std::unique_ptr<Gtk::Widget>(); },
      ui::ListViewOptions{.header = std::move(column), .padding = {16, 8, 16, 28}, .dropFocusOnDrag = true});
  // Tells the list from the page around it: judah-screen holds judah-screen-list.
  ui::setKey(*list, key + "-list");
  // release passes the list from the unique_ptr to GTK's managed ownership, so that body_ is its
  // one owner; with get in its place it would be deleted twice.
  body_.add(*Gtk::manage(list.release()));
  page->pack_start(body_, Gtk::PACK_EXPAND_WIDGET);

  dashboard::DiroDashModuleFrame::Options frame;
  frame.maxWidth = 1240;
  frame.insets = {24, 20, 24, 24};
  frame.halign = Gtk::ALIGN_CENTER;
  frame.valign = Gtk::ALIGN_START;
  auto framed = std::make_unique<dashboard::DiroDashModuleFrame>(std::move(page), frame);

  dashboard::DiroPhoneScaffold::Options options;
  // The throne room is given this widget at the tap and not now, since a widget under construction
  // has no parent yet.
  options.onBack = [this] { DiroLiteThroneRoom::back(*this); };
  options.onHome = [this] { DiroLiteThroneRoom::home(*this); };
  options.homeLabel = "DIRO Home";
  options.homeSemanticLabel = "Return to DIRO Home";
  pack_start(*Gtk::make_managed<dashboard::DiroPhoneScaffold>(options, std::move(framed)), Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  restyle();
}

// Sets each colour and text look in full, so a later run leaves no trace of the earlier one. The
// display face goes with a palette; without one the family stays empty.
void WorkspaceScaffold::restyle() {
  const ThroneInk ink = workspaceInk(*this);
  band_.setColor(ink.surface);
  body_.setColor(ink.background);
  icon_.setColour(ink.accent);
  throne::setTextLook(title_, {.colour = ink.ink, .pixelSize = 19, .weight = 600,
                               .family = ink.fromPalette ? kDisplayFace : ""});
  // The accent as far as it reads on the band (a palette's accent may be too light on its surface).
  throne::setTextLook(overline_, {.colour = ui::readableOn(ink.accent, ink.surface, 4.5, ink.ink), .pixelSize = 13});
}

// The key also names the two labels: judah-open-story gives judah-open-story-title and
// judah-open-story-subtitle.
DizododavTile::DizododavTile(const std::string& key, const std::string& title, const std::string& subtitle,
                             std::string icon, std::function<void()> onTap)
    : icon_(std::move(icon), 25, 0xFF000000),
      arrow_("go-next-symbolic", 18, 0xFF000000),
      title_(throne::throneLabel(title, key + "-title")),
      subtitle_(throne::throneLabel(subtitle, key + "-subtitle")) {
  ui::setKey(*this, key);
  set_relief(Gtk::RELIEF_NONE);
  // The tile's surface is the whole button.
  ui::setOwnLook(*this, "padding: 0;");
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  row->set_margin_start(14);
  row->set_margin_end(14);
  row->set_margin_top(12);
  row->set_margin_bottom(12);
  // The inner 48 and the margins of 12 above and below make a tile at least 72 high; -1 leaves the
  // width to the layout.
  row->set_size_request(-1, 72 - 24);
  // Side 44 goes with the radius of 22 in restyle to make a circle, so change both together.
  disc_.set_size_request(44, 44);
  disc_.set_valign(Gtk::ALIGN_CENTER);
  icon_.set_halign(Gtk::ALIGN_CENTER);
  icon_.set_valign(Gtk::ALIGN_CENTER);
  disc_.add(icon_);
  row->pack_start(disc_, Gtk::PACK_SHRINK);
  auto* titles = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  titles->set_valign(Gtk::ALIGN_CENTER);
  titles->set_margin_start(12);
  titles->set_margin_end(8);
  titles->pack_start(title_, Gtk::PACK_SHRINK);
  titles->pack_start(subtitle_, Gtk::PACK_SHRINK);
  row->pack_start(*titles, Gtk::PACK_EXPAND_WIDGET);
  row->pack_start(arrow_, Gtk::PACK_SHRINK);
  surface_.add(*row);
  add(surface_);
  // The tile's own action, without the press sound.
  signal_clicked().connect(std::move(onTap));
  restyle();
}

// Corner size and form follow the awake flag even when a palette supplies the colours: bevelled at
// 8.8 when awake, rounded at 16 in the dream.
void DizododavTile::restyle() {
  const ThroneInk ink = workspaceInk(*this);
  surface_.setDecoration({.color = ink.panel,
                          .borderRadius = corner(ink, 8.8, 16),
                          .borderColor = ink.border,
                          .corners = ink.awake ? ui::CornerForm::bevelled : ui::CornerForm::rounded});
  disc_.setDecoration({.color = ink.softAccent, .borderRadius = 22});
  icon_.setColour(ink.action);
  arrow_.setColour(ink.accent);
  throne::setTextLook(title_, {.colour = ink.ink, .pixelSize = 16, .weight = 900,
                               .family = ink.fromPalette ? kDisplayFace : ""});
  throne::setTextLook(subtitle_, {.colour = ink.muted, .pixelSize = 13});
}

GraceCard::GraceCard(const std::string& overline, const std::string& headline, const std::string& body)
    : ui::DecoratedBox({}),
      overline_(throne::throneLabel(overline, "grace-overline")),
      headline_(throne::throneLabel(headline, "grace-headline")),
      body_(throne::throneLabel(body, "grace-body")) {
  column_.set_border_width(18);
  overline_.set_margin_bottom(7);
  headline_.set_margin_bottom(8);
  column_.pack_start(overline_, Gtk::PACK_SHRINK);
  column_.pack_start(headline_, Gtk::PACK_SHRINK);
  column_.pack_start(body_, Gtk::PACK_SHRINK);
  add(column_);
  restyle();
}

// The palette is asked first and the awake flag second. The palette's accent is passed along but
// not seen on the card, because cardDecoration then takes the panel colour.
void GraceCard::restyle() {
  const ThroneInk ink = workspaceInk(*this);
  // A light cyan by day's awake appearance, a light violet in the dream.
  const ui::Argb accent = ink.fromPalette ? ink.accent : ink.awake ? 0xFFA8E6EA : 0xFFCDB8F3;
  setDecoration(cardDecoration(*this, accent));
  throne::setTextLook(overline_, {.colour = ink.action, .pixelSize = 13, .weight = 700});
  throne::setTextLook(headline_, {.colour = ink.ink, .pixelSize = 23, .weight = 900});
  throne::setTextLook(body_, {.colour = ink.muted, .pixelSize = 14});
}

// The number also names the text label, so 2 gives boundary-step-2, and steps on one page need
// different numbers.
NumberedBoundary::NumberedBoundary(int number, const std::string& text)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 10),
      number_(throne::throneLabel(std::to_string(number))),
      text_(throne::throneLabel(text, "boundary-step-" + std::to_string(number))) {
  disc_.set_size_request(32, 32);
  disc_.set_valign(Gtk::ALIGN_START);
  number_.set_xalign(0.5);
  number_.set_halign(Gtk::ALIGN_CENTER);
  disc_.add(number_);
  pack_start(disc_, Gtk::PACK_SHRINK);
  // Lowers the first line towards the middle of the 32 high disc, which is aligned to the top and
  // so stays beside that line when a step wraps.
  text_.set_margin_top(5);
  pack_start(text_, Gtk::PACK_EXPAND_WIDGET);
  set_margin_bottom(9);
  restyle();
}

void NumberedBoundary::restyle() {
  const ThroneInk ink = workspaceInk(*this);
  disc_.setDecoration({.color = ink.primary, .borderRadius = 16});
  throne::setTextLook(number_, {.colour = ink.onPrimary, .pixelSize = 14, .weight = 700, .tabularFigures = true});
  throne::setTextLook(text_, {.colour = ink.ink, .pixelSize = 14});
}

// An empty key is allowed: the labels then get an empty name and setKey is skipped, so rows
// without a key do not share one.
DiagnosticRow::DiagnosticRow(const std::string& label, const std::string& value, const std::string& key)
    : ui::DecoratedBox({}),
      label_(throne::throneLabel(label, key.empty() ? "" : key + "-label")),
      value_(throne::throneLabel(value, key.empty() ? "" : key + "-value")) {
  if (!key.empty()) ui::setKey(*this, key);
  row_.set_margin_start(14);
  row_.set_margin_end(14);
  row_.set_margin_top(12);
  row_.set_margin_bottom(12);
  value_.set_xalign(1);
  value_.set_justify(Gtk::JUSTIFY_RIGHT);
  row_.pack_start(label_, Gtk::PACK_EXPAND_WIDGET);
  row_.pack_start(value_, Gtk::PACK_SHRINK);
  // Caps the value's natural width at about 28 characters, so that a long one leaves room for the
  // label, which is packed to expand.
  value_.set_max_width_chars(28);
  add(row_);
  set_margin_bottom(8);
  restyle();
}

void DiagnosticRow::restyle() {
  const ThroneInk ink = workspaceInk(*this);
  setDecoration({.color = ink.panel, .borderRadius = corner(ink, 7.7, 14), .borderColor = ink.border});
  throne::setTextLook(label_, {.colour = ink.ink, .pixelSize = 14, .weight = 600});
  throne::setTextLook(value_, {.colour = ink.muted, .pixelSize = 14});
}

StatusText::StatusText(const std::string& text, const std::string& key)
    : ui::DecoratedBox({}), text_(throne::throneLabel(text, key + "-text")) {
  ui::setKey(*this, key);
  text_.set_margin_start(12);
  text_.set_margin_end(12);
  text_.set_margin_top(12);
  text_.set_margin_bottom(12);
  add(text_);
  restyle();
}

void StatusText::restyle() {
  const ThroneInk ink = workspaceInk(*this);
  setDecoration({.color = ink.softAccent,
                 .borderRadius = corner(ink, 7.7, 14),
                 .borderColor = ui::withOpacity(kGreyGreen, 0.34)});
  throne::setTextLook(text_, {.colour = ink.action, .pixelSize = 14, .weight = 600});
}

// Starts without a child. The key is kept for the StatusText that set makes; the slot does not put
// it on itself.
StatusSlot::StatusSlot(std::string key) : Gtk::Box(Gtk::ORIENTATION_VERTICAL), key_(std::move(key)) {}

// Holds one line at most: the old one is deleted before the new one is made, so two widgets never
// carry the key at once. show_all is needed because the new widget starts hidden, after the page
// has already shown its children.
void StatusSlot::set(const std::string& sentence) {
  sentence_ = sentence;
  for (Gtk::Widget* old : get_children()) delete old;
  pack_start(*Gtk::make_managed<StatusText>(sentence, key_), Gtk::PACK_SHRINK);
  show_all();
}

// The button is managed, so the caller has to pack it. The action goes through press for the
// sound, whereas DizododavTile connects its action directly.
Gtk::Button& workspaceButton(const std::string& label, const char* icon, const std::string& key,
                             std::function<void()> action) {
  auto* button = Gtk::make_managed<Gtk::Button>(label);
  button->set_image_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  // GTK 3 may hide the image of a labelled button, depending on the desktop's settings; this shows
  // it regardless.
  button->set_always_show_image(true);
  button->get_style_context()->add_class("diro-filled");
  ui::setKey(*button, key);
  button->signal_clicked().connect(sound::DiroOsSoundControls::press(*button, std::move(action)));
  return *button;
}

Gtk::Label& sectionLabel(const std::string& text) {
  Gtk::Label& label = throne::throneLabel(text);
  label.get_style_context()->add_class("diro-label-large");
  label.set_margin_top(6);
  return label;
}

// draft is captured by reference and must outlive the widgets added here; pages that own one
// delete their children first for that reason. The two sentences are copied because action may be
// a temporary. The status slot is made before the button so that the handler can point to it, but
// is packed after it to appear below.
void appendDraftAction(Gtk::Box& column, platform::TextEditingController& draft, const DraftAction& action) {
  column.pack_start(*Gtk::make_managed<ui::MultilineTextField>(draft, action.field), Gtk::PACK_SHRINK);
  auto* status = Gtk::make_managed<StatusSlot>(action.statusKey);
  Gtk::Button& button = workspaceButton(
      action.button, action.icon, action.buttonKey, [&draft, status, filled = action.filled, empty = action.empty] {
        // Outside a window get_toplevel gives some other widget; the cast is then null and the
        // focus is left alone.
        if (auto* window = dynamic_cast<Gtk::Window*>(status->get_toplevel())) ui::FocusManager::of(*window).unfocus();
        // The draft is tested and left as it is, so a second press after editing is judged by the
        // new text.
        status->set(platform::diroIsBlank(draft.text()) ? empty : filled);
      });
  column.pack_start(button, Gtk::PACK_SHRINK);
  column.pack_start(*status, Gtk::PACK_SHRINK);
}

// Takes the page over in every case: without a navigator the unique_ptr deletes it on the early
// return, else the route receives it. The name goes into the route's settings.
void openPage(const Gtk::Widget& context, std::unique_ptr<Gtk::Widget> page, const std::string& name) {
  ui::Navigator* navigator = ui::Navigator::maybeOf(context);
  if (!navigator) return;
  (void)navigator->push(std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{name}));
}

}  // namespace diro::desktop::workspaces
