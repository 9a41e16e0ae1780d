#pragma once

// ActionableBox: a container whose accessible object offers named actions to assistive
// technology (a screen reader's "actions" menu, switch access), beside what its children
// offer. GTK 3 lets a widget's accessible offer actions only through an accessible type of its
// own; this box has one, which lists the box's actions and performs them, after the request
// returns, on the main loop.
//
//   ui::ActionableBox playfield;
//   playfield.setAccessibleActions({{.name = "Deflect nearest visible sphere", .perform = [this] { deflect(); }}});

#include <glibmm/extraclassinit.h>
#include <gtkmm/eventbox.h>

#include <functional>
#include <string>
#include <vector>

namespace diro::ui {

struct AccessibleAction {
  std::string name;
  std::string description;
  std::function<void()> perform;
};

class ActionableBoxClassInit : public Glib::ExtraClassInit {
 protected:
  ActionableBoxClassInit();
};

class ActionableBox : public ActionableBoxClassInit, public Gtk::EventBox {
 public:
  ActionableBox();
  ~ActionableBox() override;

  // Replaces the actions offered (none: the accessible offers no action).
  void setAccessibleActions(std::vector<AccessibleAction> actions);
  const std::vector<AccessibleAction>& accessibleActions() const { return actions_; }
  // Performs action `index` when it is offered; false otherwise.
  bool performAccessibleAction(int index);

 private:
  std::vector<AccessibleAction> actions_;
  std::vector<sigc::connection> pending_;
};

}  // namespace diro::ui
