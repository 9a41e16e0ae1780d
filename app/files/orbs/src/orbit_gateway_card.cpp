/*
 * Builds a wide button that leads somewhere: a round badge with an icon, a title over a subtitle,
 * and a chevron at the end. The widgets are put together once in the constructor, while the
 * colours wait until the card is anchored in a window. Then the look comes from the surrounding
 * dash presentation if there is one, or else from the card's own colour.
 */
#include <diro/files/orbs/orbit_gateway_card.h>

#include <diro/dashboard/dash_presentation.h>
#include <diro/page_services/appearance.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/keys.h>
#include <diro/ui/own_look.h>
#include <diro/ui/theme_css.h>

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

namespace diro::files::orbs {

DiroOrbitGatewayCard::DiroOrbitGatewayCard(DiroOrbitGatewayCardOptions options) : options_(std::move(options)) {
  set_relief(Gtk::RELIEF_NONE);
  get_style_context()->add_class("diro-card");
  if (!options_.key.empty()) ui::setKey(*this, options_.key);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 18);
  row->set_border_width(20);
  // The 82 unit square becomes a circle through the 41 unit corner radius set in applyLook();
  // change both together.
  badge_ = Gtk::make_managed<Gtk::Box>();
  badge_->set_size_request(82, 82);
  badge_->set_valign(Gtk::ALIGN_CENTER);
  auto* glyph = Gtk::make_managed<Gtk::Image>();
  glyph->set_from_icon_name(options_.icon, Gtk::ICON_SIZE_DIALOG);
  glyph->set_pixel_size(38);
  glyph_ = glyph;
  badge_->pack_start(*glyph, Gtk::PACK_EXPAND_WIDGET);
  row->pack_start(*badge_, Gtk::PACK_SHRINK);
  auto* words = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  words->set_valign(Gtk::ALIGN_CENTER);
  auto* title = Gtk::make_managed<Gtk::Label>(options_.title);
  title->get_style_context()->add_class("diro-title-large");
  title->set_xalign(0);
  title->set_line_wrap(true);
  // Announces the title as a heading to assistive tools, which would otherwise see a plain label.
  title->get_accessible()->set_role(Atk::ROLE_HEADING);
  words->pack_start(*title, Gtk::PACK_SHRINK);
  auto* subtitle = Gtk::make_managed<Gtk::Label>(options_.subtitle);
  subtitle->get_style_context()->add_class("diro-body-medium");
  subtitle->set_xalign(0);
  subtitle->set_line_wrap(true);
  words->pack_start(*subtitle, Gtk::PACK_SHRINK);
  row->pack_start(*words, Gtk::PACK_EXPAND_WIDGET);
  auto* chevron = Gtk::make_managed<Gtk::Image>();
  chevron->set_from_icon_name("go-next-symbolic", Gtk::ICON_SIZE_BUTTON);
  row->pack_start(*chevron, Gtk::PACK_SHRINK);
  add(*row);
  signal_clicked().connect([this] {
    // A card without a callback can still be pressed and then does nothing.
    if (options_.onTap) options_.onTap();
  });
  show_all_children();
  // The presentation and the appearance scope are looked up from the card's place among the
  // widgets, so the look cannot be settled in the constructor.
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) { applyLook(); });
}

DiroOrbitGatewayCard::~DiroOrbitGatewayCard() = default;

void DiroOrbitGatewayCard::applyLook() {
  // Keeps the colour and replaces its alpha with 0x33, a fifth: 0xFFD8B560 becomes 0x33D8B560.
  // Border and icon use the colour as given.
  std::uint32_t fill = (options_.colour & 0x00FFFFFF) | 0x33000000;
  std::uint32_t border = options_.colour;
  std::uint32_t ink = options_.colour;
  // A presentation replaces the three colours together, so the card's own colour never mixes with
  // the palette.
  if (auto* presentation = dashboard::DiroDashPresentation::maybeOf(*this)) {
    fill = presentation->palette().softAccent;
    border = presentation->palette().border;
    ink = presentation->palette().accent;
  }
  ui::setOwnLook(*badge_, "background-color: " + ui::cssColor(fill) + "; border: 2px solid " + ui::cssColor(border) +
                              "; border-radius: 41px;");
  ui::setOwnLook(*glyph_, "color: " + ui::cssColor(ink) + ";");
  // Read when the look is applied: 10 inside an awake appearance scope, otherwise 18.
  const int corner = page_services::DiroAppearanceScope::isAwake(*this) ? 10 : 18;
  ui::setOwnLook(*this, "border-radius: " + std::to_string(corner) + "px;");
}

}  // namespace diro::files::orbs
