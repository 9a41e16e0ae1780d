// Every destination, once closed, leaves none of its widgets alive: each widget that got a
// parent while the destination was open (its page, what the page built later, its dialogs) is
// freed once the tab that kept it is discarded, unless it is part of what the window still shows.
// The destinations are split over parts that run side by side (walk_widget_lifetime_test is the
// first, walk_widget_lifetime_test_part<N> the others), each a program of its own.

#include <diro/testing/walk/home_walk.h>
#include <diro/testing/walk/soak_step.h>

#include <diro/testing/screen.h>

#include <glib-object.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace diro::testing {
namespace {

// Every widget that gets a parent while the recorder lives, with the destination that was open
// then, until the widget is freed.
class ParentedWidgets {
 public:
  ParentedWidgets() {
    signal_ = g_signal_lookup("parent-set", GTK_TYPE_WIDGET);
    hook_ = g_signal_add_emission_hook(signal_, 0, &ParentedWidgets::parented, this, nullptr);
  }
  ~ParentedWidgets() {
    g_signal_remove_emission_hook(signal_, hook_);
    // Stolen, not cleared: clearing runs freed(), which would take the entry off the list walked here.
    for (auto& [object, source] : live_) delete static_cast<Entry*>(g_object_steal_qdata(object, quark()));
  }
  ParentedWidgets(const ParentedWidgets&) = delete;
  ParentedWidgets& operator=(const ParentedWidgets&) = delete;

  void setSource(std::string source) { source_ = std::move(source); }

  // What widgets of `source` are alive outside `window`, by the type of the widget at the top
  // of the tree each is in ("GtkBox under DiroPage (ref 2)": counts).
  std::map<std::string, int> aliveOutside(const std::string& source, GtkWidget* window) const {
    std::map<std::string, int> found;
    for (const auto& [object, from] : live_) {
      if (from != source) continue;
      GtkWidget* widget = GTK_WIDGET(object);
      GtkWidget* top = topOf(widget);
      // GTK keeps one tooltip window a display and fills it anew for each tooltip.
      if (top == window || g_type_is_a(G_OBJECT_TYPE(top), g_type_from_name("GtkTooltipWindow"))) continue;
      std::ostringstream key;
      key << G_OBJECT_TYPE_NAME(object) << " under " << G_OBJECT_TYPE_NAME(top) << " \"" << gtk_widget_get_name(top)
          << "\" (ref " << G_OBJECT(top)->ref_count << ")";
      ++found[key.str()];
    }
    return found;
  }

 private:
  // The top of the tree `widget` is in; a popover or a menu counts as part of the widget it
  // belongs to (it lives in the window's own layer, or in a window of its own).
  static GtkWidget* topOf(GtkWidget* widget) {
    GtkWidget* at = widget;
    for (int depth = 0; depth < 1000; ++depth) {
      GtkWidget* next = nullptr;
      if (GTK_IS_POPOVER(at)) next = gtk_popover_get_relative_to(GTK_POPOVER(at));
      if (!next && GTK_IS_MENU(at)) next = gtk_menu_get_attach_widget(GTK_MENU(at));
      if (!next) next = gtk_widget_get_parent(at);
      if (!next) return at;
      at = next;
    }
    return at;
  }

  static GQuark quark() { return g_quark_from_static_string("diro-test-parented-widget"); }

  static gboolean parented(GSignalInvocationHint*, guint, const GValue* values, gpointer self) {
    auto* recorder = static_cast<ParentedWidgets*>(self);
    GObject* object = G_OBJECT(g_value_get_object(&values[0]));
    if (recorder->source_.empty() || recorder->live_.contains(object)) return TRUE;
    recorder->live_.emplace(object, recorder->source_);
    // The qdata goes when the object is finalized; it takes the widget off the list.
    g_object_set_qdata_full(object, quark(), new Entry{recorder, object}, &ParentedWidgets::freed);
    return TRUE;
  }

  struct Entry {
    ParentedWidgets* recorder;
    GObject* object;
  };
  static void freed(gpointer data) {
    auto* entry = static_cast<Entry*>(data);
    entry->recorder->live_.erase(entry->object);
    delete entry;
  }

  guint signal_ = 0;
  gulong hook_ = 0;
  std::string source_;
  std::unordered_map<GObject*, std::string> live_;
};

// As many as the test list in CMakeLists.txt registers.
constexpr int kParts = 4;

class WidgetLifetimeTest : public ::testing::TestWithParam<int> {};

TEST_P(WidgetLifetimeTest, AClosedDestinationLeavesNoWidgetAlive) {
  const std::vector<WalkDestination> destinations = HomeWalk::shard(GetParam(), kParts);
  ASSERT_FALSE(destinations.empty());
  WalkedShell shell;
  HomeWalk walk(shell);
  ParentedWidgets widgets;
  std::string previous;
  auto checkPrevious = [&] {
    if (previous.empty()) return;
    for (int i = 0; i < 20; ++i) pump();
    for (const auto& [what, count] : widgets.aliveOutside(previous, GTK_WIDGET(shell.window().gobj()))) {
      ADD_FAILURE() << "\"" << previous << "\" left " << count << " " << what << " alive.";
    }
  };
  for (const WalkDestination& destination : destinations) {
    SCOPED_TRACE(destination.id);
    widgets.setSource(destination.id);
    try {
      walk.open(destination.id);
      checkPrevious();
      interactOnce(walk);
      walk.back();
      previous = destination.id;
    } catch (const ScreenTestFailure& failure) {
      ADD_FAILURE() << failure.what();
      if (!walk.atHome()) break;
    }
  }
  widgets.setSource("again");
  walk.open(destinations.front().id);
  checkPrevious();
  walk.back();
}

INSTANTIATE_TEST_SUITE_P(Walk, WidgetLifetimeTest, ::testing::Range(0, kParts),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "part" + std::to_string(info.param + 1);
                         });

}  // namespace
}  // namespace diro::testing
