/*
 * Ties the life of arbitrary state objects to a widget, with a subscription that can end each one
 * sooner. The widget's data owns a holder, the holder shares the registry, and the subscription
 * names its entry there by id.
 */
#include "widget_data.h"

#include <utility>

namespace diro::ui::detail {
namespace {

class KeptStates final : public platform::detail::ListenerRegistry {
 public:
  platform::ListenerId add(std::shared_ptr<void> state) {
    // Ids count up from 1 and are not reused, so an old id cannot reach a newer state.
    states_.emplace(++lastId_, std::move(state));
    return lastId_;
  }

  void remove(platform::ListenerId id) override {
    auto at = states_.find(id);
    // An id already removed is ignored.
    if (at == states_.end()) return;
    // Destroyed outside the map: ending a state may end others of this widget.
    std::shared_ptr<void> state = std::move(at->second);
    states_.erase(at);
    state.reset();
  }

 private:
  std::map<platform::ListenerId, std::shared_ptr<void>> states_;
  platform::ListenerId lastId_ = 0;
};

struct KeptStatesHolder {
  std::shared_ptr<KeptStates> states = std::make_shared<KeptStates>();
};

}  // namespace

platform::Subscription keepWhileWidgetLives(Gtk::Widget& widget, std::shared_ptr<void> state) {
  static const GQuark key = g_quark_from_static_string("diro-ui-kept-states");
  auto& holder = widgetData<KeptStatesHolder>(widget, key, [] { return new KeptStatesHolder; });
  const platform::ListenerId id = holder.states->add(std::move(state));
  return platform::Subscription(holder.states, id);
}

}  // namespace diro::ui::detail
