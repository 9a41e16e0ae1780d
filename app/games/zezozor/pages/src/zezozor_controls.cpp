/*
 * Draws the round buttons and meter bars, and sets the style and accessible names of labels. The
 * round button class gets its own ATK accessible type on top of GTK's button accessible: action
 * calls go to the parent's function table, saved when the type is set up, except for a long press
 * appended after the parent's own actions. A change of look or glyph queues a redraw, and
 * on_draw() paints glow, body, rim, glyph and child labels in that order.
 */
#include <diro/games/zezozor/pages/zezozor_controls.h>

#include <diro/games/zezozor/pages/zezozor_colors.h>
#include <diro/games/zezozor/pages/zezozor_painters.h>
#include <diro/games/zezozor/pages/zezozor_pictures.h>
#include <diro/games/zezozor/zezozor_aim.h>
#include <diro/ui/painting.h>

#include <atkmm/object.h>
#include <gtk/gtk-a11y.h>
#include <pangomm/attrlist.h>

#include <algorithm>
#include <cmath>

namespace diro::games {
namespace {

using Cairo::RefPtr;
namespace C = zezozor_colors;

// The glyphs are drawn around the origin with y pointing down and sizes as fractions of r, so the
// caller must first move the origin to the button's centre.
void waterGlyph(const RefPtr<Cairo::Context>& cr, double r) {
  // A drop over three waves: the well.
  cr->move_to(0, -r * 0.62);
  cr->curve_to(r * 0.34, -r * 0.2, r * 0.3, r * 0.02, 0, r * 0.06);
  cr->curve_to(-r * 0.3, r * 0.02, -r * 0.34, -r * 0.2, 0, -r * 0.62);
  cr->fill();
  // The stroke grows with the button but has a floor: r = 50 gives 4, while r = 10 would give 0.8
  // and gets 1.5.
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
  // Each row is a circle's centre x, centre y and radius, all as fractions of r; the circles
  // overlap to form one cloud.
  const double puffs[][3] = {{-0.22, 0.08, 0.22}, {0.0, -0.1, 0.26}, {0.24, 0.06, 0.2}, {0.02, 0.2, 0.2}};
  for (const auto& puff : puffs) {
    cr->arc(puff[0] * r, puff[1] * r, puff[2] * r, 0, kZezozorTau);
    cr->fill();
  }
}

// ---- The round buttons' accessible: GTK's button accessible with a second action and a
// selected state the button decides.

struct ZezozorButtonAccessible {
  // GObject casts between a type and its parent by plain pointer, so the parent struct must stay
  // the first member, here and in the class struct below.
  GtkButtonAccessible parent;
};
struct ZezozorButtonAccessibleClass {
  GtkButtonAccessibleClass parent_class;
};

GType zezozorButtonAccessibleType();
// The parent's function tables, filled in when the accessible type is initialised. The overrides
// below call through them for whatever they do not handle themselves.
AtkActionIface* parentActions = nullptr;
AtkObjectClass* parentObjectClass = nullptr;

// A tool can hold an accessible longer than its widget lives. The widget is then null, so callers
// must be ready for a null button.
const ZezozorRoundButton* buttonOf(gpointer accessible) {
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible));
  if (!widget) return nullptr;
  return dynamic_cast<const ZezozorRoundButton*>(Glib::wrap(widget, false));
}

// The long press takes the first index after the parent's actions: if the parent reports 1 action,
// that one keeps index 0 and the long press is index 1.
bool isLongPress(AtkAction* action, gint index) {
  const ZezozorRoundButton* button = buttonOf(action);
  return button && button->hasLongPressAction() && index == parentActions->get_n_actions(action);
}

gint actionCount(AtkAction* action) {
  const ZezozorRoundButton* button = buttonOf(action);
  return parentActions->get_n_actions(action) + (button && button->hasLongPressAction() ? 1 : 0);
}

gboolean doAction(AtkAction* action, gint index) {
  if (!isLongPress(action, index)) return parentActions->do_action(action, index);
  const ZezozorRoundButton* button = buttonOf(action);
  // isLongPress() has already shown that the button exists. An insensitive button refuses the
  // action, as it would refuse a press.
  if (!gtk_widget_is_sensitive(GTK_WIDGET(button->gobj()))) return FALSE;
  // Like a click, the action runs from the main loop, not inside the tool's call.
  g_idle_add_full(G_PRIORITY_HIGH_IDLE,
                  [](gpointer data) -> gboolean {
                    // The button is looked up again because it may have been destroyed between the
                    // request and this idle call.
                    if (const ZezozorRoundButton* target = buttonOf(data)) target->longPress();
                    // Releases the reference taken when the call was queued, which kept the
                    // accessible alive until now.
                    g_object_unref(data);
                    return G_SOURCE_REMOVE;
                  },
                  g_object_ref(action), nullptr);
  // TRUE means that the long press is queued, not that it has run.
  return TRUE;
}

const gchar* actionName(AtkAction* action, gint index) {
  return isLongPress(action, index) ? ZezozorRoundButton::kLongPressAction : parentActions->get_name(action, index);
}

const gchar* actionText(AtkAction* action, gint index) {
  return isLongPress(action, index) ? nullptr : parentActions->get_keybinding(action, index);
}

const gchar* localizedName(AtkAction* action, gint index) {
  return isLongPress(action, index) ? ZezozorRoundButton::kLongPressAction
                                    : parentActions->get_localized_name(action, index);
}

void initActions(AtkActionIface* iface) {
  // Must be saved before any override can run, since they all call through it. Entries not
  // replaced below keep the parent's functions.
  parentActions = static_cast<AtkActionIface*>(g_type_interface_peek_parent(iface));
  iface->get_n_actions = actionCount;
  iface->do_action = doAction;
  iface->get_name = actionName;
  iface->get_keybinding = actionText;
  iface->get_localized_name = localizedName;
}

AtkStateSet* stateSet(AtkObject* accessible) {
  // The returned set carries a reference that passes on to our caller, so the extra states are
  // added to it and it is not released here.
  AtkStateSet* states = parentObjectClass->ref_state_set(accessible);
  if (const ZezozorRoundButton* button = buttonOf(accessible); button && button->selected()) {
    atk_state_set_add_state(states, ATK_STATE_SELECTABLE);
    atk_state_set_add_state(states, ATK_STATE_SELECTED);
  }
  return states;
}

GType zezozorButtonAccessibleType() {
  static const GType type = [] {
    const GTypeInfo info{sizeof(ZezozorButtonAccessibleClass),
                         nullptr,
                         nullptr,
                         [](gpointer klass, gpointer) {
                           // stateSet() calls the parent's version through this pointer, so it is
                           // stored before the override is installed.
                           parentObjectClass = ATK_OBJECT_CLASS(g_type_class_peek_parent(klass));
                           ATK_OBJECT_CLASS(klass)->ref_state_set = stateSet;
                         },
                         nullptr,
                         nullptr,
                         sizeof(ZezozorButtonAccessible),
                         0,
                         nullptr,
                         nullptr};
    // A GType name can be registered only once per process; the static local above makes sure that
    // this runs a single time.
    const GType made = g_type_register_static(GTK_TYPE_BUTTON_ACCESSIBLE, "DiroZezozorButtonAccessible", &info,
                                              GTypeFlags(0));
    const GInterfaceInfo actions{reinterpret_cast<GInterfaceInitFunc>(initActions), nullptr, nullptr};
    // The parent type already implements ATK_TYPE_ACTION. Adding it again gives this type its own
    // table, so ordinary GTK buttons keep theirs.
    g_type_add_interface_static(made, ATK_TYPE_ACTION, &actions);
    return made;
  }();
  return type;
}

}  // namespace

// ---- Round buttons ---------------------------------------------------------------------------

ZezozorRoundButton::ZezozorRoundButton() : Glib::ObjectBase("DiroZezozorRoundButton") {
  // The class of its own carries the accessible above; set before any accessible is made.
  gtk_widget_class_set_accessible_type(GTK_WIDGET_GET_CLASS(gobj()), zezozorButtonAccessibleType());
  set_relief(Gtk::RELIEF_NONE);
  // Without focus of its own, a pressed button leaves the keyboard focus where it was.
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

void ZezozorRoundButton::setSelected(bool selected) {
  if (selected == selected_) return;
  // Stored before the notice goes out, because a tool that answers it by asking for the states
  // reaches stateSet(), which reads this value.
  selected_ = selected;
  if (AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(gobj()))) {
    atk_object_notify_state_change(accessible, ATK_STATE_SELECTED, selected);
  }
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

namespace {

// The WCAG contrast ratio, the same whichever colour comes first. It runs from 1 for equal
// luminance to 21 for black on white: 1.05 / 0.05.
double contrast(ui::Argb a, ui::Argb b) {
  const double la = ui::relativeLuminance(a);
  const double lb = ui::relativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The face's colour where the labels sit: the base lit a little by the highlight.
ui::Argb labelFace(const ZezozorRoundLook& look) {
  // Must match the dimmed base in on_draw(), or the contrast would be measured against a face that
  // is not the one painted. The 0.12 of white below lies between the highlight's 0.25 and the
  // plain base at the edge.
  const ui::Argb base = look.dimmed ? ui::mix(look.fill, C::kBackground, 0.55) : look.fill;
  return ui::withOpacity(ui::mix(base, ui::kWhite, 0.12), 1);
}

}  // namespace

// 4.5 is the WCAG AA minimum for text of normal size.
bool ZezozorRoundButton::reads(ui::Argb ink) const { return contrast(ink, labelFace(look_)) >= 4.5; }

ui::Argb ZezozorRoundButton::labelInk() const {
  const ui::Argb face = labelFace(look_);
  // Takes whichever of the two inks stands out more on the present face; a tie goes to kText.
  return contrast(C::kText, face) >= contrast(C::kButtonText, face) ? C::kText : C::kButtonText;
}

bool ZezozorRoundButton::clickIsFromPointer() {
  // GTK returns a copy that the caller must free, so the type is read first. There is no current
  // event when a click is started from an idle call, and that counts as not from the pointer.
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
  // The 2 pixels left at the edge are filled by the glow, which reaches r + 2. A 100 by 100 button
  // has r = 48, a glow out to 50 and a body of about 41.
  const double r = std::min(w, h) / 2 - 2;
  if (r <= 0) return true;
  cr->save();
  cr->translate(w / 2, h / 2);
  // A glow colour of 0 means no glow, and a dimmed button has none either way.
  if (look_.glow && !look_.dimmed) {
    auto glow = Cairo::RadialGradient::create(0, 0, r * 0.6, 0, 0, r + 2);
    addColorStop(glow, 0, look_.glow);
    addColorStop(glow, 1, ui::withOpacity(look_.glow, 0));
    cr->set_source(glow);
    cr->arc(0, 0, r + 2, 0, kZezozorTau);
    cr->fill();
  }
  const double body = r * 0.86;
  // The inner circle sits up and to the left of the centre, so the light seems to fall from there.
  auto fill = Cairo::RadialGradient::create(-body * 0.3, -body * 0.35, 0, 0, 0, body);
  const ui::Argb base = look_.dimmed ? ui::mix(look_.fill, C::kBackground, 0.55) : look_.fill;
  const ui::Argb light = ui::mix(base, ui::kWhite, 0.25);
  addColorStop(fill, 0, ui::withOpacity(light, 1));
  addColorStop(fill, 1, ui::withOpacity(base, 1));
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
  // The child is drawn from the widget's own origin, so the glyph's shift and scale must be undone
  // first.
  cr->restore();
  // The labels below the glyph are the button's child.
  if (child) propagate_draw(*child, cr);
  return true;
}

// ---- Meter bars ------------------------------------------------------------------------------

ZezozorMeterBar::ZezozorMeterBar(int height) { set_size_request(40, height); }

void ZezozorMeterBar::set(double fraction, ui::Argb colour) {
  // Non-finite values are replaced before the clamp, because std::clamp would let a NaN through.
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
    // A fill narrower than the bar's height could not keep its round ends, so any value above 0
    // shows at least h: with w = 200 and h = 8, a fraction of 0.01 draws 8 pixels rather than 2.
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
  // Pango counts sizes in 1/1024 of a point: size 12 at text scale 1.5 is 18 points, or 18432.
  font.set_size(static_cast<int>(std::lround(style.size * textScale * PANGO_SCALE)));
  // A label keeps its attribute list: set it again only when what it says changed.
  const std::string signature =
      font.to_string() + "|" + std::to_string(style.colour) + "|" + std::to_string(style.letterSpacing);
  // The last style applied is kept on the label itself under this key, so each label remembers its
  // own.
  static const Glib::Quark key("diro-zezozor-text-style");
  auto* shown = static_cast<std::string*>(label.get_data(key));
  if (shown && *shown == signature) return;

  Pango::AttrList attributes;
  auto description = Pango::Attribute::create_attr_font_desc(font);
  attributes.insert(description);
  // Pango colours have 16 bits per channel. Multiplying by 257 maps 0 to 0 and 255 to exactly
  // 65535.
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
  // The label owns the stored string: the callback deletes it when a newer signature replaces it
  // or the label is destroyed.
  label.set_data(key, new std::string(signature), [](void* data) { delete static_cast<std::string*>(data); });
}

void setZezozorAccessible(Gtk::Widget& widget, const std::string& name, const std::string& description) {
  Glib::RefPtr<Atk::Object> accessible = widget.get_accessible();
  if (!accessible) return;
  // Name and description are set only when they differ, so repeated refreshes do not announce the
  // same words again to assistive tools.
  if (accessible->get_name() != name) accessible->set_name(name);
  if (accessible->get_description() != description) accessible->set_description(description);
}

}  // namespace diro::games
