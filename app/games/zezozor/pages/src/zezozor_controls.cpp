#include <diro/games/zezozor/pages/zezozor_controls.h>

#include <diro/games/zezozor/pages/zezozor_colors.h>
#include <diro/games/zezozor/pages/zezozor_pictures.h>
#include <diro/games/zezozor/zezozor_aim.h>
#include <diro/ui/painting.h>

#include <atkmm/object.h>
#include <pangomm/attrlist.h>

#include <algorithm>
#include <cmath>

namespace diro::games {
namespace {

using Cairo::RefPtr;
namespace C = zezozor_colors;

void waterGlyph(const RefPtr<Cairo::Context>& cr, double r) {
  // A drop over three waves: the well.
  cr->move_to(0, -r * 0.62);
  cr->curve_to(r * 0.34, -r * 0.2, r * 0.3, r * 0.02, 0, r * 0.06);
  cr->curve_to(-r * 0.3, r * 0.02, -r * 0.34, -r * 0.2, 0, -r * 0.62);
  cr->fill();
  cr->set_line_width(std::max(1.5, r * 0.08));
  for (int i = 0; i < 2; ++i) {
    const double y = r * (0.24 + 0.18 * i);
    cr->move_to(-r * 0.42, y);
    cr->curve_to(-r * 0.2, y - r * 0.1, r * 0.2, y + r * 0.1, r * 0.42, y);
  }
  cr->stroke();
}

void dropletGlyph(const RefPtr<Cairo::Context>& cr, double r) {
  cr->move_to(0, -r * 0.58);
  cr->curve_to(r * 0.46, -r * 0.04, r * 0.38, r * 0.42, 0, r * 0.44);
  cr->curve_to(-r * 0.38, r * 0.42, -r * 0.46, -r * 0.04, 0, -r * 0.58);
  cr->fill();
}

void puffGlyph(const RefPtr<Cairo::Context>& cr, double r) {
  const double puffs[][3] = {{-0.22, 0.08, 0.22}, {0.0, -0.1, 0.26}, {0.24, 0.06, 0.2}, {0.02, 0.2, 0.2}};
  for (const auto& puff : puffs) {
    cr->arc(puff[0] * r, puff[1] * r, puff[2] * r, 0, kZezozorTau);
    cr->fill();
  }
}

}  // namespace

// ---- Round buttons ---------------------------------------------------------------------------

ZezozorRoundButton::ZezozorRoundButton() {
  set_relief(Gtk::RELIEF_NONE);
  set_can_focus(false);
  set_focus_on_click(false);
  set_app_paintable(true);
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::TOUCH_MASK);
  setDiameter(diameter_);
}

void ZezozorRoundButton::setDiameter(double diameter) {
  diameter_ = diameter;
  const int side = static_cast<int>(std::lround(diameter));
  set_size_request(side, side);
  queue_draw();
}

void ZezozorRoundButton::setLook(ZezozorRoundLook look) {
  if (look == look_) return;
  look_ = look;
  queue_draw();
}

void ZezozorRoundButton::setGlyph(ZezozorGlyph glyph) {
  if (glyph == glyph_) return;
  glyph_ = glyph;
  queue_draw();
}

bool ZezozorRoundButton::clickIsFromPointer() {
  GdkEvent* event = gtk_get_current_event();
  if (!event) return false;
  const GdkEventType type = event->type;
  gdk_event_free(event);
  return type == GDK_BUTTON_RELEASE || type == GDK_BUTTON_PRESS || type == GDK_TOUCH_END ||
         type == GDK_TOUCH_BEGIN;
}

bool ZezozorRoundButton::on_draw(const RefPtr<Cairo::Context>& cr) {
  const double w = get_allocated_width();
  const double h = get_allocated_height();
  const double r = std::min(w, h) / 2 - 2;
  if (r <= 0) return true;
  cr->save();
  cr->translate(w / 2, h / 2);
  if (look_.glow && !look_.dimmed) {
    auto glow = Cairo::RadialGradient::create(0, 0, r * 0.6, 0, 0, r + 2);
    glow->add_color_stop_rgba(0, ui::redOf(look_.glow) / 255.0, ui::greenOf(look_.glow) / 255.0,
                              ui::blueOf(look_.glow) / 255.0, ui::alphaOf(look_.glow) / 255.0);
    glow->add_color_stop_rgba(1, ui::redOf(look_.glow) / 255.0, ui::greenOf(look_.glow) / 255.0,
                              ui::blueOf(look_.glow) / 255.0, 0);
    cr->set_source(glow);
    cr->arc(0, 0, r + 2, 0, kZezozorTau);
    cr->fill();
  }
  const double body = r * 0.86;
  auto fill = Cairo::RadialGradient::create(-body * 0.3, -body * 0.35, 0, 0, 0, body);
  const ui::Argb base = look_.dimmed ? ui::mix(look_.fill, C::kBackground, 0.55) : look_.fill;
  const ui::Argb light = ui::mix(base, ui::kWhite, 0.35);
  fill->add_color_stop_rgba(0, ui::redOf(light) / 255.0, ui::greenOf(light) / 255.0, ui::blueOf(light) / 255.0, 1);
  fill->add_color_stop_rgba(1, ui::redOf(base) / 255.0, ui::greenOf(base) / 255.0, ui::blueOf(base) / 255.0, 1);
  cr->set_source(fill);
  cr->arc(0, 0, body, 0, kZezozorTau);
  cr->fill();
  ui::setSource(cr, look_.rim ? ui::kWhite : ui::withOpacity(ui::kWhite, 0.28));
  cr->set_line_width(look_.rim ? 2.5 : 1.5);
  cr->arc(0, 0, body, 0, kZezozorTau);
  cr->stroke();

  ui::setSource(cr, ui::withOpacity(ui::kWhite, look_.dimmed ? 0.45 : 0.95));
  // With a label inside, the glyph moves up and out of its way.
  Gtk::Widget* child = get_child();
  if (child && child->get_visible()) {
    cr->translate(0, -body * 0.22);
    cr->scale(0.68, 0.68);
  }
  switch (glyph_) {
    case ZezozorGlyph::water: waterGlyph(cr, body); break;
    case ZezozorGlyph::droplet: dropletGlyph(cr, body); break;
    case ZezozorGlyph::puff: puffGlyph(cr, body); break;
  }
  cr->restore();
  // The labels below the glyph are the button's child.
  if (child) propagate_draw(*child, cr);
  return true;
}

// ---- Meter bars ------------------------------------------------------------------------------

ZezozorMeterBar::ZezozorMeterBar(int height) { set_size_request(40, height); }

void ZezozorMeterBar::set(double fraction, ui::Argb colour) {
  fraction = std::clamp(zezozorFiniteOr(fraction), 0.0, 1.0);
  if (fraction == fraction_ && colour == colour_) return;
  fraction_ = fraction;
  colour_ = colour;
  queue_draw();
}

bool ZezozorMeterBar::on_draw(const RefPtr<Cairo::Context>& cr) {
  const double w = get_allocated_width();
  const double h = get_allocated_height();
  ui::roundedRectangle(cr, 0, 0, w, h, ui::CornerRadii::all(h / 2));
  ui::setSource(cr, C::kMeterTrack);
  cr->fill();
  if (fraction_ > 0) {
    ui::roundedRectangle(cr, 0, 0, std::max(h, w * fraction_), h, ui::CornerRadii::all(h / 2));
    ui::setSource(cr, colour_);
    cr->fill();
  }
  return true;
}

// ---- Text ------------------------------------------------------------------------------------

void setZezozorText(Gtk::Label& label, const std::string& text, const ZezozorTextStyle& style, double textScale) {
  if (label.get_text() != text) label.set_text(text);
  Pango::FontDescription font;
  font.set_family(style.display ? kZezozorFontFamily : "Sans");
  font.set_weight(style.heavy ? Pango::WEIGHT_HEAVY : Pango::WEIGHT_BOLD);
  font.set_size(static_cast<int>(std::lround(style.size * textScale * PANGO_SCALE)));
  // A label keeps its attribute list: set it again only when what it says changed.
  const std::string signature =
      font.to_string() + "|" + std::to_string(style.colour) + "|" + std::to_string(style.letterSpacing);
  static const Glib::Quark key("diro-zezozor-text-style");
  auto* shown = static_cast<std::string*>(label.get_data(key));
  if (shown && *shown == signature) return;

  Pango::AttrList attributes;
  auto description = Pango::Attribute::create_attr_font_desc(font);
  attributes.insert(description);
  auto colour = Pango::Attribute::create_attr_foreground(
      static_cast<guint16>(ui::redOf(style.colour) * 257), static_cast<guint16>(ui::greenOf(style.colour) * 257),
      static_cast<guint16>(ui::blueOf(style.colour) * 257));
  attributes.insert(colour);
  if (ui::alphaOf(style.colour) < 255) {
    auto alpha = Pango::Attribute::create_attr_foreground_alpha(static_cast<guint16>(ui::alphaOf(style.colour) * 257));
    attributes.insert(alpha);
  }
  if (style.letterSpacing > 0) {
    auto spacing = Pango::Attribute::create_attr_letter_spacing(static_cast<int>(style.letterSpacing * PANGO_SCALE));
    attributes.insert(spacing);
  }
  label.set_attributes(attributes);
  label.set_data(key, new std::string(signature), [](void* data) { delete static_cast<std::string*>(data); });
}

void setZezozorAccessible(Gtk::Widget& widget, const std::string& name, const std::string& description) {
  Glib::RefPtr<Atk::Object> accessible = widget.get_accessible();
  if (!accessible) return;
  if (accessible->get_name() != name) accessible->set_name(name);
  if (accessible->get_description() != description) accessible->set_description(description);
}

}  // namespace diro::games
