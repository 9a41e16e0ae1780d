/*
 * Lets assistive technology list and run the actions of an event box through ATK's action
 * interface. The class initialiser puts in an accessible type whose functions find the box behind
 * the accessible and read its current action list. A request to run an action ends in
 * performAccessibleAction(), which checks the index, queues the work on the main loop and returns
 * before it runs.
 */
#include <diro/ui/accessible_actions.h>

#include <glibmm/main.h>
#include <gtk/gtk-a11y.h>

namespace diro::ui {
namespace {

// The accessible type of ActionableBox: a container's accessible that also implements
// AtkAction over the box's actions.
struct ActionableAccessible {
  GtkContainerAccessible parent;
};
struct ActionableAccessibleClass {
  GtkContainerAccessibleClass parent;
};

// Null once the widget behind the accessible is gone, which a reader's reference can outlast; the
// callers then report no actions.
ActionableBox* boxOf(AtkAction* action) {
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(action));
  if (!widget) return nullptr;
  return dynamic_cast<ActionableBox*>(Glib::wrap(widget));
}

gint actionCount(AtkAction* action) {
  ActionableBox* box = boxOf(action);
  return box ? static_cast<gint>(box->accessibleActions().size()) : 0;
}

const AccessibleAction* actionAt(AtkAction* action, gint index) {
  ActionableBox* box = boxOf(action);
  if (!box || index < 0 || index >= static_cast<gint>(box->accessibleActions().size())) return nullptr;
  return &box->accessibleActions()[static_cast<std::size_t>(index)];
}

gboolean doAction(AtkAction* action, gint index) {
  ActionableBox* box = boxOf(action);
  return box && box->performAccessibleAction(index);
}

const gchar* actionName(AtkAction* action, gint index) {
  const AccessibleAction* found = actionAt(action, index);
  return found ? found->name.c_str() : nullptr;
}

const gchar* actionDescription(AtkAction* action, gint index) {
  const AccessibleAction* found = actionAt(action, index);
  return found ? found->description.c_str() : nullptr;
}

void initActionInterface(gpointer iface, gpointer) {
  auto* action = static_cast<AtkActionIface*>(iface);
  action->do_action = doAction;
  action->get_n_actions = actionCount;
  action->get_name = actionName;
  action->get_localized_name = actionName;
  action->get_description = actionDescription;
}

GType actionableAccessibleType() {
  static const GType type = [] {
    const GTypeInfo info{sizeof(ActionableAccessibleClass), nullptr, nullptr, nullptr, nullptr, nullptr,
                         sizeof(ActionableAccessible), 0, nullptr, nullptr};
    // Deriving from the container's accessible keeps the box's child widgets in the accessible
    // tree.
    const GType made = g_type_register_static(gtk_container_accessible_get_type(), "DiroActionableAccessible", &info,
                                              GTypeFlags(0));
    const GInterfaceInfo action{initActionInterface, nullptr, nullptr};
    g_type_add_interface_static(made, ATK_TYPE_ACTION, &action);
    return made;
  }();
  return type;
}

void classInit(void* klass, void*) {
  gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), actionableAccessibleType());
}

}  // namespace

ActionableBoxClassInit::ActionableBoxClassInit() : Glib::ExtraClassInit(classInit) {}

// The type name makes glibmm register a GType of its own for this class, so classInit changes the
// accessible type here and not for every Gtk::EventBox.
ActionableBox::ActionableBox() : Glib::ObjectBase("DiroActionableBox"), ActionableBoxClassInit(), Gtk::EventBox() {}

ActionableBox::~ActionableBox() {
  // The queued callbacks hold a bare `this`, so one left connected would run on a destroyed box.
  for (sigc::connection& pending : pending_) pending.disconnect();
}

void ActionableBox::setAccessibleActions(std::vector<AccessibleAction> actions) { actions_ = std::move(actions); }

bool ActionableBox::performAccessibleAction(int index) {
  if (index < 0 || index >= static_cast<int>(actions_.size())) return false;
  // After the request returns, as assistive technology expects; what is offered then runs.
  const std::string name = actions_[static_cast<std::size_t>(index)].name;
  std::erase_if(pending_, [](const sigc::connection& pending) { return !pending.connected(); });
  // Looks the action up by name again, since the list may be replaced before the idle runs; a name
  // no longer offered runs nothing.
  pending_.push_back(Glib::signal_idle().connect([this, name] {
    for (const AccessibleAction& action : actions_) {
      if (action.name == name && action.perform) {
        // A copy, because the action may call setAccessibleActions() and destroy the function
        // object it is running from.
        std::function<void()> perform = action.perform;
        perform();
        break;
      }
    }
    return false;
  }));
  return true;
}

}  // namespace diro::ui
