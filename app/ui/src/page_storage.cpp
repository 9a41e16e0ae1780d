#include <diro/ui/page_storage.h>

#include <diro/ui/anchoring.h>

#include <glib-object.h>

#include <memory>

namespace diro::ui {

void keepExpandedState(Gtk::Expander& expander, std::string key) {
  struct Kept {
    std::string key;
    platform::Subscription anchoring;
    sigc::connection changes;
    ~Kept() { changes.disconnect(); }
  };
  auto kept = std::make_shared<Kept>();
  kept->key = std::move(key);
  Gtk::Expander* target = &expander;
  Kept* state = kept.get();
  kept->anchoring = onAnchored(expander, [target, state](Gtk::Window&) {
    if (PageStorage* storage = PageStorage::maybeOf(*target)) {
      if (std::optional<bool> expanded = storage->read<bool>(state->key)) target->set_expanded(*expanded);
    }
  });
  kept->changes = expander.property_expanded().signal_changed().connect([target, state] {
    if (PageStorage* storage = PageStorage::maybeOf(*target)) storage->write(state->key, target->get_expanded());
  });
  // The record goes with the expander (or with the next call for it).
  static const GQuark quark = g_quark_from_static_string("diro-ui-kept-expanded-state");
  g_object_set_qdata_full(G_OBJECT(expander.gobj()), quark, new std::shared_ptr<Kept>(std::move(kept)),
                          [](gpointer data) { delete static_cast<std::shared_ptr<Kept>*>(data); });
}

}  // namespace diro::ui
