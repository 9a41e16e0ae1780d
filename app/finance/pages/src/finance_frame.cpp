/*
 * Builds the frame around the finance pages: a two-coloured wordmark, a body that changes between
 * phone and tablet form, and a scaffold with back and home actions. zuVaderezuzPageFrame wraps the
 * content in a FinancialTabletBody and that in the scaffold. The body takes its form and card
 * colour from the surrounding presentation in follow(), which layout and watch callbacks reach
 * through one queued idle call. Without a presentation the wordmark uses fixed colours and the
 * body drops its own theme.
 */
#include <diro/finance/pages/finance_frame.h>

#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/dashboard/phone_scaffold.h>
#include <diro/ui/keys.h>
#include <diro/ui/navigator.h>
#include <diro/ui/theme_host.h>

#include <atkmm/object.h>
#include <glibmm/main.h>
#include <gtkmm/eventbox.h>
#include <pangomm/attrlist.h>

namespace diro::finance {

namespace {

constexpr int kTabletSideMargin = 12;
constexpr double kWordmarkSize = 19;
constexpr int kWordmarkWeight = 600;

Pango::Attribute colorRun(ui::Argb colour, int start, int end) {
  // Multiplying by 257 spreads 8 bits over Pango's 16: 0 stays 0 and 255 becomes 65535.
  auto channel = [](int value) { return static_cast<guint16>(value * 257); };
  Pango::Attribute attribute = Pango::Attribute::create_attr_foreground(
      channel(ui::redOf(colour)), channel(ui::greenOf(colour)), channel(ui::blueOf(colour)));
  attribute.set_start_index(start);
  attribute.set_end_index(end);
  return attribute;
}

}  // namespace

ZuVaderezuzWordmark::ZuVaderezuzWordmark(std::string styleClass)
    : Gtk::Label("wi-financial"), styleClass_(std::move(styleClass)), watch_(*this, [this] { restyle(); }) {
  ui::setKey(*this, "zu-vaderezuz-wordmark");
  set_xalign(0);
  if (!styleClass_.empty()) get_style_context()->add_class(styleClass_);
  if (auto accessible = get_accessible()) accessible->set_name("zu-vaderezuz");
  restyle();
}

void ZuVaderezuzWordmark::restyle() {
  const dashboard::DiroDashPresentation* presentation = dashboard::DiroDashPresentation::maybeOf(*this);
  ui::Argb first = presentation ? presentation->palette().action : kFirstColor;
  ui::Argb second = presentation ? presentation->palette().ink : kSecondColor;
  const int split = 5;  // "wi-fi"
  // Pango counts attribute ranges in bytes, not characters; here the runs are 0 to 5 and 5 to 12,
  // each end excluded.
  const int end = static_cast<int>(get_text().bytes());
  Pango::AttrList attributes;
  Pango::Attribute firstRun = colorRun(first, 0, split);
  Pango::Attribute secondRun = colorRun(second, split, end);
  attributes.insert(firstRun);
  attributes.insert(secondRun);
  if (styleClass_.empty()) {
    Pango::Attribute size = Pango::Attribute::create_attr_size_absolute(int(kWordmarkSize * PANGO_SCALE));
    attributes.insert(size);
    Pango::Attribute weight = Pango::Attribute::create_attr_weight(Pango::Weight(kWordmarkWeight));
    attributes.insert(weight);
  }
  // Replaces the whole list, so repeated restyling does not pile up runs.
  set_attributes(attributes);
}

FinancialTabletBody::FinancialTabletBody(std::unique_ptr<Gtk::Widget> child)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      chrome_(false, std::move(child),
              [](Gtk::Container& slot) -> Gtk::Widget* {
                auto* backdrop = Gtk::make_managed<dashboard::DiroDashBackdrop>();
                ui::setKey(*backdrop, "zu-vaderezuz-backdrop");
                slot.set_margin_start(kTabletSideMargin);
                slot.set_margin_end(kTabletSideMargin);
                backdrop->add(slot);
                return backdrop;
              }),
      watch_(*this, [this] { scheduleFollow(); }) {
  ui::setKey(*this, "zu-vaderezuz-body");
  theme_.add(chrome_);
  pack_start(theme_, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
}

// The queued idle call captures this, so it must not outlive the body.
FinancialTabletBody::~FinancialTabletBody() { pendingSwitch_.disconnect(); }

void FinancialTabletBody::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  // Queues work only when the form differs, so an ordinary layout pass changes nothing.
  if (dashboard::diroIsTablet(*this) != chrome_.tablet()) scheduleFollow();
}

void FinancialTabletBody::scheduleFollow() {
  // The tree may not change while GTK lays it out or moves it: switch right after.
  if (pendingSwitch_.connected()) return;
  pendingSwitch_ = Glib::signal_idle().connect([this] {
    follow();
    return false;
  }, Glib::PRIORITY_HIGH_IDLE);
}

void FinancialTabletBody::follow() {
  // Clears the connection before the tree changes, so a change reported meanwhile can queue a
  // fresh call.
  pendingSwitch_.disconnect();
  chrome_.setTablet(dashboard::diroIsTablet(*this));
  const dashboard::DiroDashPresentation* presentation = dashboard::DiroDashPresentation::maybeOf(*this);
  if (!presentation) {
    base_.reset();
    theme_.clearTheme();
    return;
  }
  std::shared_ptr<const ui::ThemeData> base = ui::Theme::sharedOf(*this);
  const ui::Argb panel = presentation->palette().panel;
  // The base is compared by pointer; an unchanged base and panel colour leave the set theme alone.
  if (base == base_ && theme_.theme() && theme_.theme()->card.color == panel) return;
  base_ = base;
  // The shared base is const and stays as it is; the copy differs only in its card colour.
  auto theme = std::make_shared<ui::ThemeData>(*base);
  theme->card.color = panel;
  theme_.setTheme(std::move(theme));
}

std::unique_ptr<Gtk::Widget> zuVaderezuzScaffold(std::unique_ptr<Gtk::Widget> body) {
  // Taken before the move empties body; the widget itself stays where it is, so the pointer holds
  // while the scaffold keeps it. The callbacks dereference it, so body must not be null.
  Gtk::Widget* anchor = body.get();
  dashboard::DiroPhoneScaffold::Options options;
  // The scaffold refuses the route's own pop and calls back here, so these pop outright.
  options.onBack = [anchor] { ui::popPageFrom(*anchor); };
  options.onHome = [anchor] { ui::popToFirstPageFrom(*anchor); };
  return std::make_unique<dashboard::DiroPhoneScaffold>(options, std::move(body));
}

std::unique_ptr<Gtk::Widget> zuVaderezuzPageFrame(std::unique_ptr<Gtk::Widget> body) {
  return zuVaderezuzScaffold(std::make_unique<FinancialTabletBody>(std::move(body)));
}

}  // namespace diro::finance
