/*
 * Provides shared parts for pages: a gradient backdrop, a header that rearranges itself for
 * tablets, a notice card, a badge and an icon button. The backdrop, header and notice are built
 * without their final colours and take them through setters, so a page can recolour them without
 * rebuilding. liteInkOf supplies text and card colours from the community palette, or from a fixed
 * dark set where there is none. Moving header controls between rows is the one step that changes
 * the widget tree after construction.
 */
#include "lite_chrome.h"

#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/dashboard/dash_palette.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/keys.h>
#include <diro/ui/own_look.h>
#include <diro/platform/text_helpers.h>

#include <gtkmm/image.h>

namespace diro::church::detail {
namespace {

void setSourceColour(const Cairo::RefPtr<Cairo::Context>& cr, ui::Argb colour) {
  cr->set_source_rgba(ui::redOf(colour) / 255.0, ui::greenOf(colour) / 255.0,
                      ui::blueOf(colour) / 255.0, ui::alphaOf(colour) / 255.0);
}

// Cairo takes channels from 0 to 1, so the bytes are divided by 255; an alpha of 0x66, which is
// 102, becomes 0.4.
void addStop(const Cairo::RefPtr<Cairo::LinearGradient>& gradient, double at, ui::Argb colour) {
  gradient->add_color_stop_rgba(at, ui::redOf(colour) / 255.0, ui::greenOf(colour) / 255.0,
                                ui::blueOf(colour) / 255.0, ui::alphaOf(colour) / 255.0);
}

// Moves `widget` (kept alive meanwhile) into `box`.
void moveInto(Gtk::Widget& widget, Gtk::Box& box) {
  // A widget already in the right box is left alone, which also keeps its position among its
  // neighbours.
  if (widget.get_parent() == &box) return;
  // Removing a managed widget drops its container's reference, which may be the last one and would
  // destroy it. This extra reference bridges the gap until the new box holds its own.
  widget.reference();
  // A control placed for the first time may have no parent yet and is then simply packed.
  if (auto* parent = widget.get_parent()) dynamic_cast<Gtk::Container*>(parent)->remove(widget);
  box.pack_start(widget, Gtk::PACK_SHRINK);
  widget.unreference();
}

}  // namespace

// The accent matters only without a palette, where it tints the border; a palette brings a border
// of its own.
LiteInk liteInkOf(const Gtk::Widget& context, ui::Argb accent) {
  if (const dashboard::DiroDashPalette* palette = dashboard::diroCommunityPalette(context)) {
    return {palette->ink, palette->muted, palette->surface, palette->border};
  }
  // The card's alpha of 0xCC is 204 of 255, or 0.8, so a little of the backdrop shows through it.
  return {0xFFF4EEDC, 0xFFC9C2B0, 0xCC0B1020, ui::withOpacity(accent, 0.35)};
}

// Lets the gradient stand: otherwise the event box would render the theme's background over it
// when on_draw calls the base class.
LiteBackdrop::LiteBackdrop() { set_app_paintable(true); }

void LiteBackdrop::setColours(std::array<ui::Argb, 3> colours) {
  if (colours == colours_) return;
  colours_ = colours;
  queue_draw();
}

bool LiteBackdrop::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double width = get_allocated_width();
  const double height = get_allocated_height();
  // Runs from the top left to the bottom right corner, so the middle colour passes through the
  // centre, (200, 400) on a backdrop of 400 by 800.
  auto gradient = Cairo::LinearGradient::create(0, 0, width, height);
  addStop(gradient, 0, colours_[0]);
  addStop(gradient, 0.5, colours_[1]);
  addStop(gradient, 1, colours_[2]);
  cr->set_source(gradient);
  // Its own place only: a child's glow or shadow widens the area the backdrop is asked to draw
  // (up over the bar above the page), and a paint of all of it covered that bar.
  cr->rectangle(0, 0, width, height);
  cr->fill();
  return Gtk::EventBox::on_draw(cr);
}

// The title is copied into its label and not moved, because the body still needs it for the back
// button's key: "Altar" gives "lite-back-altar".
LiteHeader::LiteHeader(std::string title, std::string subtitle, std::function<void()> back,
                       std::vector<Gtk::Widget*> trailing)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8),
      back_(std::move(back)),
      title_(title),
      subtitle_(std::move(subtitle)) {
  backButton_ = &liteIconButton("go-previous-symbolic", "Back", "lite-back-" + platform::diroLowerCased(title),
                                [this] {
                                  // An empty callback is allowed and makes the button do nothing.
                                  if (back_) back_();
                                });
  backButton_->set_size_request(52, 52);
  title_.set_xalign(0);
  title_.set_ellipsize(Pango::ELLIPSIZE_END);
  title_.set_single_line_mode(true);
  ui::setKey(title_, "lite-title");
  subtitle_.set_xalign(0);
  subtitle_.set_ellipsize(Pango::ELLIPSIZE_END);
  ui::setKey(subtitle_, "lite-subtitle");
  titles_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  titles_->pack_start(title_, Gtk::PACK_SHRINK);
  titles_->pack_start(subtitle_, Gtk::PACK_SHRINK);
  titles_->set_valign(Gtk::ALIGN_CENTER);
  for (Gtk::Widget* control : trailing) {
    // Icon buttons stand in their 48-pixel corner box; other items as they are.
    if (dashboard::diroIsIconControl(*control)) {
      // The list keeps the corner box and not the bare control, so place() moves the two together.
      trailing_.push_back(Gtk::make_managed<dashboard::DiroCornerControl>(*control));
    } else {
      trailing_.push_back(control);
    }
  }
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row->pack_start(*Gtk::make_managed<dashboard::DiroCornerControl>(*backButton_), Gtk::PACK_SHRINK);
  row->pack_start(*titles_, Gtk::PACK_EXPAND_WIDGET);
  pack_start(*row, Gtk::PACK_SHRINK);
  trailingRow_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  trailingRow_->set_halign(Gtk::ALIGN_END);
  pack_start(*trailingRow_, Gtk::PACK_SHRINK);
  // Has to come last, as it needs both rows packed and trailing_ filled.
  place();
}

void LiteHeader::setTitle(const std::string& title) { title_.set_text(title); }

void LiteHeader::setTablet(bool tablet) {
  if (tablet == tablet_ && placed_) return;
  tablet_ = tablet;
  place();
}

// Puts the trailing controls at the end of the title row on a tablet, or in a row of their own
// below it, then sets the fonts for that form. The controls move together in list order, so
// switching back and forth does not reorder them.
void LiteHeader::place() {
  placed_ = true;
  // Relies on the constructor packing the title row first; another child in front of it would
  // receive the controls instead.
  auto* firstRow = dynamic_cast<Gtk::Box*>(get_children().front());
  for (Gtk::Widget* control : trailing_) moveInto(*control, tablet_ ? *firstRow : *trailingRow_);
  if (tablet_) trailingRow_->hide(); else trailingRow_->show();
  // The lists start empty on each call and replace the labels' old ones, so the tablet's font
  // family does not linger after a return to the phone form.
  Pango::AttrList title;
  Pango::AttrList subtitle;
  // Pango counts sizes in units of 1/1024 point, so 20 points are passed as 20480.
  Pango::AttrInt titleSize = Pango::Attribute::create_attr_size(tablet_ ? 32 * PANGO_SCALE : 20 * PANGO_SCALE);
  Pango::AttrInt weight = Pango::Attribute::create_attr_weight(Pango::WEIGHT_BOLD);
  title.insert(titleSize);
  title.insert(weight);
  if (tablet_) {
    Pango::AttrString family = Pango::Attribute::create_attr_family("Libre Caslon Display");
    title.insert(family);
  }
  Pango::AttrInt subtitleSize = Pango::Attribute::create_attr_size(12 * PANGO_SCALE);
  subtitle.insert(subtitleSize);
  title_.set_attributes(title);
  subtitle_.set_attributes(subtitle);
  show_all_children();
  // show_all_children has just made the empty row visible again, so it is hidden a second time.
  if (tablet_) trailingRow_->hide();
}

void LiteHeader::setInk(const LiteInk& ink, ui::Argb accent) {
  ui::setOwnLook(title_, "color: " + ui::cssColor(ink.text) + ";");
  ui::setOwnLook(subtitle_, "color: " + ui::cssColor(ink.muted) + ";");
  ui::setOwnLook(*backButton_, "color: " + ui::cssColor(accent) + ";");
}

// Both conditions are needed: a width of 800 without a community palette is not a tablet here, and
// neither is 759 with one.
bool liteTablet(const Gtk::Widget& context, int width) {
  return width >= 760 && dashboard::diroCommunityPalette(context) != nullptr;
}

LiteNotice::LiteNotice(const char* icon, std::string title, std::string text, std::string key)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 12), text_(std::move(text)), title_(std::move(title)) {
  ui::setKey(*this, key);
  set_border_width(14);
  square_ = Gtk::make_managed<Gtk::Box>();
  square_->set_size_request(38, 38);
  // Holds the square at the top when the text beside it wraps over several lines.
  square_->set_valign(Gtk::ALIGN_START);
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(icon, Gtk::ICON_SIZE_LARGE_TOOLBAR);
  image->set_hexpand(true);
  square_->pack_start(*image);
  pack_start(*square_, Gtk::PACK_SHRINK);
  auto* words = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  title_.set_xalign(0);
  title_.set_line_wrap(true);
  Pango::AttrList bold;
  Pango::AttrInt weight = Pango::Attribute::create_attr_weight(Pango::WEIGHT_BOLD);
  bold.insert(weight);
  title_.set_attributes(bold);
  body_.set_text(text_);
  body_.set_xalign(0);
  body_.set_line_wrap(true);
  ui::setKey(body_, key + "-text");
  words->pack_start(title_, Gtk::PACK_SHRINK);
  words->pack_start(body_, Gtk::PACK_SHRINK);
  pack_start(*words, Gtk::PACK_EXPAND_WIDGET);
}

void LiteNotice::setText(const std::string& text) {
  text_ = text;
  // The label and text_ are changed together so that the stored text stays the one on show.
  body_.set_text(text);
}

void LiteNotice::setColours(const LiteInk& ink, ui::Argb accent) {
  ui::setOwnLook(*this, "background-color: " + ui::cssColor(ink.card) + "; border-radius: 18px; border: 1px solid " +
                            ui::cssColor(ink.border) + "; padding: 14px;");
  // The accent set here is inherited by the image inside, so a symbolic icon is drawn in it
  // without a look of its own.
  ui::setOwnLook(*square_, "background-color: " + ui::cssColor(ui::withOpacity(accent, 0.18)) +
                               "; border-radius: 10px; color: " + ui::cssColor(accent) + ";");
  ui::setOwnLook(title_, "color: " + ui::cssColor(ink.text) + ";");
  ui::setOwnLook(body_, "color: " + ui::cssColor(ink.muted) + ";");
}

// Hands the column to a module frame and puts that on the backdrop. An event box holds a single
// child, so this is for a backdrop that is still empty. The border has to be set first, since the
// column is moved away below.
void placeOnLiteBackdrop(LiteBackdrop& backdrop, std::unique_ptr<Gtk::Box> column, double maxWidth) {
  column->set_border_width(16);  // the frame pads only its tablet card
  dashboard::DiroDashModuleFrame::Options frame;
  frame.maxWidth = maxWidth;
  frame.insets = {24, 20, 24, 24};
  frame.halign = Gtk::ALIGN_CENTER;
  frame.valign = Gtk::ALIGN_FILL;
  backdrop.add(*Gtk::make_managed<dashboard::DiroDashModuleFrame>(std::move(column), frame));
}

// Returns a managed label that the caller must pack. Text and fill share the accent, the fill at
// 0.16 opacity so the word stands out on it.
Gtk::Label& liteBadge(const std::string& word, ui::Argb accent) {
  auto* badge = Gtk::make_managed<Gtk::Label>(word);
  ui::setKey(*badge, "lite-badge");
  badge->set_valign(Gtk::ALIGN_CENTER);
  ui::setOwnLook(*badge, "color: " + ui::cssColor(accent) + "; background-color: " +
                             ui::cssColor(ui::withOpacity(accent, 0.16)) +
                             "; border-radius: 10px; padding: 4px 10px; font-weight: 700;");
  return *badge;
}

// The handler is connected here through the sound controls' press wrapper, so callers pass a plain
// action and connect nothing for it themselves. The returned reference is for further setup, such
// as the larger size LiteHeader requests.
Gtk::Button& liteIconButton(const char* icon, const std::string& tooltip, const std::string& key,
                            std::function<void()> action) {
  Gtk::Button& button = dashboard::diroIconButton(icon, tooltip, key);
  button.signal_clicked().connect(sound::DiroOsSoundControls::press(button, std::move(action)));
  return button;
}

}  // namespace diro::church::detail
