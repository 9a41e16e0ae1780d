#include "widget_data.h"

#include <utility>

namespace diro::ui::detail {
namespace {

class KeptStates final : public ListenerRegistry {
 public:
  ListenerId add(std::shared_ptr<void> state) {
    states_.emplace(++lastId_, std::move(state));
    return lastId_;
  }

  void remove(ListenerId id) override {
    auto at = states_.find(id);
    if (at == states_.end()) return;
    // Destroyed outside the map: ending a state may end others of this widget.
    std::shared_ptr<void> state = std::move(at->second);
    states_.erase(at);
    state.reset();
  }

 private:
  std::map<ListenerId, std::shared_ptr<void>> states_;
  ListenerId lastId_ = 0;
};

struct KeptStatesHolder {
  std::shared_ptr<KeptStates> states = std::make_shared<KeptStates>();
};

}  // namespace

Subscription keepWhileWidgetLives(Gtk::Widget& widget, std::shared_ptr<void> state) {
  static const GQuark key = g_quark_from_static_string("diro-ui-kept-states");
  auto& holder = widgetData<KeptStatesHolder>(widget, key, [] { return new KeptStatesHolder; });
  const ListenerId id = holder.states->add(std::move(state));
  return Subscription(holder.states, id);
}

}  // namespace diro::ui::detail
