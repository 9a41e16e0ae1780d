/*
 * Builds a fixed page, a band with a symbol and two titles above a scrolling card, inside a phone
 * scaffold, and colours it in a second step. The constructor gives the parts a key, and paint()
 * finds them again by the same keys, so a key must change in both places at once. Colours depend
 * on the appearance above the page, so painting waits until the page is anchored in a window. The
 * scaffold's two actions walk the enclosing navigator, either one page back or down to its first
 * route.
 */
#include <diro/church/pages/lion_chamber.h>

#include <diro/dashboard/phone_scaffold.h>
#include <diro/page_services/appearance.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/color.h>
#include <diro/ui/keys.h>
#include <diro/ui/navigator.h>
#include <diro/ui/own_look.h>

#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>

namespace diro::church {
namespace {

// coloursFor fills these by position, so reordering the fields without reordering both of its
// lists would swap colours silently.
struct ChamberColours {
  ui::Argb background;
  ui::Argb band;
  ui::Argb card;
  ui::Argb accent;
  ui::Argb ink;
};

// Navy and gold, or teal in the awake appearance.
ChamberColours coloursFor(bool awake) {
  if (awake) return {0xFF050A09, 0xFF0B3A34, 0xFF102B28, 0xFF6DE0C4, 0xFFE8F6F3};
  return {0xFF070B18, 0xFF10254B, 0xFF0F1A33, 0xFFE5BE68, 0xFFF4EEDC};
}

// The label is managed: the container it is packed into owns it, so the returned reference has to
// be packed by the caller.
Gtk::Label& label(const std::string& text, const std::string& key) {
  auto* made = Gtk::make_managed<Gtk::Label>(text);
  made->set_line_wrap(true);
  made->set_justify(Gtk::JUSTIFY_CENTER);
  ui::setKey(*made, key);
  return *made;
}

}  // namespace

DiroNativeLionChamber::DiroNativeLionChamber() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  ui::setKey(*this, "diro-native-lion-chamber");
  // Held by unique_ptr because the scaffold takes the column over at the end. It must be filled
  // before that move, after which this pointer is empty.
  auto content = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  content->set_name("lion-chamber-content");

  auto* band = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  ui::setKey(*band, "lion-chamber-band");
  band->set_border_width(20);
  auto* symbol = Gtk::make_managed<Gtk::Image>();
  symbol->set_from_icon_name("view-columns-symbolic", Gtk::ICON_SIZE_DIALOG);
  ui::setKey(*symbol, "lion-chamber-symbol");
  band->pack_start(*symbol, Gtk::PACK_SHRINK);
  band->pack_start(label("LION CHAMBER", "lion-chamber-title"), Gtk::PACK_SHRINK);
  band->pack_start(label("THRONE ROOM", "lion-chamber-subtitle"), Gtk::PACK_SHRINK);
  content->pack_start(*band, Gtk::PACK_SHRINK);

  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  ui::setKey(*card, "lion-chamber-card");
  card->set_border_width(24);
  card->pack_start(label("A new chamber is awakening.", "lion-chamber-sentence"), Gtk::PACK_SHRINK);
  card->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
  card->pack_start(label("COMING SOON.", "lion-chamber-status"), Gtk::PACK_SHRINK);
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  // Without sideways scrolling the card is held to the page's width, so its labels wrap; only the
  // height may scroll.
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->add(*card);
  content->pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);

  dashboard::DiroPhoneScaffold::Options options;
  options.onBack = [this] { back(*this); };
  options.onHome = [this] { defaultHome(*this); };
  options.homeLabel = "DIRO Home";
  options.homeSemanticLabel = "Return to DIRO Home";
  auto* scaffold = Gtk::make_managed<dashboard::DiroPhoneScaffold>(options, std::move(content));
  pack_start(*scaffold, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  // At this point the page has no parent, so an appearance above it could not be found yet. The
  // callback paints once there is one to ask.
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) { paint(); });
}

DiroNativeLionChamber::~DiroNativeLionChamber() = default;

void DiroNativeLionChamber::paint() {
  const ChamberColours colours = coloursFor(page_services::DiroAppearanceScope::isAwake(*this));
  auto paintKey = [this](const char* key, const std::string& look) {
    // A key that finds no widget is passed over, so a mismatch with the constructor shows as an
    // unpainted part and not as a crash.
    if (Gtk::Widget* widget = ui::findByKey(*this, key, ui::Reach::all)) ui::setOwnLook(*widget, look);
  };
  paintKey("lion-chamber-band", "background-color: " + ui::cssColor(colours.band) + ";");
  paintKey("lion-chamber-card", "background-color: " + ui::cssColor(colours.card) +
                                    "; border-radius: 20px; border: 1px solid " +
                                    ui::cssColor(ui::withOpacity(colours.accent, 0.4)) + ";");
  paintKey("lion-chamber-symbol", "color: " + ui::cssColor(colours.accent) + ";");
  paintKey("lion-chamber-title",
           "color: " + ui::cssColor(colours.accent) + "; font-size: 22px; font-weight: 800;");
  paintKey("lion-chamber-subtitle", "color: " + ui::cssColor(colours.ink) + "; font-size: 12px;");
  paintKey("lion-chamber-sentence", "color: " + ui::cssColor(colours.ink) + "; font-size: 18px;");
  paintKey("lion-chamber-status",
           "color: " + ui::cssColor(colours.accent) + "; font-weight: 700; padding: 12px;"
           " border-radius: 12px; border: 1px solid " + ui::cssColor(colours.accent) + ";");
}

void DiroNativeLionChamber::back(const Gtk::Widget& context) {
  ui::Navigator* navigator = ui::Navigator::maybeOf(context);
  // Without a navigator, or on its last remaining page, the press does nothing.
  if (navigator && navigator->canPop()) navigator->pop();
}

void DiroNativeLionChamber::defaultHome(const Gtk::Widget& context) {
  ui::Navigator* navigator = ui::Navigator::maybeOf(context);
  if (!navigator || !navigator->canPop()) return;
  // The shared pointer keeps the first route alive while pages are removed, so the comparison by
  // address stays valid. With a history of A, B, C, the pages C and B go and A stays.
  const std::shared_ptr<ui::Route> first = navigator->history().front();
  // popUntil, so that a navigator with rules of its own (the shell's workspace) removes the
  // pages its way.
  navigator->popUntil([first](const ui::Route& route) { return &route == first.get(); });
}

}  // namespace diro::church
