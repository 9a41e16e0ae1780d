// The dashboard's persona tabs and panes under Xvfb: a pane is built on its first selection and
// kept, the first one just after the first frame; another tab plays "navigation_switched" once,
// the selected one nothing.

#include <diro/shell/persona_panes.h>

#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <map>

namespace diro::shell {
namespace {

using diro::testing::find;
using diro::testing::press;
using sound::DiroOsSoundEvent;

// Two tests run DiroPersonaPanes in a real window through callbacks that record what it asks for.
// The first counts builds per persona and collects the sounds while tabs are pressed; the second
// notes how many frames were painted when a build happened. In both, tabs and panes are packed
// separately, and the main loop is pumped after the window is shown until pane 0 is built.
TEST(PersonaPanesTest, PanesAreBuiltOnFirstSelectionAndKept) {
  testing::TestWindow window;
  Gtk::Box root(Gtk::ORIENTATION_VERTICAL);
  testing::Presented presented(root, testing::allPresentations().front());
  // Counts rather than a set of ids, so a second build of one pane shows as 2; comparing the whole
  // map also catches a pane built too early.
  std::map<std::string, int> builds;
  std::vector<DiroOsSoundEvent> sounds;
  DiroPersonaPanes personas({.buildPane =
                                 [&](const DiroPersonaDestination& persona) -> Gtk::Widget* {
                                   ++builds[persona.id];
                                   auto* pane = Gtk::make_managed<Gtk::Label>(persona.title);
                                   ui::setKey(*pane, "pane-" + persona.id);
                                   return pane;
                                 },
                             .emitSound = [&](DiroOsSoundEvent event) { sounds.push_back(event); }});
  root.pack_start(personas.tabs(), Gtk::PACK_SHRINK);
  root.pack_start(personas.panes(), Gtk::PACK_EXPAND_WIDGET);
  window.show(root);
  ASSERT_TRUE(testing::pumpUntil([&] { return personas.built(0); }, "the first pane"));
  EXPECT_EQ(builds, (std::map<std::string, int>{{"kaelo", 1}}));
  EXPECT_EQ(personas.tabs().get_allocated_height(), DiroPersonaPanes::kTabRowHeight);

  press(root, "dash-persona-0-0");  // the selected one
  EXPECT_TRUE(sounds.empty());
  EXPECT_FALSE(personas.built(1));

  press(root, "dash-persona-0-1");
  EXPECT_EQ(sounds, (std::vector<DiroOsSoundEvent>{DiroOsSoundEvent::navigationSwitched}));
  EXPECT_EQ(builds, (std::map<std::string, int>{{"kaelo", 1}, {"word", 1}}));
  // The cast is unchecked and relies on panes() being a Gtk::Stack.
  auto& stack = static_cast<Gtk::Stack&>(personas.panes());
  EXPECT_EQ(stack.get_visible_child(), ui::findByKey(root, "pane-word"));
  EXPECT_FALSE(personas.built(2));

  // The keys pressed here fit the selected index followed by the tab's index: with tab 1 selected,
  // "1-0" goes back to the first tab and "0-1" returns. Neither builds, and each adds one sound,
  // giving 1 + 2 = 3.
  press(root, "dash-persona-1-0");
  press(root, "dash-persona-0-1");
  EXPECT_EQ(builds, (std::map<std::string, int>{{"kaelo", 1}, {"word", 1}}));
  EXPECT_EQ(sounds.size(), 3u);
  EXPECT_EQ(personas.selected(), 1);

  for (const char* label : {"Kaelo", "Word", "God"}) EXPECT_TRUE(testing::showsText(personas.tabs(), label)) << label;
  // The restyled tabs lay out again before the drawing.
  testing::pumpFrame(window.window());
  testing::saveScreenshot(window.window(), "dashboard-personas-360x720");
}

TEST(PersonaPanesTest, TheFirstFrameIsPaintedBeforeTheSelectedPaneIsBuilt) {
  // Frames the window has painted, counted from its frame clock as it paints them.
  int painted = 0;
  // Declared after the counter and so destroyed before it, as the paint handler keeps a raw
  // pointer to that counter.
  testing::TestWindow window;
  Gtk::Box root(Gtk::ORIENTATION_VERTICAL);
  // A widget has no frame clock until it is realized, so the handler can only be connected from
  // here.
  window.window().signal_realize().connect([&] {
    // The unary plus turns the captureless lambda into a plain function pointer, which G_CALLBACK
    // can cast; the counter travels as user data.
    g_signal_connect(gtk_widget_get_frame_clock(GTK_WIDGET(window.window().gobj())), "after-paint",
                     G_CALLBACK(+[](GdkFrameClock*, gpointer count) { ++*static_cast<int*>(count); }), &painted);
  });
  std::vector<int> paintedAtBuild;
  DiroPersonaPanes personas({.buildPane = [&](const DiroPersonaDestination&) -> Gtk::Widget* {
    paintedAtBuild.push_back(painted);
    return Gtk::make_managed<Gtk::Label>("pane");
  }});
  root.pack_start(personas.tabs(), Gtk::PACK_SHRINK);
  root.pack_start(personas.panes(), Gtk::PACK_EXPAND_WIDGET);
  // Packing the widgets builds nothing.
  EXPECT_FALSE(personas.built(0));
  window.show(root);
  ASSERT_TRUE(testing::pumpUntil([&] { return personas.built(0); }, "the first pane"));
  ASSERT_EQ(paintedAtBuild.size(), 1u);
  // A build ahead of any frame would have recorded 0; more than 1 is fine, since further frames
  // may come first.
  EXPECT_GE(paintedAtBuild.front(), 1);
  auto& stack = static_cast<Gtk::Stack&>(personas.panes());
  EXPECT_EQ(stack.get_visible_child_name(), "pane-0");
}

}  // namespace
}  // namespace diro::shell
