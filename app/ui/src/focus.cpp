#include <diro/ui/focus.h>

#include <diro/ui/anchoring.h>
#include <diro/ui/editable_text.h>
#include <diro/ui/overlay_host.h>
#include <diro/ui/pointer_events.h>
#include <diro/ui/scheduling.h>

#include "widget_data.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <deque>

namespace diro::ui {
namespace {

// A widget that may go away at any time.
class WeakWidget {
 public:
  explicit WeakWidget(Gtk::Widget* widget) { g_weak_ref_init(&ref_, widget ? widget->gobj() : nullptr); }
  WeakWidget(const WeakWidget& other) {
    GObject* held = static_cast<GObject*>(g_weak_ref_get(const_cast<GWeakRef*>(&other.ref_)));
    g_weak_ref_init(&ref_, held);
    if (held) g_object_unref(held);
  }
  WeakWidget& operator=(const WeakWidget&) = delete;
  ~WeakWidget() { g_weak_ref_clear(&ref_); }

  // The widget while it lives, else null.
  Gtk::Widget* get() const {
    GObject* held = static_cast<GObject*>(g_weak_ref_get(const_cast<GWeakRef*>(&ref_)));
    if (!held) return nullptr;
    g_object_unref(held);
    return Glib::wrap(GTK_WIDGET(held));
  }

 private:
  GWeakRef ref_;
};

// Whether a user could see `widget` now: it and each ancestor visible, not a hidden page.
bool isShown(Gtk::Widget& widget) {
  if (!widget.get_mapped()) return false;
  for (GtkWidget* at = widget.gobj(); at; at = gtk_widget_get_parent(at)) {
    if (!gtk_widget_get_visible(at) || !gtk_widget_get_child_visible(at)) return false;
  }
  return true;
}

void focusWithoutSelecting(Gtk::Widget& widget) {
  if (GTK_IS_ENTRY(widget.gobj())) {
    gtk_entry_grab_focus_without_selecting(GTK_ENTRY(widget.gobj()));
  } else {
    widget.grab_focus();
  }
}

constexpr std::size_t kHistoryLimit = 16;

// A tap on a control (a button, a switch) leaves the focus where it is, as on a touch screen:
// the field being written in keeps it (and the keyboard stays), and a dialog that the control
// opens hands the focus back to that field. The keyboard still moves the focus onto controls.
// GTK would give a clicked button the focus; the control under a press is told not to, before
// the press reaches it.
void keepFocusOnTap() {
  GdkEvent* event = gtk_get_current_event();
  if (!event) return;
  GtkWidget* pressed = gtk_get_event_widget(event);
  gdk_event_free(event);
  for (GtkWidget* at = pressed; at; at = gtk_widget_get_parent(at)) {
    if (GTK_IS_ENTRY(at) || GTK_IS_TEXT_VIEW(at)) return;
    if (GTK_IS_BUTTON(at) || GTK_IS_SWITCH(at)) {
      gtk_widget_set_focus_on_click(at, FALSE);
      return;
    }
  }
}

}  // namespace

struct FocusManager::State {
  Gtk::Window& window;
  Gtk::Widget* current = nullptr;
  std::deque<WeakWidget> history;
  ScheduledStep restore;
  ScheduledStep tapCheck;
  platform::Subscription pointers;
  bool unfocusing = false;
  // While the focus waits to be handed back to a widget that cannot be seen yet (a page
  // covered by a route), the widgets it may go to tell when they are shown again.
  std::vector<sigc::connection> waitingForShow;

  void stopWaiting() {
    for (sigc::connection& connection : waitingForShow) connection.disconnect();
    waitingForShow.clear();
  }
};

FocusManager::FocusManager(Gtk::Window& window)
    : state_(std::make_unique<State>(State{window})) {
  state_->current = window.get_focus();
  window.signal_set_focus().connect(
      [this](Gtk::Widget*) {
        State& state = *state_;
        Gtk::Widget* previous = state.current;
        const WeakWidget previousWeak(previous);
        state.current = state.window.get_focus();
        if (state.current == previous) return;
        if (state.current) {
          state.stopWaiting();
          state.history.emplace_back(state.current);
          if (state.history.size() > kHistoryLimit) state.history.pop_front();
        } else if (!state.unfocusing) {
          // The focus went away with its widget (a dialog closed, a page was covered): once
          // the change is complete, hand it back to the latest widget that can take it.
          state.restore.cancel();
          state.restore = scheduleMicrotask([this] { restoreFocus(); });
        }
        notifyListeners();
      },
      true);
  window.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::TOUCH_MASK);
  state_->pointers = listenToPointers(window, [this](const PointerEvent& event) {
    if (event.kind != PointerKind::down) return;
    keepFocusOnTap();
    EditableText* field = focusedField();
    if (!field || !field->unfocusOnTapOutside()) return;
    int x = 0;
    int y = 0;
    if (!field->translate_coordinates(state_->window, 0, 0, x, y)) return;
    const bool inside = event.x >= x && event.y >= y &&
                        event.x < x + field->get_allocated_width() &&
                        event.y < y + field->get_allocated_height();
    if (inside) return;
    // After the tap has done what it does: when it gave the focus to something else, that
    // stays.
    Gtk::Widget* focused = primaryFocus();
    state_->tapCheck.cancel();
    state_->tapCheck = scheduleMicrotask([this, focused] {
      if (primaryFocus() == focused) unfocus();
    });
  });
}

FocusManager::~FocusManager() {
  state_->stopWaiting();
  state_->restore.cancel();
  state_->tapCheck.cancel();
}

FocusManager& FocusManager::of(Gtk::Window& window) {
  static const GQuark key = g_quark_from_static_string("diro-ui-focus-manager");
  return detail::widgetData<FocusManager>(window, key, [&window] { return new FocusManager(window); });
}

FocusManager* FocusManager::maybeOf(const Gtk::Widget& widget) {
  Gtk::Window* window = anchoringWindow(widget);
  return window ? &of(*window) : nullptr;
}

Gtk::Widget* FocusManager::primaryFocus() const { return state_->window.get_focus(); }

EditableText* FocusManager::focusedField() const {
  Gtk::Widget* focus = primaryFocus();
  return focus ? EditableText::maybeOf(*focus) : nullptr;
}

void FocusManager::unfocus() {
  state_->restore.cancel();
  state_->stopWaiting();
  state_->unfocusing = true;
  state_->window.unset_focus();
  state_->unfocusing = false;
}

void FocusManager::restoreFocus() {
  State& state = *state_;
  state.stopWaiting();
  if (state.window.get_focus()) return;
  for (auto it = state.history.rbegin(); it != state.history.rend(); ++it) {
    Gtk::Widget* candidate = it->get();
    if (!candidate || !candidate->get_can_focus()) continue;
    if (!isShown(*candidate) || !candidate->is_sensitive()) {
      state.waitingForShow.push_back(candidate->signal_map().connect([this] {
        state_->restore.cancel();
        state_->restore = scheduleMicrotask([this] { restoreFocus(); });
      }));
      continue;
    }
    OverlayHost* host = OverlayHost::maybeOf(*candidate);
    Gtk::Widget* modal = host ? host->topModal() : nullptr;
    // Under a barrier nothing takes the focus.
    if (modal && candidate != modal && !candidate->is_ancestor(*modal)) continue;
    state.stopWaiting();
    focusWithoutSelecting(*candidate);
    return;
  }
}

void takeFocusInto(Gtk::Widget& region) {
  Gtk::Window* window = anchoringWindow(region);
  Gtk::Widget* focused = window ? window->get_focus() : nullptr;
  // The region's content may have taken it already (a picker's calendar).
  if (focused && (focused == &region || focused->is_ancestor(region))) return;
  if (region.child_focus(Gtk::DIR_TAB_FORWARD)) return;
  region.set_can_focus(true);
  region.grab_focus();
}

namespace {

bool isWritingField(Gtk::Widget& widget) {
  if (GTK_IS_ENTRY(widget.gobj())) return gtk_editable_get_editable(GTK_EDITABLE(widget.gobj()));
  if (GTK_IS_TEXT_VIEW(widget.gobj())) return gtk_text_view_get_editable(GTK_TEXT_VIEW(widget.gobj()));
  return false;
}

// The first control below `widget` in the order Tab takes (top to bottom, then start to end,
// within each container), without moving the focus there to find it.
Gtk::Widget* firstControlIn(Gtk::Widget& widget) {
  if (!widget.get_mapped() || !widget.is_sensitive()) return nullptr;
  if (widget.get_can_focus()) return isWritingField(widget) ? nullptr : &widget;
  auto* container = dynamic_cast<Gtk::Container*>(&widget);
  if (!container) return nullptr;
  std::vector<Gtk::Widget*> children = container->get_children();
  std::stable_sort(children.begin(), children.end(), [](Gtk::Widget* a, Gtk::Widget* b) {
    const Gtk::Allocation first = a->get_allocation();
    const Gtk::Allocation second = b->get_allocation();
    if (first.get_y() != second.get_y()) return first.get_y() < second.get_y();
    return first.get_x() < second.get_x();
  });
  for (Gtk::Widget* child : children) {
    if (Gtk::Widget* found = firstControlIn(*child)) return found;
  }
  return nullptr;
}

}  // namespace

void focusFirstControlIn(Gtk::Widget& region) {
  Gtk::Window* window = anchoringWindow(region);
  if (!window || !region.get_mapped()) return;
  Gtk::Widget* focused = window->get_focus();
  if (focused && (focused == &region || focused->is_ancestor(region))) return;
  OverlayHost* host = OverlayHost::maybeOf(region);
  Gtk::Widget* modal = host ? host->topModal() : nullptr;
  if (modal && !region.is_ancestor(*modal)) return;
  if (Gtk::Widget* control = firstControlIn(region)) control->grab_focus();
}

}  // namespace diro::ui
