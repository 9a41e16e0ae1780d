/*
 * Frames a page with a row of home, temple and sign-in buttons above it. The constructor wires the
 * row and packs the page below; the margins are worked out there and again when the widget
 * hierarchy changes. Drawing is done by hand, so that the page stays inside its own box.
 */
#include <diro/dashboard/dash_route_frame.h>

#include <diro/dashboard/dash_backdrop.h>
#include <diro/dashboard/dash_painters.h>
#include <diro/ui/keys.h>
#include <diro/ui/media_query.h>

#include <gtkmm/image.h>

namespace diro::dashboard {
namespace {

// A null label leaves an icon-only button. An empty action leaves the button greyed out with no
// handler, so a click can't call an empty function.
void wire(Gtk::Button& button, const char* icon, const char* label, const char* style,
          std::function<void()> action) {
  button.set_image_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  if (label) {
    button.set_label(label);
    // GTK may hide the image of a button that also has a label unless told to show it.
    button.set_always_show_image(true);
  }
  button.get_style_context()->add_class(style);
  button.set_sensitive(static_cast<bool>(action));
  if (action) button.signal_clicked().connect([action = std::move(action)] { action(); });
}

}  // namespace

DiroDashRouteFrame::DiroDashRouteFrame(std::function<void()> onHome, std::function<void()> onTemple,
                                       std::function<void()> onSignIn, std::unique_ptr<Gtk::Widget> child)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), bar_(Gtk::ORIENTATION_HORIZONTAL), page_(std::move(child)) {
  set_app_paintable(true);
  ui::setKey(*this, "diro-route-frame");
  wire(home_, "go-home-symbolic", "Home \u00b7 Kaelo", "diro-text", std::move(onHome));
  ui::setKey(home_, "dash-route-home");
  wire(temple_, "view-app-grid-symbolic", "Temple", "diro-text", std::move(onTemple));
  ui::setKey(temple_, "dash-route-temple");
  wire(signIn_, "avatar-default-symbolic", nullptr, "diro-icon", std::move(onSignIn));
  signIn_.set_tooltip_text("Sign in");
  ui::setKey(signIn_, "dash-route-sign-in");
  bar_.pack_start(home_, Gtk::PACK_SHRINK);
  // pack_end fills from the outer edge inward, so sign-in, packed first, sits at the far end with
  // temple inside it.
  bar_.pack_end(signIn_, Gtk::PACK_SHRINK);
  bar_.pack_end(temple_, Gtk::PACK_SHRINK);
  pack_start(bar_, Gtk::PACK_SHRINK);
  if (page_) {
    page_->set_hexpand(true);
    page_->set_vexpand(true);
    pack_start(*page_, Gtk::PACK_EXPAND_WIDGET);
  }
  applySafeArea();
}

void DiroDashRouteFrame::applySafeArea() {
  // The row keeps clear of the top and side system bars; the bottom inset is the page's.
  const ui::SafeAreaInsets safe = ui::MediaQuery::of(*this).padding;
  // The system inset is added to the row's own margin: a top inset of 24 gives 6 + 24 = 30.
  bar_.set_margin_start(int(12 + safe.left));
  bar_.set_margin_end(int(12 + safe.right));
  bar_.set_margin_top(int(6 + safe.top));
  bar_.set_margin_bottom(6);
}

void DiroDashRouteFrame::on_hierarchy_changed(Gtk::Widget* previous) {
  Gtk::Box::on_hierarchy_changed(previous);
  // The constructor ran before the frame had a window, so the insets are read again here.
  applySafeArea();
}

bool DiroDashRouteFrame::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  setSource(cr, diroDashMaterialTheme(*this).palette().frame);
  cr->paint();
  propagate_draw(bar_, cr);
  if (page_ && page_->get_visible()) {
    // The page draws inside its own box: a page whose background fills all it may paint (its
    // clip grows with its shadows) would otherwise cover the row above it, which still takes
    // the keyboard's focus.
    const Gtk::Allocation frame = get_allocation();
    const Gtk::Allocation page = page_->get_allocation();
    cr->save();
    // Both allocations count from the same origin but cr starts at the frame's corner, hence the
    // subtraction: a frame at y 10 and a page at y 70 clip from y 60.
    cr->rectangle(page.get_x() - frame.get_x(), page.get_y() - frame.get_y(), page.get_width(), page.get_height());
    cr->clip();
    propagate_draw(*page_, cr);
    cr->restore();
  }
  // The children are already drawn, and the base handler is not called, as it would draw them
  // again without the clip.
  return true;
}

}  // namespace diro::dashboard
