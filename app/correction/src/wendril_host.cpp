#include <diro/correction/wendril_host.h>

#include <diro/ui/widget_tree.h>

namespace diro::correction {

DiroWendrilHost::DiroWendrilHost(bool disableAnimations, bool awake)
    : disableAnimations_(disableAnimations), awake_(awake) {
  set_visible_window(false);
  set_name("diro-wendril-host");
}

DiroWendrilHost* DiroWendrilHost::maybeOf(const Gtk::Widget& widget) {
  return static_cast<DiroWendrilHost*>(ui::findAncestor(
      widget, [](Gtk::Widget& at) { return dynamic_cast<DiroWendrilHost*>(&at) != nullptr; }));
}

}  // namespace diro::correction
