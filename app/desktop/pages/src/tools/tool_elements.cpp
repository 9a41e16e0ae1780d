/*
 * Supplies the parts that tool pages are built from: a shell with a back button, titles and a body
 * slot, a scrolling list, and functions that make notices, tiles, buttons and fields. Colours come
 * from toolColours(), looked up from a context widget, then turned into CSS strings and set on
 * single widgets. Plain widgets keep the colours they were built with; the shell reads them again
 * when it is anchored in a window, and RouteTile also follows later changes. Functions returning a
 * unique_ptr give the outer widget to the caller, while the children inside are managed by their
 * containers.
 */
#include "tools/tool_elements.h"

#include <diro/dashboard/dash_presentation.h>
#include <diro/page_services/appearance.h>
#include <diro/page_services/text_size.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/animation_settings.h>
#include <diro/ui/keys.h>
#include <diro/ui/media_query.h>
#include <diro/ui/own_look.h>
#include <diro/ui/tinted_icon.h>
#include <diro/ui/widget_tree.h>

#include <map>
#include <sstream>

namespace diro::desktop::tools {
namespace {

using page_services::DiroAppearanceScope;

// The stream drops trailing zeros, so 18 gives "18px" and 7.7 gives "7.7px"; std::to_string would
// write "7.700000".
std::string px(double value) {
  std::ostringstream out;
  out << value << "px";
  return out.str();
}

// CSS for a text: its size, weight and colour.
std::string textLook(double size, int weight, ui::Argb colour) {
  return "font-size: " + px(size) + "; font-weight: " + std::to_string(weight) + "; color: " + ui::cssColor(colour) + ";";
}

// The label is managed, so the container it is packed into owns it. With wrap, a word too long for
// the line is broken inside; without it the label stays on one line and ends in an ellipsis.
Gtk::Label& text(const std::string& value, const std::string& look, bool wrap = true) {
  auto* label = Gtk::make_managed<Gtk::Label>(value);
  label->set_xalign(0);
  if (wrap) {
    label->set_line_wrap(true);
    label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  } else {
    label->set_ellipsize(Pango::ELLIPSIZE_END);
  }
  ui::setOwnLook(*label, look);
  return *label;
}

// Without a border the CSS has no border rule at all, so such a box is not given the extra pixel
// on each side.
std::string boxLook(ui::Argb fill, std::optional<ui::Argb> border, double radius, int padding) {
  std::string look = "background-color: " + ui::cssColor(fill) + "; border-radius: " + px(radius) +
                     "; padding: " + px(padding) + ";";
  if (border) look += " border: 1px solid " + ui::cssColor(*border) + ";";
  return look;
}

Gtk::Widget& icon(const std::string& glyph, int size, ui::Argb colour) {
  return *Gtk::make_managed<ui::TintedIcon>(iconFor(glyph), size, colour);
}

// The look of a button drawn in `ink` over `fill` (none: no fill), with a border.
void paintButton(Gtk::Button& button, std::optional<ui::Argb> fill, ui::Argb ink, ui::Argb border, double radius) {
  // GTK themes often paint buttons with a background image and a shadow; both are switched off
  // because an image would cover the background colour set below.
  std::string look = "color: " + ui::cssColor(ink) + "; border: 1px solid " + ui::cssColor(border) +
                     "; border-radius: " + px(radius) + "; box-shadow: none; background-image: none;";
  look += " background-color: " + (fill ? ui::cssColor(*fill) : std::string("transparent")) + ";";
  ui::setOwnLook(button, look);
}

}  // namespace

Gtk::Label& toolLabel(const std::string& value, const std::string& look, bool wrap) { return text(value, look, wrap); }

bool refined(const Gtk::Widget& context) { return DiroAppearanceScope::usesRefinedPresentation(context); }

// The first match wins: a dashboard palette, then the awake appearance, then the fixed default.
// The values are filled in by position, so their order must match the fields of ToolColours; the
// last one is the corner radius, 18, 7.7 or 14. The result is a snapshot, and callers that must
// follow changes have to ask again.
ToolColours toolColours(const Gtk::Widget& context) {
  if (auto* presentation = dashboard::DiroDashPresentation::maybeOf(context)) {
    const dashboard::DiroDashPalette& p = presentation->palette();
    return {p.background, p.surface, p.panel, p.action, p.ink, p.muted, p.border, p.accent, p.softAccent, 18};
  }
  if (DiroAppearanceScope::isAwake(context)) {
    // Colours are alpha first: 0x33FFFFFF is white at 51/255, or 20 percent, the same share that
    // withOpacity() is given for the soft accent.
    return {0xFF06100F, 0xFF0C1C1A, 0xFF112623, 0xFF7FE3CB, 0xFFE8F6F3, 0xFFA9C7C1, 0x33FFFFFF, 0xFF6DE0C4,
            ui::withOpacity(0xFF6DE0C4, 0.2), 7.7};
  }
  return {0xFF070B18, 0xFF0E1830, 0xFF13203D, 0xFFF4C95D, 0xFFF4EEDC, 0xFFB9C2D6, 0x33FFFFFF, 0xFFE5BE68,
          ui::withOpacity(0xFFE5BE68, 0.2), 14};
}

std::string iconFor(const std::string& glyph) {
  // Built once, on the first call. Several glyph names may share one icon, as "cloud" and
  // "cloud_sync" do.
  static const std::map<std::string, std::string> icons = {
      {"arrow_back", "go-previous-symbolic"},
      {"arrow_forward", "go-next-symbolic"},
      {"delete_outline", "user-trash-symbolic"},
      {"check_circle", "emblem-ok-symbolic"},
      {"circle", "radio-symbolic"},
      {"info", "dialog-information-symbolic"},
      {"save", "document-save-symbolic"},
      {"policy", "security-medium-symbolic"},
      {"settings_suggest", "preferences-system-symbolic"},
      {"add", "list-add-symbolic"},
      {"alarm_add", "alarm-symbolic"},
      {"cloud_sync", "weather-overcast-symbolic"},
      {"cloud", "weather-overcast-symbolic"},
      {"edit_note", "document-edit-symbolic"},
      {"checklist", "view-list-symbolic"},
      {"contrast", "display-brightness-symbolic"},
      {"notes", "accessories-text-editor-symbolic"},
      {"chat_bubble_outline", "mail-unread-symbolic"},
      {"hub", "network-workgroup-symbolic"},
      {"monitor_heart", "utilities-system-monitor-symbolic"},
      {"speed", "power-profile-performance-symbolic"},
      {"battery_saver", "battery-good-symbolic"},
      {"devices_other", "computer-symbolic"},
      {"account_tree", "view-grid-symbolic"},
      {"bolt", "weather-storm-symbolic"},
      // The lite desktop's glyphs.
      {"call", "call-start-symbolic"},
      {"call_end", "call-stop-symbolic"},
      {"add_call", "list-add-symbolic"},
      {"dialpad", "input-dialpad-symbolic"},
      {"history", "document-open-recent-symbolic"},
      {"contacts", "x-office-address-book-symbolic"},
      {"voicemail", "media-record-symbolic"},
      {"backspace", "edit-clear-symbolic"},
      {"verified", "emblem-ok-symbolic"},
      {"mic", "audio-input-microphone-symbolic"},
      {"mic_off", "microphone-disabled-symbolic"},
      {"volume_up", "audio-volume-high-symbolic"},
      {"volume_down", "audio-volume-low-symbolic"},
      {"message", "mail-unread-symbolic"},
      {"people", "system-users-symbolic"},
      {"sms", "mail-message-new-symbolic"},
      {"lock", "changes-prevent-symbolic"},
      {"apps", "view-app-grid-symbolic"},
      {"tune", "emblem-system-symbolic"},
      {"blur_circular", "weather-fog-symbolic"},
      {"storefront", "system-software-install-symbolic"},
      {"computer", "computer-symbolic"},
      {"terminal", "utilities-terminal-symbolic"},
      {"cable", "network-wired-symbolic"},
      {"eco", "emblem-favorite-symbolic"},
      {"pause_circle", "media-playback-pause-symbolic"},
      {"home", "go-home-symbolic"},
      {"temple_buddhist", "starred-symbolic"},
      {"search", "system-search-symbolic"},
  };
  auto found = icons.find(glyph);
  // A name that is not in the table still gives a visible icon: "blur_on" ends up as the generic
  // executable symbol.
  return found != icons.end() ? found->second : "application-x-executable-symbolic";
}

// Only the structure is fixed here. Colours, orientation and margins depend on scopes found
// through the widget's parents, and the shell has no parent yet, so the anchoring callback at the
// end sets them.
DesktopToolShell::DesktopToolShell(std::string key, std::string title, std::string kicker, std::function<void()> back)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), onBack_(std::move(back)) {
  ui::setKey(*this, key);
  ui::setKey(back_, "native-desktop-tool-back");
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  backIcon_ = Gtk::make_managed<ui::TintedIcon>(iconFor("arrow_back"), 18, toolColours(*this).ink);
  backLabel_ = Gtk::make_managed<Gtk::Label>("DESKTOP");
  content->pack_start(*backIcon_, Gtk::PACK_SHRINK);
  content->pack_start(*backLabel_, Gtk::PACK_SHRINK);
  content->set_halign(Gtk::ALIGN_CENTER);
  back_.add(*content);
  back_.set_size_request(108, 52);
  back_.set_valign(Gtk::ALIGN_CENTER);
  back_.set_halign(Gtk::ALIGN_START);
  back_.signal_clicked().connect(sound::DiroOsSoundControls::press(back_, [this] {
    // Calling an empty std::function throws, so a shell made without a back action needs this
    // test.
    if (onBack_) onBack_();
  }));
  kicker_.set_xalign(0);
  kicker_.set_ellipsize(Pango::ELLIPSIZE_END);
  ui::setKey(kicker_, "native-desktop-tool-kicker");
  title_.set_xalign(0);
  title_.set_ellipsize(Pango::ELLIPSIZE_END);
  ui::setKey(title_, "native-desktop-tool-title");
  titles_.pack_start(kicker_, Gtk::PACK_SHRINK);
  titles_.pack_start(title_, Gtk::PACK_SHRINK);
  titles_.set_valign(Gtk::ALIGN_CENTER);
  ui::setKey(band_, "native-desktop-tool-band");
  band_.pack_start(back_, Gtk::PACK_SHRINK);
  band_.pack_start(titles_, Gtk::PACK_EXPAND_WIDGET);
  pack_start(band_, Gtk::PACK_SHRINK);
  pack_start(bodySlot_, Gtk::PACK_EXPAND_WIDGET);
  setTitles(title, kicker);
  show_all_children();
  // Keeping the registration in a member ties it to the shell, whose methods the callback uses. It
  // may run again if the shell is anchored anew, so the three steps must be repeatable.
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    paint();
    arrange();
    followSafeArea();
  });
}

// The old subscription goes first, because the shell may now stand under a different MediaQuery.
// The direct call at the end applies the present insets without waiting for a change.
void DesktopToolShell::followSafeArea() {
  safeArea_.cancel();
  if (ui::MediaQuery* query = ui::MediaQuery::maybeOf(*this)) safeArea_ = query->listen([this] { keepSafeArea(); });
  keepSafeArea();
}

// The band and the body stay clear of the screen's cut-outs and bars on every side but the
// bottom (the body's lists keep their own bottom room); the background fills behind them.
void DesktopToolShell::keepSafeArea() {
  // Insets are cut to whole pixels, so 23.7 becomes a margin of 23.
  const ui::SafeAreaInsets safe = ui::MediaQuery::of(*this).padding;
  for (Gtk::Widget* part : {static_cast<Gtk::Widget*>(&band_), static_cast<Gtk::Widget*>(&bodySlot_)}) {
    part->set_margin_start(static_cast<int>(safe.left));
    part->set_margin_end(static_cast<int>(safe.right));
  }
  // The top inset goes to the band alone; the body sits below it and would otherwise be pushed
  // down twice.
  band_.set_margin_top(static_cast<int>(safe.top));
}

DesktopToolShell::~DesktopToolShell() = default;

// Set as plain text and not as markup, so "&" or "<" in a title shows as it is.
void DesktopToolShell::setTitles(const std::string& title, const std::string& kicker) {
  title_.set_text(title);
  kicker_.set_text(kicker);
}

// The slot holds one body at a time. The new body is not made managed here, so its owner must keep
// it alive while it is shown. GTK 3 widgets start hidden, hence show_all().
void DesktopToolShell::setBody(Gtk::Widget& body) {
  ui::removeAndDestroyChildren(bodySlot_);
  bodySlot_.pack_start(body, Gtk::PACK_EXPAND_WIDGET);
  body.show_all();
}

// Plain presentation is never compact. In the refined one either limit is enough: a width of 439
// at scale 1.0 is compact and 440 is not, while at scale 1.5 the title counts as 30 and is compact
// at any width.
bool DesktopToolShell::wantsCompact() const {
  if (!refined(*this)) return false;
  const ui::MediaQueryData media = ui::MediaQuery::of(*this);
  const auto* textSize = page_services::DiroTextSizeScope::maybeOf(*this);
  // With no text size scope above the shell, the text counts as unscaled.
  const double scale = textSize ? textSize->value() : 1.0;
  // The text scaler turns 20 into more than 28 above a scale of 1.4.
  return media.width < 440 || 20 * scale > 28;
}

// Turning the band around asks for a new layout, which must not happen in the middle of this one,
// so the change is only requested. Once arrange() has updated compact_, the two values agree and
// the requests stop.
void DesktopToolShell::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  if (wantsCompact() != compact_) arrangeSoon_.ask();
}

void DesktopToolShell::arrange() {
  compact_ = wantsCompact();
  // Read from the band itself, since compact_ was overwritten just above and no longer tells how
  // the band stands. The spacing changes only together with the orientation, so until the first
  // flip the band keeps the spacing it was constructed with.
  const bool stacked = band_.get_orientation() == Gtk::ORIENTATION_VERTICAL;
  if (stacked == compact_) return;
  band_.set_orientation(compact_ ? Gtk::ORIENTATION_VERTICAL : Gtk::ORIENTATION_HORIZONTAL);
  band_.set_spacing(compact_ ? 8 : 10);
}

void DesktopToolShell::paint() {
  const ToolColours c = toolColours(*this);
  ui::setOwnLook(*this, "background-color: " + ui::cssColor(c.background) + ";");
  ui::setOwnLook(band_, "background-color: " + ui::cssColor(c.surface) + "; border-bottom: 1px solid " +
                            ui::cssColor(c.border) + "; padding: 4px 14px 4px 8px;");
  // The height is a minimum, so the band can grow when the back button is stacked on the titles;
  // -1 leaves the width to the layout.
  band_.set_size_request(-1, 64);
  paintButton(back_, std::nullopt, c.ink, c.border, 12);
  ui::setOwnLook(kicker_, textLook(12, 600, c.action));
  ui::setOwnLook(title_, textLook(20, 600, c.ink));
  // The colours in scope are known only once the shell is in its window.
  backIcon_->setColour(c.ink);
  ui::setOwnLook(*backLabel_, textLook(14, 600, c.ink));
}

// Creates the row model before delegating, because the ListView base needs a reference to it
// before any member of ToolList exists.
ToolList::ToolList(const std::string& key) : ToolList(key, std::make_unique<ui::DescribedRowModel>()) {}

// The base is initialised before owned_, so it and the closure work with the raw model. Moving the
// unique_ptr into owned_ does not move the model itself, and both stay valid. rows_ refers to
// *owned_, so owned_ must be declared first.
ToolList::ToolList(const std::string& key, std::unique_ptr<ui::DescribedRowModel> rows)
    : ui::ListView(*rows, [model = rows.get()](int index) { return model->build(index); },
                   {.rowSpacing = 0, .padding = {16, 16, 16, 24}, .dropFocusOnDrag = true, .storageKey = key}),
      owned_(std::move(rows)),
      rows_(*owned_) {
  ui::setKey(*this, key);
  // There is no sideways scrolling, so rows have to fit the width by wrapping or shortening their
  // text.
  set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
}

// The side is a minimum, so an icon larger than it would stretch the square. The corner radius is
// a fixed 14 and does not follow the palette.
Gtk::Widget& iconSquare(const Gtk::Widget& context, const std::string& glyph, int side, int iconSize) {
  const ToolColours c = toolColours(context);
  auto* square = Gtk::make_managed<Gtk::Box>();
  square->set_size_request(side, side);
  square->set_valign(Gtk::ALIGN_CENTER);
  auto* shown = Gtk::make_managed<ui::TintedIcon>(iconFor(glyph), iconSize, c.accent);
  shown->set_hexpand(true);
  square->pack_start(*shown);
  ui::setOwnLook(*square, "background-color: " + ui::cssColor(c.panel) + "; border-radius: 14px;");
  return *square;
}

std::unique_ptr<Gtk::Widget> toolNotice(const Gtk::Widget& context, const std::string& title, const std::string& body) {
  const ToolColours c = toolColours(context);
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  box->pack_start(text(title, textLook(16, 600, c.action)), Gtk::PACK_SHRINK);
  box->pack_start(text(body, textLook(14, 400, c.muted)), Gtk::PACK_SHRINK);
  ui::setOwnLook(*box, boxLook(c.surface, c.border, c.radius, 14));
  // The margin lies outside the painted box. It makes the gap between rows, since ToolList sets
  // its own row spacing to 0.
  box->set_margin_bottom(8);
  return box;
}

std::unique_ptr<Gtk::Widget> toolHeading(const Gtk::Widget& context, const std::string& value) {
  // Under a dashboard palette headings are lighter, weight 500 in place of 900; statusText() makes
  // a similar choice between 600 and 700.
  const bool palette = dashboard::DiroDashPresentation::maybeOf(context) != nullptr;
  // Not made through text(), which returns a managed label: this one is itself the row and belongs
  // to the caller.
  auto label = std::unique_ptr<Gtk::Label>(new Gtk::Label(value));
  label->set_xalign(0);
  label->set_line_wrap(true);
  label->set_margin_top(8);
  label->set_margin_bottom(8);
  ui::setOwnLook(*label, textLook(18, palette ? 500 : 900, toolColours(context).ink));
  return label;
}

std::unique_ptr<Gtk::Widget> statusText(const Gtk::Widget& context, const std::string& value) {
  const ToolColours c = toolColours(context);
  const bool palette = dashboard::DiroDashPresentation::maybeOf(context) != nullptr;
  auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  if (refined(context)) row->pack_start(icon("info", 20, c.action), Gtk::PACK_SHRINK);
  Gtk::Label& sentence = text(value, textLook(14, palette ? 600 : 700, c.action));
  // The key sits on the sentence and not on the row, so a lookup finds the label whether or not
  // the icon is there.
  ui::setKey(sentence, "native-desktop-tool-status-text");
  row->pack_start(sentence, Gtk::PACK_EXPAND_WIDGET);
  row->set_margin_top(10);
  row->set_margin_bottom(4);
  return row;
}

std::unique_ptr<Gtk::Widget> emptyText(const Gtk::Widget& context, const std::string& value) {
  auto label = std::unique_ptr<Gtk::Label>(new Gtk::Label(value));
  // Justification only lines up wrapped lines with each other; the block as a whole is centred by
  // the label's default alignment.
  label->set_justify(Gtk::JUSTIFY_CENTER);
  label->set_line_wrap(true);
  label->set_margin_top(20);
  label->set_margin_bottom(20);
  ui::setOwnLook(*label, textLook(15, 400, toolColours(context).muted));
  return label;
}

std::unique_ptr<Gtk::Widget> infoTile(const Gtk::Widget& context, const std::string& label, const std::string& value) {
  const ToolColours c = toolColours(context);
  auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row->pack_start(text(label, textLook(15, 600, c.ink)), Gtk::PACK_EXPAND_WIDGET);
  Gtk::Label& shown = text(value, textLook(14, 400, c.action));
  // Undoes the left alignment that text() sets. Alignment places the block at the right edge, and
  // justification does the same for its wrapped lines.
  shown.set_xalign(1);
  shown.set_justify(Gtk::JUSTIFY_RIGHT);
  row->pack_start(shown, Gtk::PACK_SHRINK);
  ui::setOwnLook(*row, boxLook(c.panel, std::nullopt, c.radius, 14));
  row->set_margin_bottom(8);
  return row;
}

// The drawn surface is a blend of from_ and to_, placed by change_. Both start equal and the
// controller at 1, so a new tile shows its look without animating. They and ink_ are set before
// setValue(), because the controller's callback is applyLook(), which reads them.
RouteTile::RouteTile(const Gtk::Widget& context, const std::string& key, const std::string& glyph,
                     const std::string& title, std::function<void()> onTap, ui::FrameSource& frames)
    : change_(*this, kChangeDuration, kChangeDuration, [this] { applyLook(); }, frames) {
  const ToolColours c = toolColours(context);
  from_ = to_ = {c.panel, c.radius};
  ink_ = c.ink;
  ui::setKey(*this, key);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 14);
  icon_ = Gtk::make_managed<ui::TintedIcon>(iconFor(glyph), 26, c.accent);
  title_ = &text(title, textLook(17, 600, c.ink), false);
  arrow_ = Gtk::make_managed<ui::TintedIcon>(iconFor("arrow_forward"), 20, c.muted);
  row->pack_start(*icon_, Gtk::PACK_SHRINK);
  row->pack_start(*title_, Gtk::PACK_EXPAND_WIDGET);
  row->pack_start(*arrow_, Gtk::PACK_SHRINK);
  add(*row);
  set_size_request(-1, 64);
  set_margin_bottom(9);
  change_.setValue(1);
  applyLook();
  signal_clicked().connect(std::move(onTap));
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) { follow(); });
}

ui::Argb RouteTile::surface() const { return ui::mix(from_.fill, to_.fill, change_.value()); }

// Linear between the two ends: from 14 to 18 at a value of 0.5 gives 16, and at 1 it gives 18.
double RouteTile::radius() const { return from_.radius + (to_.radius - from_.radius) * change_.value(); }

// Where the tile now stands it takes its scope's look at once, then follows its changes.
void RouteTile::follow() {
  const ToolColours c = toolColours(*this);
  // With both ends already at the new look, changeTo() below finds no difference in the surface
  // and starts no animation; it only recolours the icons and the title.
  from_ = to_ = {c.panel, c.radius};
  change_.setValue(1);
  changeTo(c);
  // Cancelled before listening again, so a tile that moved does not keep hearing its former
  // scopes. If a scope is absent now, its subscription simply stays empty.
  presentation_.cancel();
  appearance_.cancel();
  if (auto* presentation = dashboard::DiroDashPresentation::maybeOf(*this))
    presentation_ = presentation->listen([this] { changeTo(toolColours(*this)); });
  if (auto* appearance = DiroAppearanceScope::maybeOf(*this))
    appearance_ = appearance->listen([this] { changeTo(toolColours(*this)); });
}

// Icons, title and ink switch at once; only the fill and the radius glide. The palette and the
// appearance can both report the same change, so this must bear being called twice with equal
// colours.
void RouteTile::changeTo(const ToolColours& c) {
  icon_->setColour(c.accent);
  arrow_->setColour(c.muted);
  ui::setOwnLook(*title_, textLook(17, 600, c.ink));
  ink_ = c.ink;
  const Surface target{c.panel, c.radius};
  // Compared with the target and not with what is drawn, so a repeated notice during a change does
  // not restart it.
  if (target.fill != to_.fill || target.radius != to_.radius) {
    // From wherever the surface is drawn now, also in the middle of a change.
    from_ = {surface(), radius()};
    // Must follow the line above, because surface() and radius() still read the old target. If a
    // change from 14 to 18 is halfway and the new radius is 7.7, from_ becomes 16 and the tile
    // moves on from there without a jump.
    to_ = target;
    // Without animations the controller would stand still at the old look.
    if (ui::animationsDisabled()) change_.setValue(1);
    else change_.forward(0.0);
  }
  // Needed even when the surface stays the same, since ink_ may have changed.
  applyLook();
}

// The border takes the fill's colour, so it cannot be seen but still takes up its pixel.
void RouteTile::applyLook() {
  const ui::Argb fill = surface();
  paintButton(*this, fill, ink_, fill, radius());
}

std::unique_ptr<Gtk::Button> routeTile(const Gtk::Widget& context, const std::string& key, const std::string& glyph,
                                       const std::string& title, std::function<void()> onTap) {
  return std::make_unique<RouteTile>(context, key, glyph, title, std::move(onTap));
}

// The remove button's key is derived from the tile's, as in "native-ostrel-chat-message-0-remove",
// so unique tile keys are enough. onRemove runs inside the click of a button that belongs to this
// tile; a caller that drops the row should do so later, as the chat page does through
// rebuildSoon_.
std::unique_ptr<Gtk::Widget> recordTile(const Gtk::Widget& context, const std::string& key, const std::string& title,
                                        const std::string& subtitle, const std::string& glyph,
                                        std::function<void()> onRemove) {
  const ToolColours c = toolColours(context);
  auto tile = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 14);
  ui::setKey(*tile, key);
  tile->set_size_request(-1, 64);
  tile->pack_start(icon(glyph, 24, c.accent), Gtk::PACK_SHRINK);
  auto* words = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  words->set_valign(Gtk::ALIGN_CENTER);
  words->pack_start(text(title, textLook(16, 600, c.ink)), Gtk::PACK_SHRINK);
  words->pack_start(text(subtitle, textLook(13, 400, c.muted)), Gtk::PACK_SHRINK);
  tile->pack_start(*words, Gtk::PACK_EXPAND_WIDGET);
  auto* remove = Gtk::make_managed<Gtk::Button>();
  ui::setKey(*remove, key + "-remove");
  remove->add(icon("delete_outline", 20, c.ink));
  remove->set_valign(Gtk::ALIGN_CENTER);
  // The refined tooltip names the record, which tells apart the otherwise equal buttons of several
  // tiles.
  remove->set_tooltip_text(refined(context) ? "Remove \u201C" + title + "\u201D" : "Remove");
  paintButton(*remove, std::nullopt, c.ink, c.border, 12);
  remove->signal_clicked().connect(sound::DiroOsSoundControls::press(*remove, std::move(onRemove)));
  tile->pack_start(*remove, Gtk::PACK_SHRINK);
  ui::setOwnLook(*tile, boxLook(c.surface, c.border, c.radius, 10));
  tile->set_margin_bottom(8);
  return tile;
}

// Selection shows in the ink and a soft accent fill. The refined look also swaps the glyph for
// "check_circle", so there the state does not rest on colour alone.
std::unique_ptr<Gtk::Button> sectionButton(const Gtk::Widget& context, const std::string& key,
                                           const std::string& label, const std::string& glyph, bool selected,
                                           std::function<void()> onPress) {
  const ToolColours c = toolColours(context);
  const bool refinedLook = refined(context);
  const ui::Argb ink = selected ? c.action : c.ink;
  auto button = std::make_unique<Gtk::Button>();
  ui::setKey(*button, key);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  const std::string shownGlyph = selected && refinedLook ? "check_circle" : glyph;
  Gtk::Widget& shownIcon = icon(shownGlyph, 22, ink);
  ui::setKey(shownIcon, key + "-icon");
  shownIcon.set_tooltip_text(shownGlyph);
  row->pack_start(shownIcon, Gtk::PACK_SHRINK);
  row->pack_start(text(label, textLook(15, 600, ink), false), Gtk::PACK_SHRINK);
  button->add(*row);
  // The plain look asks for at least 52 in height and fills its slot; the refined one keeps its
  // natural height and is centred.
  if (!refinedLook) button->set_size_request(-1, 52);
  button->set_valign(refinedLook ? Gtk::ALIGN_CENTER : Gtk::ALIGN_FILL);
  button->set_margin_end(8);
  paintButton(*button, selected ? std::optional<ui::Argb>(c.softAccent) : std::nullopt, ink, c.border, 12);
  button->signal_clicked().connect(sound::DiroOsSoundControls::press(*button, std::move(onPress)));
  return button;
}

std::unique_ptr<Gtk::Button> actionButton(const Gtk::Widget& context, const std::string& key,
                                          const std::string& label, const std::string& glyph, bool filled,
                                          std::function<void()> onPress) {
  const ToolColours c = toolColours(context);
  auto button = std::make_unique<Gtk::Button>();
  ui::setKey(*button, key);
  // A filled button writes in the background colour on the action colour; an unfilled one uses the
  // action colour as ink on transparent. The border is the action colour in both cases, so they
  // have the same outline.
  const ui::Argb ink = filled ? c.background : c.action;
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->set_halign(Gtk::ALIGN_CENTER);
  row->pack_start(icon(glyph, 20, ink), Gtk::PACK_SHRINK);
  row->pack_start(text(label, textLook(15, 700, ink), false), Gtk::PACK_SHRINK);
  button->add(*row);
  paintButton(*button, filled ? std::optional<ui::Argb>(c.action) : std::nullopt, ink, c.action, 12);
  toolAction(context, *button);
  button->set_margin_top(8);
  button->signal_clicked().connect(sound::DiroOsSoundControls::press(*button, std::move(onPress)));
  return button;
}

namespace {

// Sets the fill as well as the ink, for the single-line entry; the multiline field must leave its
// fill out.
std::string fieldLook(const Gtk::Widget& context) {
  const ToolColours c = toolColours(context);
  return "background-color: " + ui::cssColor(c.panel) + "; color: " + ui::cssColor(c.ink) + ";";
}

}  // namespace

// The text belongs to the controller and not to the field, so a field rebuilt on the same
// controller shows what was typed before. The caller keeps the controller alive while the field is
// in use.
std::unique_ptr<ui::MultilineTextField> multilineField(const Gtk::Widget& context,
                                                       platform::TextEditingController& controller,
                                                       ui::TextFieldOptions options) {
  auto field = std::make_unique<ui::MultilineTextField>(controller, std::move(options));
  // Only the ink: the field draws its fill and rounded outline around the text view, which a
  // background of the view's own would cover with a square box.
  ui::setOwnLook(field->textView(), "color: " + ui::cssColor(toolColours(context).ink) + ";");
  return field;
}

std::unique_ptr<ui::TextField> lineField(const Gtk::Widget& context, platform::TextEditingController& controller,
                                         ui::TextFieldOptions options) {
  auto field = std::make_unique<ui::TextField>(controller, std::move(options));
  // Styled on the inner entry, the widget that draws the text, and not on the field around it.
  ui::setOwnLook(field->entry(), fieldLook(context));
  return field;
}

void toolAction(const Gtk::Widget& context, Gtk::Button& button) {
  // A request is a minimum in GTK: the refined presentation lets the label grow the button; the
  // plain one keeps it at 56 by ellipsizing nothing taller than one line.
  button.set_size_request(-1, 56);
  // Together with the start alignment below, this keeps a plain button from being stretched when
  // its slot is taller. The width is left open, so the button can still fill its row.
  button.set_vexpand(false);
  if (!refined(context)) button.set_valign(Gtk::ALIGN_START);
}

}  // namespace diro::desktop::tools
