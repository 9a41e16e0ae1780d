// The walk's warning watch catches warnings whichever way they are logged: GTK logs some of its
// own (a gadget drawn or allocated with negative dimensions) structured, past GLib's default
// handler, and the gallery must still fail on them.

#include <diro/testing/walk/warning_watch.h>

#include <gtkmm/box.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/offscreenwindow.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace diro::testing {
namespace {

// A box whose padding is larger than the place it is given: GTK warns of negative content.
void allocateBoxBelowItsPadding() {
  Gtk::OffscreenWindow window;
  Gtk::Box box;
  auto style = Gtk::CssProvider::create();
  style->load_from_data("box { padding: 30px; }");
  box.get_style_context()->add_provider(style, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  window.add(box);
  window.show_all();
  Gtk::Allocation small(0, 0, 10, 10);
  box.size_allocate(small);
}

TEST(WarningWatchTest, CatchesWarningsLoggedEitherWay) {
  struct Case {
    const char* name;
    std::function<void()> log;
    const char* expected;  // the start of the line caught, or nullptr for nothing
  } cases[] = {
      {"an old-style warning", [] { g_log("Walk", G_LOG_LEVEL_WARNING, "%s", "plain"); }, "Walk-WARNING: plain"},
      {"a structured warning",
       [] { g_log_structured("Walk", G_LOG_LEVEL_WARNING, "MESSAGE", "%s", "structured"); },
       "Walk-WARNING: structured"},
      {"GTK's own negative content", allocateBoxBelowItsPadding, "Gtk-WARNING: Negative content"},
      {"a message", [] { g_log("Walk", G_LOG_LEVEL_MESSAGE, "%s", "only news"); }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WarningWatch watch;
    c.log();
    const std::vector<std::string> caught = watch.take();
    if (!c.expected) {
      EXPECT_TRUE(caught.empty()) << caught.front();
      continue;
    }
    ASSERT_FALSE(caught.empty());
    EXPECT_EQ(caught.front().rfind(c.expected, 0), 0u) << caught.front();
    EXPECT_TRUE(watch.take().empty()) << "take() forgets what it gave";
  }
}

TEST(WarningWatchTest, OnlyTheInnermostWatchRecordsAndNothingAfterTheLastEnds) {
  WarningWatch outer;
  {
    WarningWatch inner;
    g_log("Walk", G_LOG_LEVEL_WARNING, "%s", "inside");
    EXPECT_EQ(inner.take(), std::vector<std::string>{"Walk-WARNING: inside"});
  }
  EXPECT_TRUE(outer.take().empty());
  g_log("Walk", G_LOG_LEVEL_WARNING, "%s", "after");
  EXPECT_EQ(outer.take(), std::vector<std::string>{"Walk-WARNING: after"});
}

}  // namespace
}  // namespace diro::testing
