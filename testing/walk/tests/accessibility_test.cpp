// Every destination of the home as a screen reader and a keyboard user meet it. The shell's
// window is read over AT-SPI, as a reader reads it: on every page each element that takes an
// action has a name, each element a tap reaches has extents and an action, and an item a canvas
// paints does, when its action is performed, what a tap on it does. The keyboard: when a page
// opens the focus is in it, Tab moves it on to another of its controls with a ring that shows,
// and Shift+Tab brings it back. The test fails with the destination and the path of every
// element that breaks a rule.

#include <diro/testing/walk/home_walk.h>

#include <diro/testing/atspi/accessible_element.h>
#include <diro/testing/screen.h>
#include <diro/shell/orvonix_os_pinephone_app.h>
#include <diro/ui/overlay_host.h>

#include <cairomm/context.h>
#include <cairomm/surface.h>
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <set>
#include <sstream>

namespace diro::testing {
namespace {

using atspi::Element;

// What a reader reads of one showing element.
struct ReadElement {
  Element element;
  // From the application down: the child's index at each step, and the steps as a reader
  // names them.
  std::vector<int> indices;
  std::string path;
  AtspiRole role = ATSPI_ROLE_INVALID;
  std::string name;
  std::optional<atspi::Extents> extents;
  int actions = 0;
  // On screen now (not only scrolled out of view).
  bool showing = false;
  // An item a canvas paints: a child of a drawing area.
  bool painted = false;
};

// Roles of elements that a tap or a click acts on.
bool takesTaps(AtspiRole role) {
  switch (role) {
    case ATSPI_ROLE_PUSH_BUTTON:
    case ATSPI_ROLE_TOGGLE_BUTTON:
    case ATSPI_ROLE_CHECK_BOX:
    case ATSPI_ROLE_RADIO_BUTTON:
    case ATSPI_ROLE_MENU_ITEM:
    case ATSPI_ROLE_CHECK_MENU_ITEM:
    case ATSPI_ROLE_RADIO_MENU_ITEM:
    case ATSPI_ROLE_LINK:
    case ATSPI_ROLE_PAGE_TAB:
      return true;
    default:
      return false;
  }
}

// Roles of the other elements a user acts on: writing fields, sliders, pickers.
bool takesInput(AtspiRole role) {
  switch (role) {
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_PASSWORD_TEXT:
    case ATSPI_ROLE_SLIDER:
    case ATSPI_ROLE_SPIN_BUTTON:
    case ATSPI_ROLE_COMBO_BOX:
      return true;
    default:
      return false;
  }
}

// The last few steps of a path: what tells the element apart beside its widget.
std::string tail(const std::string& path) {
  std::vector<std::string> steps;
  for (std::size_t at = 0;;) {
    const std::size_t next = path.find(" > ", at);
    steps.push_back(path.substr(at, next == std::string::npos ? std::string::npos : next - at));
    if (next == std::string::npos) break;
    at = next + 3;
  }
  if (steps.size() <= 4) return path;
  return "… > " + steps[steps.size() - 3] + " > " + steps[steps.size() - 2] + " > " + steps.back();
}

std::string step(const std::string& roleName, const std::string& name, std::size_t index) {
  if (!name.empty()) return roleName + " \"" + name + "\"";
  return roleName + "[" + std::to_string(index) + "]";
}

// Below `parent`, each element a reader reaches: what shows, and what a shown scroll pane holds
// out of view.
void readBelow(const Element& parent, AtspiRole parentRole, bool inShownScroller, const std::vector<int>& indices,
               const std::string& path, std::vector<ReadElement>& out) {
  const std::vector<Element> children = parent.children();
  for (std::size_t i = 0; i < children.size(); ++i) {
    const Element& child = children[i];
    const atspi::States states = child.states();
    if (!atspi::reachable(states, inShownScroller)) continue;
    ReadElement read;
    read.element = child;
    read.role = child.role();
    read.name = child.name();
    read.indices = indices;
    read.indices.push_back(static_cast<int>(i));
    // From the nearest named element down, which is what a reader tells apart.
    const std::string here = step(child.roleName(), read.name, i);
    read.path = read.name.empty() && !path.empty() ? path + " > " + here : here;
    read.painted = parentRole == ATSPI_ROLE_DRAWING_AREA;
    read.showing = states.has(ATSPI_STATE_SHOWING);
    // Asked only of what implements it: the bridge complains of any other question.
    const std::vector<std::string> interfaces = child.interfaces();
    auto implements = [&](const char* name) {
      return std::find(interfaces.begin(), interfaces.end(), name) != interfaces.end();
    };
    if (implements("org.a11y.atspi.Action")) read.actions = static_cast<int>(child.actions().size());
    if ((takesTaps(read.role) || read.painted) && implements("org.a11y.atspi.Component")) read.extents = child.extents();
    out.push_back(read);
    const bool scroller = inShownScroller || (states.has(ATSPI_STATE_SHOWING) && (read.role == ATSPI_ROLE_SCROLL_PANE ||
                                                                                 read.role == ATSPI_ROLE_VIEWPORT));
    readBelow(child, read.role, scroller, read.indices, read.path, out);
  }
}

// The elements of the process's windows that a reader reaches, in the order it meets them.
std::vector<ReadElement> readShell() {
  std::vector<ReadElement> read;
  atspi::whileMainLoopRuns([&] {
    const Element application = atspi::applicationOfProcess(getpid());
    if (!application) throw ScreenTestFailure("The shell shows in no accessibility tree.");
    readBelow(application, ATSPI_ROLE_APPLICATION, false, {}, "", read);
  });
  return read;
}

// The widget behind an element, found the way the bridge found the element: the same child
// at each step from the root of the process's accessibility tree.
Gtk::Widget* widgetAt(const std::vector<int>& indices) {
  AtkObject* node = ATK_OBJECT(g_object_ref(atk_get_root()));
  for (int index : indices) {
    AtkObject* child = node ? atk_object_ref_accessible_child(node, index) : nullptr;
    g_object_unref(node);
    node = child;
    if (!node) return nullptr;
  }
  GtkWidget* widget = GTK_IS_ACCESSIBLE(node) ? gtk_accessible_get_widget(GTK_ACCESSIBLE(node)) : nullptr;
  g_object_unref(node);
  return widget ? Glib::wrap(widget) : nullptr;
}

bool keyed(Gtk::Widget& widget) {
  const std::string name = widget.get_name();
  return !name.empty() && name != G_OBJECT_TYPE_NAME(widget.gobj()) && name.rfind("gtkmm__", 0) != 0;
}

// The widget's type and the keys of the nearest keyed widgets around it, innermost first.
std::string describe(Gtk::Widget* widget) {
  if (!widget) return "nothing";
  std::string text = G_OBJECT_TYPE_NAME(widget->gobj());
  if (text.rfind("gtkmm__", 0) == 0) text = text.substr(7);
  int keys = 0;
  for (Gtk::Widget* around = widget; around && keys < 2; around = around->get_parent()) {
    if (!keyed(*around)) continue;
    text += (keys == 0 && around == widget ? " \"" : " in \"") + std::string(around->get_name()) + "\"";
    ++keys;
  }
  return text;
}

bool blank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

// Whether `name` is only GTK's word for a picture the widget shows ("Add" for a plus, "Up" for
// an arrow) while its tooltip says what it does ("Zoom in", "Run command").
bool namedByItsPicture(Gtk::Widget* widget, const std::string& name) {
  if (!widget || name.empty()) return false;
  const Glib::ustring tooltip = widget->get_tooltip_text();
  if (tooltip.empty() || tooltip == name) return false;
  std::function<bool(GtkWidget*)> shows = [&](GtkWidget* at) {
    if (GTK_IS_IMAGE(at)) {
      const gchar* read = atk_object_get_name(gtk_widget_get_accessible(at));
      return read && name == read;
    }
    if (!GTK_IS_CONTAINER(at)) return false;
    GList* children = gtk_container_get_children(GTK_CONTAINER(at));
    bool found = false;
    for (GList* child = children; child && !found; child = child->next) found = shows(GTK_WIDGET(child->data));
    g_list_free(children);
    return found;
  };
  return shows(widget->gobj());
}

// The rules every element keeps; one line per element that breaks one.
std::vector<std::string> faultsOf(const std::vector<ReadElement>& elements) {
  std::vector<std::string> faults;
  for (const ReadElement& read : elements) {
    Gtk::Widget* widget = widgetAt(read.indices);
    const std::string where = tail(read.path) + " (" + describe(widget) + ")";
    const bool acts = takesTaps(read.role) || takesInput(read.role) || read.painted || read.actions > 0;
    if (acts && blank(read.name)) faults.push_back("no name: " + where);
    // An icon's file name ("system-search-symbolic") is nothing a reader can say.
    if (acts && (read.name.ends_with("-symbolic") || namedByItsPicture(widget, read.name))) {
      faults.push_back("named by its icon: " + where);
    }
    if (takesTaps(read.role) || read.painted) {
      if (!read.extents) faults.push_back("no extents: " + where);
      if (read.actions == 0) faults.push_back("no action: " + where);
    }
  }
  return faults;
}

// What the screen reads as, for comparing two ways of acting: every showing element's role and
// name, in order.
std::string readingOf(const std::vector<ReadElement>& elements) {
  std::string reading;
  for (const ReadElement& read : elements) reading += std::to_string(read.role) + ":" + read.name + "\n";
  return reading;
}

const ReadElement* findByPath(const std::vector<ReadElement>& elements, const std::string& path) {
  for (const ReadElement& read : elements) {
    if (read.path == path) return &read;
  }
  return nullptr;
}

std::vector<unsigned char> pixelsAround(Gtk::Window& window, const Gdk::Rectangle& area) {
  const int width = window.get_allocated_width();
  const int height = window.get_allocated_height();
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
  {
    auto context = Cairo::Context::create(surface);
    gtk_widget_draw(GTK_WIDGET(window.gobj()), context->cobj());
  }
  surface->flush();
  std::vector<unsigned char> pixels;
  const int left = std::clamp(area.get_x() - 4, 0, width);
  const int right = std::clamp(area.get_x() + area.get_width() + 4, 0, width);
  const int top = std::clamp(area.get_y() - 4, 0, height);
  const int bottom = std::clamp(area.get_y() + area.get_height() + 4, 0, height);
  for (int y = top; y < bottom; ++y) {
    const unsigned char* row = surface->get_data() + static_cast<std::size_t>(y) * surface->get_stride();
    pixels.insert(pixels.end(), row + left * 4, row + right * 4);
  }
  return pixels;
}

// The keyboard on the page that is open: the focus is in it, Tab moves it on within it with a
// ring that can be seen, and Shift+Tab brings it back.
std::vector<std::string> keyboardFaults(HomeWalk& walk) {
  std::vector<std::string> faults;
  Gtk::Window& window = walk.shell().window();
  Gtk::Widget* page = walk.shownOverHome();
  auto inPage = [&](Gtk::Widget* widget) { return widget && page && (widget == page || widget->is_ancestor(*page)); };
  // What has the focus is something a reader can name, not a bare container.
  auto unnamed = [](Gtk::Widget* widget) {
    const char* name = atk_object_get_name(gtk_widget_get_accessible(widget->gobj()));
    return !name || blank(name);
  };
  Gtk::Widget* first = window.get_focus();
  if (!inPage(first)) {
    faults.push_back("the focus is not in the page when it opens: it is on " + describe(first));
    return faults;
  }
  if (unnamed(first)) faults.push_back("the focus is on something without a name when the page opens: " + describe(first));
  pressKey(window, GDK_KEY_Tab);
  pumpFrame(window);
  Gtk::Widget* next = window.get_focus();
  if (!inPage(next)) {
    faults.push_back("Tab takes the focus out of the page, to " + describe(next));
    return faults;
  }
  if (unnamed(next)) faults.push_back("Tab puts the focus on something without a name: " + describe(next));
  if (next == first) return faults;  // the page has one control
  // The ring: the focused control reads differently with the focus shown than without it.
  Gtk::Allocation area = next->get_allocation();
  int x = 0, y = 0;
  next->translate_coordinates(window, 0, 0, x, y);
  const Gdk::Rectangle onWindow(x, y, area.get_width(), area.get_height());
  gtk_window_set_focus_visible(window.gobj(), TRUE);
  const std::vector<unsigned char> shown = pixelsAround(window, onWindow);
  gtk_window_set_focus_visible(window.gobj(), FALSE);
  const std::vector<unsigned char> hidden = pixelsAround(window, onWindow);
  gtk_window_set_focus_visible(window.gobj(), TRUE);
  if (shown == hidden) faults.push_back("no focus ring shows on " + describe(next));
  pressKey(window, GDK_KEY_Tab, GDK_SHIFT_MASK);
  pumpFrame(window);
  if (window.get_focus() != first) {
    faults.push_back("Shift+Tab does not bring the focus back to " + describe(first) + ": it is on " +
                     describe(window.get_focus()));
  }
  return faults;
}

// The screen after an item's tap and after its action, each from a page opened afresh.
std::optional<std::string> tapAndActionDiffer(HomeWalk& walk, const std::string& id, const ReadElement& item) {
  auto afterActing = [&](bool tap) -> std::optional<std::string> {
    walk.open(id);
    const std::vector<ReadElement> now = readShell();
    const ReadElement* found = findByPath(now, item.path);
    if (!found || !found->extents) return std::nullopt;
    if (tap) {
      int left = 0, top = 0;
      walk.shell().window().get_window()->get_origin(left, top);
      const auto [x, y] = found->extents->middle();
      clickAt(walk.shell().window(), {static_cast<double>(x - left), static_cast<double>(y - top)});
    } else {
      bool done = false;
      atspi::whileMainLoopRuns([&] { done = found->element.doAction(0); });
      if (!done) return "the action was refused";
    }
    walk.waitUntilStill();
    const std::string reading = readingOf(readShell());
    walk.back();
    return reading;
  };
  const std::optional<std::string> tapped = afterActing(true);
  const std::optional<std::string> acted = afterActing(false);
  if (!tapped || !acted) return std::string("it is not there when the page opens again");
  if (*tapped != *acted) return std::string("its action does not do what a tap does");
  return std::nullopt;
}

TEST(AccessibilityTest, EveryPageNamesItsControlsAndLetsTheKeyboardIn) {
  WalkedShell shell;
  HomeWalk walk(shell);
  // As for a user of the keyboard, who has pressed keys before: the focus is shown.
  pressKey(shell.window(), GDK_KEY_Shift_L);
  std::ostringstream report;
  std::set<std::string> seen;
  auto note = [&](const std::string& where, const std::vector<std::string>& faults) {
    for (const std::string& fault : faults) report << where << ": " << fault << "\n";
  };
  // What the shell shows around every page is told once, where it was first seen.
  auto noteElements = [&](const std::string& where, const std::vector<std::string>& faults) {
    std::vector<std::string> fresh;
    for (const std::string& fault : faults) {
      if (seen.insert(fault).second) fresh.push_back(fault);
    }
    note(where, fresh);
  };
  noteElements("home", faultsOf(readShell()));
  for (const WalkDestination& destination : HomeWalk::destinations()) {
    try {
      walk.open(destination.id);
      const std::vector<ReadElement> elements = readShell();
      noteElements(destination.id, faultsOf(elements));
      note(destination.id, keyboardFaults(walk));
      std::vector<ReadElement> painted;
      for (const ReadElement& read : elements) {
        // A tap reaches what is on screen.
        if (read.painted && read.showing && read.actions > 0 && read.extents) painted.push_back(read);
      }
      walk.back();
      for (const ReadElement& item : painted) {
        if (auto differs = tapAndActionDiffer(walk, destination.id, item)) note(destination.id, {*differs + ": " + item.path});
      }
    } catch (const ScreenTestFailure& failure) {
      report << destination.id << ": " << failure.what() << "\n";
      if (!walk.atHome()) break;
    }
  }
  EXPECT_EQ(report.str(), "");
}

}  // namespace
}  // namespace diro::testing
