/*
 * Moves one child widget between a plain form and a decorated tablet form without recreating it.
 * DiroKeptForms owns the child and swaps the widgets around it; the frame and the chrome each hold
 * one and hand it a root plus the slot inside that root where the child goes. The frame picks its
 * form from the width it is allocated, while the chrome follows a flag given to it and gets its
 * forms from builders.
 */
#include <diro/dashboard/dash_module_frame.h>

#include <diro/dashboard/dash_backdrop.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/keys.h>
#include <diro/ui/max_size_box.h>
#include <diro/ui/theme_host.h>
#include <diro/ui/widget_tree.h>

#include <glibmm/main.h>

#include <algorithm>

namespace diro::dashboard {

DiroKeptForms::DiroKeptForms(Gtk::Box& host, std::unique_ptr<Gtk::Widget> child)
    : host_(host), kept_(std::move(child)) {
  bare_.set_visible_window(false);
  bare_.show();
  kept_.widget().show();
}

DiroKeptForms::~DiroKeptForms() {
  // The kept child is ours: take it out of the form before the form goes.
  if (Gtk::Container* parent = kept_.widget().get_parent()) parent->remove(kept_.widget());
}

// A null root selects the bare form, whose root and slot are the same widget. Otherwise slot must
// lie inside root, since only root is packed into the host.
void DiroKeptForms::show(Gtk::Widget* root, Gtk::Container* slot) {
  if (!root) {
    root = &bare_;
    slot = &bare_;
  }
  Gtk::Widget* old = root_;
  // Showing the bare form twice in a row skips both the packing and the removal, and only places
  // the child again.
  if (root != old) {
    host_.pack_start(*root, Gtk::PACK_EXPAND_WIDGET);
    root->show_all();
  }
  // The new form is in the window before the child moves, so the focus can follow it.
  kept_.placeIn(*slot);
  // Every form but the bare one (ours, used again) is made anew for its switch and nobody keeps
  // it: it goes with what it held once the child has left it.
  if (old && old != root) ui::removeAndDestroy(host_, *old);
  root_ = root;
}

DiroDashModuleFrame::DiroDashModuleFrame(std::unique_ptr<Gtk::Widget> child)
    : DiroDashModuleFrame(std::move(child), Options{}) {}

DiroDashModuleFrame::DiroDashModuleFrame(std::unique_ptr<Gtk::Widget> child, Options options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), options_(options), forms_(*this, std::move(child)) {
  ui::setKey(*this, "dash-module-frame");
  forms_.show(nullptr, nullptr);
}

// The idle callback captures this, so it must not outlive the frame.
DiroDashModuleFrame::~DiroDashModuleFrame() { pendingSwitch_.disconnect(); }

bool DiroDashModuleFrame::wantsTablet(int offeredWidth) const {
  const bool dashboard = DiroDashPresentation::maybeOf(*this) || ui::Theme::extensionOf<DiroDashThemeData>(*this);
  return dashboard && offeredWidth >= kTabletWidth;
}

void DiroDashModuleFrame::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  const bool tablet = wantsTablet(allocation.get_width());
  // Cancelling before the comparison drops a switch that a newer width has made obsolete: if the
  // width crosses kTabletWidth and comes back before the idle runs, the form stays as it is.
  pendingSwitch_.disconnect();
  if (tablet == tablet_) return;
  // The tree may not change while GTK lays it out: switch right after.
  pendingSwitch_ = Glib::signal_idle().connect([this, tablet] {
    setTablet(tablet);
    // Returning false makes the idle callback run once.
    return false;
  }, Glib::PRIORITY_HIGH_IDLE);
}

void DiroDashModuleFrame::setTablet(bool tablet) {
  tablet_ = tablet;
  if (options_.transparentOnTablet) {
    // Runs for both directions, so the decoration hidden on tablet comes back with the bare form.
    if (auto* painted = dynamic_cast<ui::DecoratedBox*>(&forms_.child())) painted->setDecorationHidden(tablet);
  }
  if (!tablet) {
    forms_.show(nullptr, nullptr);
    return;
  }
  auto* backdrop = Gtk::make_managed<DiroDashBackdrop>();
  ui::setKey(*backdrop, "dash-module-backdrop");
  auto* box = Gtk::make_managed<ui::MaxSizeBox>(options_.maxWidth, std::nullopt);
  box->set_halign(options_.halign);
  box->set_valign(options_.valign);
  box->set_margin_start(int(options_.insets.left));
  box->set_margin_top(int(options_.insets.top));
  box->set_margin_end(int(options_.insets.right));
  box->set_margin_bottom(int(options_.insets.bottom));
  DiroDashSurface::Options card;
  card.borderRadius = CornerRadii::all(24);
  card.frost = true;
  auto* surface = Gtk::make_managed<DiroDashSurface>(card);
  ui::setKey(*surface, "dash-module-card");
  box->add(*surface);
  backdrop->add(*box);
  forms_.show(backdrop, surface);
}

DiroDashResponsiveChrome::DiroDashResponsiveChrome(bool tablet, std::unique_ptr<Gtk::Widget> child,
                                                   Builder tabletBuilder, Builder phoneBuilder)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), forms_(*this, std::move(child)),
      tabletBuilder_(std::move(tabletBuilder)), phoneBuilder_(std::move(phoneBuilder)), tablet_(tablet) {
  build();
}

void DiroDashResponsiveChrome::setTablet(bool tablet) {
  // An unchanged flag keeps the current form and doesn't run a builder again.
  if (tablet == tablet_) return;
  tablet_ = tablet;
  build();
}

// The builder must put the slot it receives somewhere inside the root it returns. A missing
// builder or a null result selects the bare form.
void DiroDashResponsiveChrome::build() {
  auto* slot = Gtk::make_managed<Gtk::EventBox>();
  slot->set_visible_window(false);
  const Builder& builder = tablet_ ? tabletBuilder_ : phoneBuilder_;
  Gtk::Widget* root = builder ? builder(*slot) : nullptr;
  // No form took the slot, so no container will destroy it.
  if (!root) delete slot;
  forms_.show(root, root ? slot : nullptr);
}

// The returned frame is managed, so the container the caller adds it to takes over its lifetime.
DiroDashModuleFrame& diroDashPageFrame(std::unique_ptr<Gtk::Widget> body, double maxWidth) {
  DiroDashModuleFrame::Options options;
  options.maxWidth = maxWidth;
  options.insets = {0, 0, 0, 0};
  options.valign = Gtk::ALIGN_FILL;
  auto* frame = Gtk::make_managed<DiroDashModuleFrame>(std::move(body), options);
  frame->set_vexpand(true);
  return *frame;
}

// Nests slot in card, box and backdrop and returns the outermost, which matches the root and slot
// pair that a chrome builder has to supply.
Gtk::Widget* diroDashTabletCard(Gtk::Container& slot, double maxWidth, double maxHeight, const std::string& cardKey) {
  auto* backdrop = Gtk::make_managed<DiroDashBackdrop>();
  auto* box = Gtk::make_managed<ui::MaxSizeBox>(maxWidth, maxHeight);
  box->set_halign(Gtk::ALIGN_CENTER);
  box->set_valign(Gtk::ALIGN_CENTER);
  auto* card = Gtk::make_managed<DiroDashSurface>(
      DiroDashSurface::Options{.borderRadius = CornerRadii::all(24), .insets = DiroDashSurfaceInsets::all(16)});
  ui::setKey(*card, cardKey);
  card->add(slot);
  box->add(*card);
  backdrop->add(*box);
  return backdrop;
}

}  // namespace diro::dashboard
