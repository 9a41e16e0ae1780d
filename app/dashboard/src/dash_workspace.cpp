#include <diro/dashboard/dash_workspace.h>

#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/page_services/text_size.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/color.h>
#include <diro/ui/keys.h>
#include <diro/ui/own_look.h>
#include <diro/ui/tinted_icon.h>
#include <diro/ui/widget_tree.h>

#include <gtkmm/modelbutton.h>

#include <algorithm>
#include <cmath>

namespace diro::dashboard {
namespace {

constexpr const char* kDisplayFont = "font-family: \"Libre Caslon Display\", serif;";

const DiroDashPalette& paletteOf(const DiroDashPresentation* presentation) {
  return presentation ? presentation->palette() : diroDashPaletteOf(DiroDashVisualStyle::royalLinen, false);
}

std::string colour(ui::Argb argb) { return "color: " + ui::cssColor(argb) + ";"; }

ui::Argb withAlpha(ui::Argb argb, double alpha) {
  return (static_cast<ui::Argb>(std::lround(alpha * 255)) << 24) | (argb & 0x00FFFFFF);
}

// A 48-px item of a popover menu.
Gtk::ModelButton& menuItem(Gtk::Box& menu, const std::string& text, const std::string& key, std::function<void()> chosen) {
  auto* item = Gtk::make_managed<Gtk::ModelButton>();
  item->property_text() = text;
  item->set_size_request(180, 48);
  ui::setKey(*item, key);
  item->signal_clicked().connect([item, chosen = std::move(chosen)] {
    // The menu goes at once, before what was chosen opens: left to fade out on its own, it could
    // stay over the page the choice opened (its button's home is hidden under that page).
    if (Gtk::Widget* popover = item->get_ancestor(GTK_TYPE_POPOVER)) popover->hide();
    chosen();
  });
  menu.pack_start(*item, Gtk::PACK_SHRINK);
  return *item;
}

}  // namespace

void DiroDashWorkspace::HeaderRow::setHeight(int height) {
  if (height == height_) return;
  height_ = height;
  queue_resize();
}

void DiroDashWorkspace::HeaderRow::get_preferred_height_vfunc(int& minimum, int& natural) const {
  minimum = natural = height_;
}

void DiroDashWorkspace::HeaderRow::get_preferred_height_for_width_vfunc(int, int& minimum, int& natural) const {
  minimum = natural = height_;
}

// The row's three parts: the Temple button at its own width in the middle, and the wordmark and
// the controls sharing what is left equally, whatever their texts ask for (the wordmark is
// scaled down to fit its half). A box would give each side its natural width first and push
// the button off the middle, onto the wordmark on a phone.
void DiroDashWorkspace::HeaderRow::on_size_allocate(Gtk::Allocation& allocation) {
  // The box lays out its own parts (its CSS node among them) and the children its way first;
  // the children are then placed again.
  Gtk::Box::on_size_allocate(allocation);
  std::vector<Gtk::Widget*> parts = get_children();
  if (parts.size() != 3) return;
  int minimum = 0;
  int natural = 0;
  parts[1]->get_preferred_width(minimum, natural);
  const int width = allocation.get_width();
  const int middle = std::min(width, natural);
  const int side = (width - middle) / 2;
  const int x = allocation.get_x();
  const int y = allocation.get_y();
  const int height = allocation.get_height();
  Gtk::Allocation start(x, y, side, height);
  Gtk::Allocation centre(x + side, y, middle, height);
  Gtk::Allocation end(x + side + middle, y, width - side - middle, height);
  parts[0]->size_allocate(start);
  parts[1]->size_allocate(centre);
  parts[2]->size_allocate(end);
}

DiroDashWorkspaceLayout DiroDashWorkspaceLayout::forSize(int width, int height, double textScale) {
  DiroDashWorkspaceLayout layout;
  layout.wide = width >= 900;
  layout.isShort = height < 480;
  layout.margin = width >= 600 && !layout.isShort ? 16 : 8;
  // A larger text size narrows the header earlier.
  layout.narrowHeader = width < 900 * (14 * textScale) / 14;
  layout.headerHeight = (layout.isShort ? 48 : layout.narrowHeader ? 56 : 64) +
                        static_cast<int>(std::lround(std::max(0.0, 12 * textScale - 12)));
  layout.scriptureWidth = layout.wide ? (width - 2 * layout.margin - 16) / 2 : 420;
  return layout;
}

DiroDashWorkspace::DiroDashWorkspace(DiroDashWorkspaceParts parts)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), parts_(std::move(parts)) {
  ui::setKey(*this, "dash-workspace");
  ui::setKey(wordmark_, "dash-wordmark");
  wordmark_.setText("KAELO DASH");
  ui::setKey(temple_, "dash-temple");
  temple_.set_tooltip_text("Rorade Zizer");
  temple_.set_size_request(80, 48);
  temple_.set_valign(Gtk::ALIGN_CENTER);
  temple_.signal_clicked().connect([this] {
    if (parts_.onOpenTempleSuite) parts_.onOpenTempleSuite();
  });
  headerStart_.pack_start(wordmark_, Gtk::PACK_EXPAND_WIDGET);
  headerEnd_.set_halign(Gtk::ALIGN_END);
  headerRow_.pack_start(headerStart_, Gtk::PACK_EXPAND_WIDGET);
  headerRow_.pack_start(temple_, Gtk::PACK_SHRINK);
  headerRow_.pack_start(headerEnd_, Gtk::PACK_EXPAND_WIDGET);
  headerRow_.set_homogeneous(false);
  ui::setKey(title_, "dash-chats-title");
  title_.set_xalign(0);
  title_.set_margin_start(20);
  title_.set_margin_top(14);
  title_.set_margin_bottom(10);
  divider_.set_size_request(-1, 1);
  chats_.pack_start(title_, Gtk::PACK_SHRINK);
  chats_.pack_start(divider_, Gtk::PACK_SHRINK);
  chats_.pack_start(parts_.personaPanes, Gtk::PACK_EXPAND_WIDGET);
  chats_.pack_start(parts_.personaTabs, Gtk::PACK_SHRINK);
  // The panels are made once the workspace is under its presentation (before its first frame
  // is laid out): made before, in the default palette, they would be made again at once.
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) { follow(); });
  show_all();
}

DiroDashWorkspace::~DiroDashWorkspace() {
  // The parts are the home's: hand them back untouched.
  for (Gtk::Widget* part : {&parts_.personaPanes, &parts_.personaTabs, &parts_.scriptureCard, &parts_.favoritesBar}) {
    if (Gtk::Container* parent = part->get_parent()) parent->remove(*part);
  }
}

void DiroDashWorkspace::follow() {
  DiroDashPresentation* presentation = DiroDashPresentation::maybeOf(*this);
  presentation_ = presentation ? presentation->listen([this] { applySoon_.ask(); }) : platform::Subscription();
  page_services::DiroTextSizeController* textSize = page_services::DiroTextSizeScope::maybeOf(*this);
  textSize_ = textSize ? textSize->listen([this] { applySoon_.ask(); }) : platform::Subscription();
  applySoon_.ask();
}

double DiroDashWorkspace::textScale() const {
  const page_services::DiroTextSizeController* textSize = page_services::DiroTextSizeScope::maybeOf(*this);
  return textSize ? textSize->value() : 1.0;
}

void DiroDashWorkspace::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  if (DiroDashWorkspaceLayout::forSize(allocation.get_width(), allocation.get_height(), textScale()) != layout_) {
    applySoon_.ask();
  }
}

void DiroDashWorkspace::apply() {
  applySoon_.cancel();
  const DiroDashPresentation* presentation = DiroDashPresentation::maybeOf(*this);
  const DiroDashPalette& palette = paletteOf(presentation);
  // New panels join the workspace once they are made, dressed and filled: a piece added to a
  // workspace on screen is realised and mapped as it joins, and every look or child given to it
  // there has it styled again.
  bool joinPanels = false;
  const int width = get_allocated_width() > 1 ? get_allocated_width() : 360;
  const int height = get_allocated_height() > 1 ? get_allocated_height() : 720;
  layout_ = DiroDashWorkspaceLayout::forSize(width, height, textScale());

  if (!panelPalette_ || *panelPalette_ != palette) {
    // The panels are made in the palette's colours; the parts move into the new ones.
    for (Gtk::Widget* part : {&parts_.scriptureCard, &parts_.favoritesBar}) {
      if (Gtk::Container* parent = part->get_parent()) parent->remove(*part);
    }
    for (Gtk::Widget* child : get_children()) remove(*child);
    if (chatsPanel_) chatsPanel_->remove();
    if (header_) header_->remove();
    row_.foreach([this](Gtk::Widget& child) { row_.remove(child); });
    header_ = std::make_unique<DiroDashSurface>(DiroDashSurface::Options{.borderRadius = ui::CornerRadii::all(0), .frost = true});
    scripturePanel_ = std::make_unique<DiroDashSurface>(
        DiroDashSurface::Options{.color = palette.scriptureSurface, .frost = true});
    chatsPanel_ = std::make_unique<DiroDashSurface>(DiroDashSurface::Options{.frost = true});
    ui::setKey(*scripturePanel_, "dash-scripture-panel");
    // Its width is the layout's: a part inside that asks to expand must not widen it.
    scripturePanel_->set_hexpand(false);
    // Shown or hidden by the layout alone, never by a show_all() above.
    scripturePanel_->set_no_show_all(true);
    ui::setKey(*chatsPanel_, "dash-chats-panel");
    header_->add(headerRow_);
    scripturePanel_->add(parts_.scriptureCard);
    chatsPanel_->add(chats_);
    row_.pack_start(*scripturePanel_, Gtk::PACK_SHRINK);
    row_.pack_start(*chatsPanel_, Gtk::PACK_EXPAND_WIDGET);
    panelPalette_ = palette;
    header_->show_all();
    row_.show_all();
    joinPanels = true;
  }

  // The row of panels.
  const int a = layout_.margin;
  row_.set_margin_start(a);
  row_.set_margin_end(a);
  row_.set_margin_top(layout_.isShort ? 0 : a);
  row_.set_margin_bottom(layout_.isShort ? 0 : a);
  row_.set_spacing(layout_.wide ? 16 : 0);
  scripturePanel_->set_size_request(layout_.scriptureWidth, -1);
  // Not wide: the panel is kept with its card (book, chapter, place) but not shown.
  scripturePanel_->set_visible(layout_.wide);
  parts_.scriptureCard.show();
  ui::setOwnLook(parts_.scriptureCard, colour(palette.ink) + kDisplayFont);
  title_.set_visible(!layout_.isShort);
  divider_.set_visible(!layout_.isShort);
  ui::setOwnLook(title_, colour(palette.ink) + kDisplayFont + " font-size: 27px;");
  ui::setOwnLook(divider_, "background-color: " + ui::cssColor(palette.border) + ";");

  // The header.
  headerRow_.setHeight(layout_.headerHeight);
  headerRow_.set_margin_start(layout_.narrowHeader ? 12 : 20);
  headerRow_.set_margin_end(layout_.narrowHeader ? 12 : 20);
  wordmark_.setColor(palette.ink);
  ui::setOwnLook(wordmark_, std::string(kDisplayFont) + (layout_.narrowHeader ? " font-size: 25px;" : " font-size: 32px;"));
  buildHeader();
  if (joinPanels) {
    pack_start(*header_, Gtk::PACK_SHRINK);
    pack_start(row_, Gtk::PACK_EXPAND_WIDGET);
    pack_start(parts_.favoritesBar, Gtk::PACK_SHRINK);
  }
}

void DiroDashWorkspace::buildHeader() {
  const DiroDashPalette& palette = paletteOf(DiroDashPresentation::maybeOf(*this));
  if (Gtk::Widget* old = temple_.get_child()) ui::removeAndDestroy(temple_, *old);
  auto* temple = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  temple->set_valign(Gtk::ALIGN_CENTER);
  temple->pack_start(*Gtk::make_managed<ui::TintedIcon>("go-home-symbolic", 22, palette.action), Gtk::PACK_SHRINK);
  auto* label = Gtk::make_managed<Gtk::Label>("Temple");
  ui::setOwnLook(*label, colour(palette.action) + " font-size: 12px;");
  temple->pack_start(*label, Gtk::PACK_SHRINK);
  temple->show_all();
  temple_.add(*temple);
  ui::setOwnLook(temple_, "background-image: none; background-color: " + ui::cssColor(withAlpha(palette.softAccent, 0.7)) +
                              "; border-radius: 18px; border: 1px solid " + ui::cssColor(withAlpha(palette.accent, 0.26)) +
                              "; box-shadow: none; padding: 2px 10px; min-height: 44px;");
  temple_.setGlow({withAlpha(palette.accent, 0.18), 14, 1, 18});
  ui::removeAndDestroyChildren(headerEnd_);
  buildControls(headerEnd_);
  headerEnd_.show_all();
}

void DiroDashWorkspace::buildControls(Gtk::Box& end) {
  DiroDashPresentation* presentation = DiroDashPresentation::maybeOf(*this);
  const DiroDashPalette& palette = paletteOf(presentation);
  const bool night = presentation && presentation->night();
  const bool canSwitchNight = presentation && presentation->onNightChanged();
  auto switchNight = [presentation, night] { presentation->onNightChanged()(!night); };
  auto chooseStyle = [presentation](DiroDashVisualStyle style) {
    if (presentation && presentation->onVisualStyleChanged()) presentation->onVisualStyleChanged()(style);
  };
  auto tinted = [&](Gtk::Button& button, const char* icon) {
    // The button's own image goes first, so that GTK forgets it before its frame is destroyed.
    gtk_button_set_image(button.gobj(), nullptr);
    if (Gtk::Widget* old = button.get_child()) ui::removeAndDestroy(button, *old);
    auto* image = Gtk::make_managed<ui::TintedIcon>(icon, 22, palette.ink);
    image->show();
    button.add(*image);
  };

  if (!layout_.narrowHeader) {
    Gtk::Button& nightSwitch = diroIconButton(night ? "weather-clear-symbolic" : "weather-clear-night-symbolic",
                                              night ? "Switch to day" : "Switch to night", "dash-night");
    tinted(nightSwitch, night ? "weather-clear-symbolic" : "weather-clear-night-symbolic");
    nightSwitch.set_sensitive(canSwitchNight);
    if (canSwitchNight) nightSwitch.signal_clicked().connect(switchNight);
    end.pack_start(nightSwitch, Gtk::PACK_SHRINK);

    auto* style = Gtk::make_managed<Gtk::MenuButton>();
    ui::setKey(*style, "dash-style");
    style->set_tooltip_text("Switch dashboard style");
    style->set_relief(Gtk::RELIEF_NONE);
    style->set_size_request(48, 48);
    auto* styleIcon = Gtk::make_managed<ui::TintedIcon>("applications-graphics-symbolic", 22, palette.ink);
    if (Gtk::Widget* old = style->get_child()) ui::removeAndDestroy(*style, *old);
    style->add(*styleIcon);
    auto* styles = Gtk::make_managed<Gtk::Popover>(*style);
    auto* styleItems = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    for (DiroDashVisualStyle value : {DiroDashVisualStyle::royalLinen, DiroDashVisualStyle::cloudWhite}) {
      Gtk::ModelButton& item = menuItem(*styleItems, diroDashVisualStyleLabel(value),
                                        value == DiroDashVisualStyle::royalLinen ? "dash-style-linen" : "dash-style-glass",
                                        [chooseStyle, value] { chooseStyle(value); });
      item.property_role() = Gtk::BUTTON_ROLE_RADIO;
      item.property_active() = presentation && presentation->visualStyle() == value;
    }
    styleItems->show_all();
    styles->add(*styleItems);
    style->set_popover(*styles);
    style->set_sensitive(presentation != nullptr);  // after the popover, which enables the button
    end.pack_start(*style, Gtk::PACK_SHRINK);

    Gtk::Button& account = diroIconButton("avatar-default-symbolic", "Software sign in", "dash-account");
    tinted(account, "avatar-default-symbolic");
    account.signal_clicked().connect([this] {
      if (parts_.onOpenAccount) parts_.onOpenAccount();
    });
    end.pack_start(account, Gtk::PACK_SHRINK);
    return;
  }

  auto* options = Gtk::make_managed<Gtk::MenuButton>();
  ui::setKey(*options, "dash-options");
  options->set_tooltip_text("Dashboard options");
  options->set_relief(Gtk::RELIEF_NONE);
  options->set_size_request(48, 48);
  if (Gtk::Widget* old = options->get_child()) ui::removeAndDestroy(*options, *old);
  options->add(*Gtk::make_managed<ui::TintedIcon>("view-more-symbolic", 22, palette.ink));
  auto* menu = Gtk::make_managed<Gtk::Popover>(*options);
  auto* items = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  menuItem(*items, "Software sign in", "dash-option-account", [this] {
    if (parts_.onOpenAccount) parts_.onOpenAccount();
  });
  if (canSwitchNight) menuItem(*items, night ? "Switch to day" : "Switch to night", "dash-option-night", switchNight);
  if (presentation) {
    menuItem(*items, "Blue Linen", "dash-option-linen", [chooseStyle] { chooseStyle(DiroDashVisualStyle::royalLinen); });
    menuItem(*items, "Royal Glass", "dash-option-glass", [chooseStyle] { chooseStyle(DiroDashVisualStyle::cloudWhite); });
  }
  items->show_all();
  menu->add(*items);
  options->set_popover(*menu);
  end.pack_start(*options, Gtk::PACK_SHRINK);
}

}  // namespace diro::dashboard
