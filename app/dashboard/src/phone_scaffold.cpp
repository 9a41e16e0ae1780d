#include <diro/dashboard/phone_scaffold.h>

#include <diro/dashboard/dash_painters.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/page_services/appearance.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/keys.h>
#include <diro/ui/media_query.h>
#include <diro/ui/theme_host.h>
#include <diro/ui/tinted_icon.h>

#include <glibmm/main.h>
#include <glibmm/markup.h>

#include <vector>

namespace diro::dashboard {
namespace {

// The native programs' own colours, used outside the dashboard and the refined presentation.
constexpr ui::Argb kNativeBackground = 0xFF070B18;
constexpr ui::Argb kNativeHeader = 0xFF10254B;
constexpr ui::Argb kNativeBorder = 0x33FFFFFF;
constexpr ui::Argb kAwakeButton = 0xFF70E1C6, kAwakeOnButton = 0xFF0B1412, kAwakeBorder = 0x3370E1C6;
constexpr ui::Argb kDreamButton = 0xFFF4C95D, kDreamOnButton = 0xFF070B18, kDreamBorder = 0x33F4C95D;

// Every scaffold alive, so that the one a route asks can answer for the others on that route.
std::vector<DiroPhoneScaffold*>& liveScaffolds() {
  static std::vector<DiroPhoneScaffold*> scaffolds;
  return scaffolds;
}

}  // namespace

DiroPhoneScaffoldLook diroPhoneScaffoldLook(const Gtk::Widget& context, std::optional<ui::Argb> backgroundColor,
                                            std::optional<ui::Argb> headerColor) {
  if (const DiroDashPresentation* presentation = DiroDashPresentation::maybeOf(context)) {
    const DiroDashPalette& p = presentation->palette();
    return {p.background, p.surface, p.border, p.primary, p.onPrimary, 900};
  }
  const bool refined = page_services::DiroAppearanceScope::usesRefinedPresentation(context);
  const bool awake = page_services::DiroAppearanceScope::isAwake(context);
  const ui::ThemeData& theme = ui::Theme::of(context);
  DiroPhoneScaffoldLook look{};
  look.background = backgroundColor ? *backgroundColor
                    : refined && theme.scaffoldBackground ? theme.scaffoldBackground
                                                          : kNativeBackground;
  if (headerColor) look.header = *headerColor;
  else if (refined && theme.appBar.background) look.header = theme.appBar.background;
  else if (refined && theme.colorScheme.surface) look.header = theme.colorScheme.surface;
  else look.header = kNativeHeader;
  look.border = !refined ? kNativeBorder : awake ? kAwakeBorder : kDreamBorder;
  look.button = awake ? kAwakeButton : kDreamButton;
  look.onButton = awake ? kAwakeOnButton : kDreamOnButton;
  look.labelWeight = refined ? 700 : 900;
  return look;
}

// The filled home button, painted in the look's button colour.
class DiroPhoneScaffold::HomeButton : public Gtk::Button {
 public:
  explicit HomeButton(DiroPhoneScaffold& owner) : owner_(owner) { set_app_paintable(true); }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    roundedRectangle(cr, 0, 0, get_allocated_width(), get_allocated_height(), ui::CornerRadii::all(20));
    setSource(cr, owner_.look().button);
    cr->fill();
    if (Gtk::Widget* child = get_child()) propagate_draw(*child, cr);
    return true;
  }

 private:
  DiroPhoneScaffold& owner_;
};

DiroPhoneScaffold::DiroPhoneScaffold(Options options, std::unique_ptr<Gtk::Widget> child)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), options_(std::move(options)), child_(std::move(child)),
      header_(std::make_unique<DiroFilledStrip>([this] {
        const DiroPhoneScaffoldLook current = look();
        return DiroStripColors{current.header, current.border};
      })), home_(*Gtk::make_managed<HomeButton>(*this)) {
  liveScaffolds().push_back(this);
  set_app_paintable(true);
  ui::setKey(*this, "diro-phone-scaffold");
  ui::setKey(home_, "diro-phone-home");
  home_.set_size_request(-1, 60);
  home_.set_hexpand(true);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->set_halign(Gtk::ALIGN_CENTER);
  // In the button's foreground, as its label: the theme's colour for a button's icon is meant
  // for the theme's own buttons, not for this fill.
  icon_ = Gtk::make_managed<ui::TintedIcon>("go-home-symbolic", 26, look().onButton);
  label_.set_ellipsize(Pango::ELLIPSIZE_END);
  label_.set_lines(1);
  row->pack_start(*icon_, Gtk::PACK_SHRINK);
  row->pack_start(label_, Gtk::PACK_SHRINK);
  home_.add(*row);
  if (auto accessible = home_.get_accessible()) accessible->set_name(options_.homeSemanticLabel);
  home_.signal_clicked().connect(sound::DiroOsSoundControls::press(*this, options_.onHome));

  auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  inner->set_margin_start(12);
  inner->set_margin_top(8);
  inner->set_margin_end(12);
  inner->set_margin_bottom(10);
  inner->pack_start(home_, Gtk::PACK_EXPAND_WIDGET);
  header_->add(*inner);
  if (options_.showHeader) pack_start(*header_, Gtk::PACK_SHRINK);
  if (child_) {
    child_->set_hexpand(true);
    child_->set_vexpand(true);
    pack_start(*child_, Gtk::PACK_EXPAND_WIDGET);
  }
  restyle();
}

DiroPhoneScaffold::~DiroPhoneScaffold() {
  std::erase(liveScaffolds(), this);
  pendingGuard_.disconnect();
  guard_.cancel();
}

DiroPhoneScaffoldLook DiroPhoneScaffold::look() const {
  return diroPhoneScaffoldLook(*this, options_.backgroundColor, options_.headerColor);
}

void DiroPhoneScaffold::restyle() {
  const DiroPhoneScaffoldLook current = look();
  icon_->setColour(current.onButton);
  // The label's colour and weight follow the look, as Pango attributes of its text.
  char colour[8];
  std::snprintf(colour, sizeof colour, "#%06X", unsigned(current.onButton & 0xFFFFFF));
  label_.set_markup("<span font_size='16pt' weight='" + std::to_string(current.labelWeight) +
                    "' letter_spacing='" + std::to_string(int(0.025 * 16 * 1024)) + "' foreground='" + colour +
                    "'>" + Glib::Markup::escape_text(options_.homeLabel) + "</span>");
  const ui::SafeAreaInsets safe = ui::MediaQuery::of(*this).padding;
  set_margin_start(int(safe.left));
  set_margin_end(int(safe.right));
  set_margin_top(int(safe.top));
  set_margin_bottom(int(safe.bottom));
  queue_draw();
}

void DiroPhoneScaffold::on_hierarchy_changed(Gtk::Widget* previous) {
  Gtk::Box::on_hierarchy_changed(previous);
  restyle();
  // The route's scope is attached after its page is placed: look for it right after.
  pendingGuard_.disconnect();
  pendingGuard_ = Glib::signal_idle().connect([this] {
    guardRoute();
    return false;
  }, Glib::PRIORITY_HIGH_IDLE);
}

void DiroPhoneScaffold::on_map() {
  Gtk::Box::on_map();
  // A route attaches its scope once its page is placed: look again whenever shown.
  guardRoute();
}

void DiroPhoneScaffold::guardRoute() {
  // One guard of its own on the route it is on now; another scaffold's guard is left alone.
  ui::Route* route = ui::Route::maybeOf(*this);
  if (route && route_.lock().get() == route && guard_.active()) return;
  guard_.cancel();
  route_.reset();
  if (!route) return;
  route_ = route->weak_from_this();
  guard_ = route->addWillPop([this] { return onPopAttempt(); });
}

bool DiroPhoneScaffold::onPopAttempt() {
  // A retained tab that is not shown is not mapped: its scaffold keeps quiet.
  if (get_mapped()) {
    if (options_.onBack) options_.onBack();
    return false;
  }
  // A route asks its guards only up to the first refusal, and every scaffold refuses: when the
  // first one asked is hidden (a program keeps its workspaces in a stack on one route, each
  // with its scaffold), the scaffold shown on that route answers instead.
  const std::shared_ptr<ui::Route> route = route_.lock();
  if (!route) return false;
  const std::vector<DiroPhoneScaffold*> scaffolds = liveScaffolds();
  for (DiroPhoneScaffold* scaffold : scaffolds) {
    if (scaffold == this || scaffold->route_.lock() != route || !scaffold->get_mapped()) continue;
    if (scaffold->options_.onBack) scaffold->options_.onBack();
    break;
  }
  return false;
}

bool DiroPhoneScaffold::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  setSource(cr, look().background);
  cr->paint();
  return Gtk::Box::on_draw(cr);
}

}  // namespace diro::dashboard
