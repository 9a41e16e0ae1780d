#include <diro/testing/walk/soak_step.h>

#include <diro/testing/screen.h>
#include <diro/ui/list_view.h>

#include <gtk/gtk.h>
#include <gtkmm/button.h>
#include <gtkmm/scrolledwindow.h>

#include <malloc.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string_view>
#include <thread>

// Present only in a program built with the address sanitizer.
extern "C" void __sanitizer_purge_allocator() __attribute__((weak));

namespace diro::testing {

namespace {

using namespace std::chrono_literals;

bool shownWidget(GtkWidget* widget) {
  return gtk_widget_get_visible(widget) && gtk_widget_get_child_visible(widget) && gtk_widget_get_mapped(widget);
}

// The first widget under `root` (itself included), in tree order among the shown ones, that
// `wanted` accepts.
GtkWidget* firstShown(GtkWidget* root, const std::function<bool(GtkWidget*)>& wanted) {
  if (!shownWidget(root)) return nullptr;
  if (wanted(root)) return root;
  if (!GTK_IS_CONTAINER(root)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(root));
  GtkWidget* found = nullptr;
  for (GList* child = children; child && !found; child = child->next) {
    found = firstShown(GTK_WIDGET(child->data), wanted);
  }
  g_list_free(children);
  return found;
}

// What a user reads on the button or hears for it: its label, else its accessible name, else
// its tooltip.
std::string nameOf(GtkWidget* button) {
  if (const gchar* label = gtk_button_get_label(GTK_BUTTON(button)); label && *label) return label;
  if (AtkObject* accessible = gtk_widget_get_accessible(button)) {
    if (const gchar* name = atk_object_get_name(accessible); name && *name) return name;
  }
  gchar* tooltip = gtk_widget_get_tooltip_text(button);
  std::string text = tooltip ? tooltip : "";
  g_free(tooltip);
  return text;
}

// The page's own ways back, out and home ("Back", "Back to Temple", "Return home", "Close"),
// which the soak's back key stands for, and the buttons of the frame around every page (to
// the dashboard, the temple suite, the sign-in).
bool leavesThePage(GtkWidget* button) {
  gchar* folded = g_utf8_casefold(nameOf(button).c_str(), -1);
  const std::string name = folded;
  g_free(folded);
  const std::string_view key = gtk_widget_get_name(button);
  return name.rfind("back", 0) == 0 || name.rfind("return", 0) == 0 || name == "close" ||
         key == "diro-phone-home" || key.rfind("dash-route-", 0) == 0;
}

void pumpFor(std::chrono::milliseconds span) {
  const auto until = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < until) {
    pump();
    std::this_thread::sleep_for(5ms);
  }
}

// The first button of what is shown over the home that a tap may try, or null.
GtkWidget* firstButton(HomeWalk& walk) {
  Gtk::Widget* shown = walk.shownOverHome();
  if (!shown) return nullptr;
  return firstShown(shown->gobj(), [](GtkWidget* widget) {
    return GTK_IS_BUTTON(widget) && gtk_widget_is_sensitive(widget) && !leavesThePage(widget);
  });
}

}  // namespace

SoakInteraction interactOnce(HomeWalk& walk) {
  SoakInteraction done;
  if (GtkWidget* button = firstButton(walk)) {
    done.tapped = nameOf(button);
    try {
      press(*Glib::wrap(GTK_BUTTON(button)));
    } catch (const ScreenTestFailure&) {
      // A page whose load ends under the finger moves its buttons (a notice above them goes):
      // once it stands still the user taps again, and that tap must work.
      walk.waitUntilStill();
      button = firstButton(walk);
      if (!button) throw;
      done.tapped = nameOf(button);
      press(*Glib::wrap(GTK_BUTTON(button)));
    }
    pumpFor(150ms);
  }
  // The tap may have opened something over the page, or closed it.
  if (Gtk::Widget* shown = walk.shownOverHome()) {
    if (Gtk::Widget* list = mainListOf(*shown)) {
      scroll(*list, 1);
      done.scrolled = true;
      pumpFor(50ms);
    }
  }
  return done;
}

Gtk::Widget* mainListOf(Gtk::Widget& shown) {
  GtkWidget* list = firstShown(shown.gobj(), [](GtkWidget* widget) {
    return dynamic_cast<ui::ListView*>(Glib::wrap(widget)) != nullptr;
  });
  if (!list) list = firstShown(shown.gobj(), [](GtkWidget* widget) { return GTK_IS_SCROLLED_WINDOW(widget); });
  return list ? Glib::wrap(list) : nullptr;
}

std::size_t residentBytes() {
  // What the allocator holds free (and, under the address sanitizer, its quarantine of freed
  // blocks) goes back to the system first, so the figure follows what is kept.
  if (__sanitizer_purge_allocator) {
    __sanitizer_purge_allocator();
  } else {
    malloc_trim(0);
  }
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) {
      std::istringstream fields(line.substr(6));
      std::size_t kilobytes = 0;
      fields >> kilobytes;
      return kilobytes * 1024;
    }
  }
  return 0;
}

}  // namespace diro::testing
