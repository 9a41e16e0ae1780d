/*
 * Stacks modal entries and snack bars over a window's content. Modals are kept in the order they
 * were added, the newest on top, and belong to their callers. Snack bars belong to the host and
 * show one at a time: a queue feeds the shown bar, and its timer or an explicit hide brings on the
 * next.
 */
#include <diro/ui/overlay_host.h>

#include <diro/ui/focus.h>
#include <diro/ui/keys.h>
#include "overlay_style.h"
#include <diro/ui/widget_tree.h>
#include <diro_engine/errors.h>

#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>

#include <algorithm>

namespace diro::ui {
namespace {

// The label is managed, so it goes with the bar; the caller owns the bar itself.
std::unique_ptr<Gtk::Widget> buildSnackBar(const SnackBar& snackBar) {
  auto bar = std::make_unique<Gtk::EventBox>();
  setKey(*bar, snackBar.key);
  bar->get_style_context()->add_class("diro-snack-bar");
  bar->set_halign(Gtk::ALIGN_CENTER);
  bar->set_valign(Gtk::ALIGN_END);
  bar->set_margin_start(12);
  bar->set_margin_end(12);
  bar->set_margin_bottom(12);
  auto* text = Gtk::manage(new Gtk::Label(snackBar.message));
  text->set_line_wrap(true);
  text->set_max_width_chars(60);
  text->set_xalign(0);
  text->set_margin_start(16);
  text->set_margin_end(16);
  text->set_margin_top(14);
  text->set_margin_bottom(14);
  bar->add(*text);
  bar->show_all();
  return bar;
}

}  // namespace

OverlayHost::OverlayHost(platform::Clock& clock) : clock_(clock) {
  installOverlayStyle();
}

// The timer's callback uses this host, so it is cancelled first. The bar is then taken out while
// the container still works, and its owning pointer frees it afterwards.
OverlayHost::~OverlayHost() {
  snackBarTimer_.cancel();
  if (shownSnackBar_) Gtk::Container::remove(*shownSnackBar_);
}

OverlayHost* OverlayHost::maybeOf(const Gtk::Widget& widget) {
  Gtk::Widget* found = findAncestor(
      widget, [](Gtk::Widget& at) { return dynamic_cast<OverlayHost*>(&at) != nullptr; });
  return static_cast<OverlayHost*>(found);
}

OverlayHost& OverlayHost::of(const Gtk::Widget& widget) {
  if (OverlayHost* host = maybeOf(widget)) return *host;
  throw StateError("No overlay host is above this widget; put one around the window's content.");
}

void OverlayHost::addModal(Gtk::Widget& entry) {
  entry.set_halign(Gtk::ALIGN_FILL);
  entry.set_valign(Gtk::ALIGN_FILL);
  add_overlay(entry);
  entry.show();
  modals_.push_back(&entry);
  // Keys must no longer reach what the barrier covers; the focus comes back when the entry
  // goes (FocusManager).
  takeFocusInto(entry);
}

// An entry that is not listed is ignored, so removing twice does no harm. The parent is compared
// because the entry may already have been taken out of the host.
void OverlayHost::removeModal(Gtk::Widget& entry) {
  auto at = std::find(modals_.begin(), modals_.end(), &entry);
  if (at == modals_.end()) return;
  modals_.erase(at);
  if (entry.get_parent() == this) Gtk::Container::remove(entry);
}

Gtk::Widget* OverlayHost::topModal() const {
  // A modal entry hidden while a page of its navigator lies above it, or while its navigator
  // is offstage, covers nothing.
  for (auto modal = modals_.rbegin(); modal != modals_.rend(); ++modal) {
    if ((*modal)->get_visible()) return *modal;
  }
  return nullptr;
}

void OverlayHost::showSnackBar(SnackBar snackBar) {
  if (snackBar.duration.count() <= 0) {
    throw ArgumentError("A snack bar needs a duration above zero.");
  }
  // Queued even when nothing is shown, so that every bar takes the same path and bars appear in
  // the order of the calls.
  queuedSnackBars_.push_back(std::move(snackBar));
  if (!shownSnackBar_) showNextSnackBar();
}

// Also the timer's callback. Moving the bar out empties shownSnackBar_, which is how
// showSnackBar() knows that the next bar can appear at once.
void OverlayHost::hideCurrentSnackBar() {
  snackBarTimer_.cancel();
  if (shownSnackBar_) {
    // The bar may be hidden from a handler inside it.
    destroyLater(std::move(shownSnackBar_));
  }
  showNextSnackBar();
}

void OverlayHost::clearSnackBars() {
  // Emptied before hiding, because hiding would otherwise bring up the next queued bar.
  queuedSnackBars_.clear();
  hideCurrentSnackBar();
}

Gtk::Widget* OverlayHost::currentSnackBar() const { return shownSnackBar_.get(); }

void OverlayHost::showNextSnackBar() {
  if (queuedSnackBars_.empty()) return;
  SnackBar next = std::move(queuedSnackBars_.front());
  queuedSnackBars_.pop_front();
  shownSnackBar_ = buildSnackBar(next);
  add_overlay(*shownSnackBar_);
  // Below every modal barrier, above the content.
  reorder_overlay(*shownSnackBar_, 0);
  // The time runs from when a bar appears, not from when it was queued: with two bars of 4 seconds
  // queued together, the second shows from about second 4 to second 8.
  snackBarTimer_ = clock_.startTimer(next.duration, [this] { hideCurrentSnackBar(); });
}

void showSnackBar(const Gtk::Widget& context, SnackBar snackBar) {
  OverlayHost::of(context).showSnackBar(std::move(snackBar));
}

}  // namespace diro::ui
