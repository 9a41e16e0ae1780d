#include <diro/testing/readable_text.h>
#include <diro/testing/screen.h>
#include <diro/ui/scheduling.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <gdk/gdkkeysyms.h>
#include <gtkmm/box.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>

#include <memory>
#include <string>
#include <vector>

namespace diro::testing {
namespace {

using namespace std::chrono_literals;

class ScreenKitTest : public ::testing::Test {
 protected:
  TestWindow window;
  Gtk::Box content{Gtk::ORIENTATION_VERTICAL};
  Gtk::Button save{"Save"};
  Gtk::Entry name;
  Gtk::Label hint{"Hint"};
  int saves = 0;

  void SetUp() override {
    ui::setKey(save, "save");
    ui::setKey(name, "name");
    ui::setKey(hint, "hint");
    content.pack_start(save);
    content.pack_start(name);
    content.pack_start(hint);
    save.signal_clicked().connect([this] { ++saves; });
    window.show(content);
  }
};

TEST_F(ScreenKitTest, FindNamesTheMissingKeyOrTheWrongType) {
  EXPECT_EQ(&find<Gtk::Button>(window, "save"), &save);
  try {
    find(window, "missing");
    FAIL() << "found a key that is not there";
  } catch (const ScreenTestFailure& failure) {
    EXPECT_STREQ(failure.what(), "No shown widget has the key \"missing\".");
  }
  EXPECT_THROW(find<Gtk::Button>(window, "hint"), ScreenTestFailure);
  hint.hide();
  EXPECT_EQ(maybeFind(window, "hint"), nullptr);
  EXPECT_EQ(maybeFind(window, "hint", ui::Reach::all), &hint);
}

TEST_F(ScreenKitTest, PressRefusesButtonsAUserCouldNotPress) {
  press(window, "save");
  EXPECT_EQ(saves, 1);
  save.set_sensitive(false);
  EXPECT_THROW(press(save), ScreenTestFailure);
  save.set_sensitive(true);
  content.hide();
  EXPECT_THROW(press(save), ScreenTestFailure);
  EXPECT_EQ(saves, 1);
}

// A page that rebuilds its button between the frames a press waits for (a save finishing, a
// list refreshing) must neither have freed memory touched nor the wrong button pressed.
TEST(ScreenKitRebuildTest, AButtonRebuiltWhileBeingAimedAtIsPressedAnewByKeyOrRefusedByReference) {
  TestWindow window;
  Gtk::Box content{Gtk::ORIENTATION_VERTICAL};
  std::unique_ptr<Gtk::Button> button;
  std::vector<std::string> presses;
  int generation = 0;
  auto build = [&] {
    button = std::make_unique<Gtk::Button>("Save");
    ui::setKey(*button, "save");
    button->signal_clicked().connect([&presses, made = ++generation] { presses.push_back("button " + std::to_string(made)); });
    content.pack_start(*button, Gtk::PACK_SHRINK);
    button->show();
  };
  build();
  window.show(content);
  pumpFrame(window);

  // By its key: rebuilt on the second frame, after the press found it.
  ui::addPostFrameCallback(window, [&] { ui::addPostFrameCallback(window, build); });
  press(window, "save");
  EXPECT_EQ(presses, std::vector<std::string>{"button 2"});

  // By a reference that the rebuild leaves dangling: a failure that says so.
  ui::addPostFrameCallback(window, build);
  try {
    press(*button);
    FAIL() << "a button taken apart was pressed";
  } catch (const ScreenTestFailure& failure) {
    EXPECT_STREQ(failure.what(),
                 "The widget \"save\" was taken apart before it could be pressed: press it by its key, or wait "
                 "until the page has settled.");
  }
  EXPECT_EQ(presses, std::vector<std::string>{"button 2"});
  press(window, "save");
  EXPECT_EQ(presses, (std::vector<std::string>{"button 2", "button 3"}));
}

// A button that moves while the pointer travels to it (a margin that follows a height measured
// late) is followed there and pressed; the spot it left is not.
TEST(ScreenKitMovingTest, AButtonThatMovesAsThePointerArrivesIsFollowed) {
  TestWindow window;
  Gtk::EventBox area;
  area.add_events(Gdk::POINTER_MOTION_MASK);
  Gtk::Box column{Gtk::ORIENTATION_VERTICAL};
  Gtk::Button below{"Below"};
  Gtk::Button save{"Save"};
  save.set_margin_top(200);
  ui::setKey(save, "save");
  column.pack_start(save, Gtk::PACK_SHRINK);
  column.pack_start(below, Gtk::PACK_SHRINK);
  area.add(column);
  std::vector<std::string> presses;
  save.signal_clicked().connect([&] { presses.push_back("save"); });
  below.signal_clicked().connect([&] { presses.push_back("below"); });
  bool moved = false;
  area.signal_motion_notify_event().connect([&](GdkEventMotion*) {
    if (!moved) save.set_margin_top(40);
    moved = true;
    return false;
  });
  window.show(area);
  press(window, "save");
  EXPECT_TRUE(moved);
  EXPECT_EQ(presses, std::vector<std::string>{"save"});
}

// On a loaded machine the loop can be kept for seconds between a frame's start and its paint
// (the page's own work, the processor given to other programs): the pointer's move is handed
// out by that frame all the same, and the kit waits for it instead of giving up.
TEST_F(ScreenKitTest, APointerMoveWaitsOutFramesHeldUpForSeconds) {
  pumpFrame(window);
  const WindowPoint onSave = pointOnScreen(save);
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window.window().gobj()));
  ASSERT_NE(clock, nullptr);
  int heldUp = 0;
  // Each frame, once it has started: work above the priority of drawing holds the loop.
  const gulong holding = g_signal_connect_swapped(
      clock, "flush-events", G_CALLBACK(+[](int* frames) {
        ++*frames;
        g_idle_add_full(
            G_PRIORITY_DEFAULT,
            [](gpointer) -> gboolean {
              g_usleep(G_USEC_PER_SEC * 5 / 2);
              return G_SOURCE_REMOVE;
            },
            nullptr, nullptr);
      }),
      &heldUp);
  hover(window, onSave);
  g_signal_handler_disconnect(clock, holding);
  EXPECT_GT(heldUp, 0);
  EXPECT_TRUE(save.get_state_flags() & Gtk::STATE_FLAG_PRELIGHT);
}

TEST_F(ScreenKitTest, ADropDownChoiceGoesThroughItsMenu) {
  Gtk::ComboBoxText colours;
  ui::setKey(colours, "colours");
  for (const char* colour : {"Red", "Green", "Blue"}) colours.append(colour);
  colours.set_active(0);
  std::vector<std::string> chosen;
  colours.signal_changed().connect([&] { chosen.push_back(colours.get_active_text()); });
  content.pack_start(colours);
  colours.show();
  pumpFrame(window);

  chooseInDropDown(colours, "Blue");
  pump();
  EXPECT_EQ(chosen, std::vector<std::string>{"Blue"});
  EXPECT_THROW(chooseInDropDown(colours, "Purple"), ScreenTestFailure);
  colours.set_sensitive(false);
  EXPECT_THROW(chooseInDropDown(colours, "Red"), ScreenTestFailure) << "a user cannot open it";
  EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(ScreenKitTest, TypingInsertsAtTheCursor) {
  typeInto(name, "Ada");
  name.set_position(0);
  typeInto(name, "Lady ");
  EXPECT_EQ(name.get_text(), "Lady Ada");
  name.select_region(5, 8);
  typeInto(name, "Grace");
  EXPECT_EQ(name.get_text(), "Lady Grace");
  name.set_editable(false);
  EXPECT_THROW(typeInto(name, "x"), ScreenTestFailure);
}

// A touch area below a spacer, so that window and area coordinates differ.
class ScreenKitTouchTest : public ::testing::Test {
 protected:
  struct Seen {
    GdkEventType type;
    std::uintptr_t sequence;
    double windowX;
    double windowY;
    std::uint32_t time;
  };

  TestWindow window;
  Gtk::Box content{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label spacer{"spacer"};
  Gtk::EventBox area;
  std::vector<Seen> seen;

  void SetUp() override {
    spacer.set_size_request(-1, 100);
    content.pack_start(spacer, Gtk::PACK_SHRINK);
    area.set_visible_window(true);
    area.add_events(Gdk::TOUCH_MASK);
    content.pack_start(area, Gtk::PACK_EXPAND_WIDGET);
    area.signal_touch_event().connect([this](GdkEventTouch* event) {
      int areaX = 0;
      int areaY = 0;
      area.translate_coordinates(window.window(), 0, 0, areaX, areaY);
      seen.push_back(Seen{event->type, reinterpret_cast<std::uintptr_t>(event->sequence),
                          event->x + areaX, event->y + areaY, event->time});
      return true;
    });
    window.show(content);
  }
};

TEST_F(ScreenKitTouchTest, ASwipeIsOneFingerGoingDownMovingAndLiftingAtWindowPoints) {
  swipe(area, 7, {20, 300}, {120, 340}, 1000, 500, 1);
  ASSERT_EQ(seen.size(), 3u);
  const GdkEventType types[] = {GDK_TOUCH_BEGIN, GDK_TOUCH_UPDATE, GDK_TOUCH_END};
  const double xs[] = {20, 70, 120};
  const double ys[] = {300, 320, 340};
  const std::uint32_t times[] = {1000, 1250, 1500};
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].type, types[i]) << i;
    EXPECT_EQ(seen[i].sequence, 7u) << i;
    EXPECT_DOUBLE_EQ(seen[i].windowX, xs[i]) << i;
    EXPECT_DOUBLE_EQ(seen[i].windowY, ys[i]) << i;
    EXPECT_EQ(seen[i].time, times[i]) << i;
  }
}

TEST_F(ScreenKitTouchTest, FingersAreTheirOwnSequencesAndHiddenTargetsAreRefused) {
  touch(area, TouchPhase::begin, 1, {10, 200}, 10);
  touch(area, TouchPhase::begin, 2, {200, 200}, 20);
  touch(area, TouchPhase::cancel, 1, {10, 200}, 30);
  touch(area, TouchPhase::end, 2, {200, 250}, 40);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[2].type, GDK_TOUCH_CANCEL);
  EXPECT_EQ(seen[2].sequence, 1u);
  EXPECT_EQ(seen[3].sequence, 2u);
  area.hide();
  EXPECT_THROW(touch(area, TouchPhase::begin, 3, {10, 200}, 50), ScreenTestFailure);
  Gtk::EventBox loose;
  EXPECT_THROW(swipe(loose, 4, {0, 0}, {10, 0}, 0, 100), ScreenTestFailure);
}

TEST_F(ScreenKitTest, TypingMakesEveryCharacterWithTheKeysThatMakeIt) {
  // Capitals need Shift; characters no key of the keyboard makes are put on a spare key.
  typeInto(name, "Zoë paid 5€");
  EXPECT_EQ(name.get_text(), "Zoë paid 5€");
  int activations = 0;
  name.signal_activate().connect([&activations] { ++activations; });
  typeInto(name, "\n");
  EXPECT_EQ(activations, 1);
  pressKey(window, GDK_KEY_a, GDK_CONTROL_MASK);  // select all, as the keyboard does
  typeInto(name, "x");
  EXPECT_EQ(name.get_text(), "x");
}

// What the window system finds under the pointer takes the input, whatever the test meant.
class ScreenKitCoverTest : public ::testing::Test {
 protected:
  TestWindow window;
  Gtk::Overlay overlay;
  Gtk::Button beneath{"Beneath"};
  Gtk::EventBox cover;
  int clicks = 0;

  void SetUp() override {
    beneath.signal_clicked().connect([this] { ++clicks; });
    ui::setKey(cover, "cover");
    cover.set_visible_window(true);
    cover.set_size_request(120, 120);
    cover.set_halign(Gtk::ALIGN_CENTER);
    cover.set_valign(Gtk::ALIGN_CENTER);
    cover.add_events(Gdk::TOUCH_MASK);
    overlay.add(beneath);
    overlay.add_overlay(cover);
    window.show(overlay);
  }
};

TEST_F(ScreenKitCoverTest, ACoveredButtonIsNotPressedAndTheCoverIsNamed) {
  try {
    press(beneath);
    FAIL() << "a covered button was pressed";
  } catch (const ScreenTestFailure& failure) {
    EXPECT_NE(std::string(failure.what()).find("\"cover\""), std::string::npos) << failure.what();
  }
  EXPECT_EQ(clicks, 0);
  // Away from the cover the same button takes a click.
  clickAt(window, {10, 10});
  EXPECT_EQ(clicks, 1);
}

TEST_F(ScreenKitCoverTest, ATouchGoesToTheWindowUnderTheFingerNotToItsTarget) {
  int coverTouches = 0;
  cover.signal_touch_event().connect([&coverTouches](GdkEventTouch*) {
    ++coverTouches;
    return true;
  });
  // Meant for the button, but the cover lies there.
  touch(beneath, TouchPhase::begin, 5, {180, 360}, 10);
  touch(beneath, TouchPhase::end, 5, {180, 360}, 20);
  pump();
  EXPECT_EQ(coverTouches, 2);
  cover.hide();
  touch(beneath, TouchPhase::begin, 6, {180, 360}, 30);
  touch(beneath, TouchPhase::end, 6, {180, 360}, 40);
  pump();
  EXPECT_EQ(coverTouches, 2);
}

TEST(ScreenKitScrollTest, AButtonOutOfViewIsScrolledIntoViewWithTheWheel) {
  TestWindow window;
  Gtk::ScrolledWindow scrolled;
  Gtk::Box column{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label tall{"Tall"};
  Gtk::Button last{"Last"};
  tall.set_size_request(-1, 3000);
  column.pack_start(tall, Gtk::PACK_SHRINK);
  column.pack_start(last, Gtk::PACK_SHRINK);
  scrolled.add(column);
  int clicks = 0;
  last.signal_clicked().connect([&clicks] { ++clicks; });
  last.set_can_focus(false);  // else the window's first focus scrolls to it
  window.show(scrolled);
  ASSERT_EQ(scrolled.get_vadjustment()->get_value(), 0);
  press(last);
  EXPECT_EQ(clicks, 1);
  EXPECT_GT(scrolled.get_vadjustment()->get_value(), 2000);
  // And the wheel over the list scrolls it back.
  scroll(scrolled, -50);
  EXPECT_EQ(scrolled.get_vadjustment()->get_value(), 0);
}

TEST(ScreenKitKeyboardTest, KeysGoToTheWindowTheyAreSentToAndItsFocusedField) {
  TestWindow first;
  Gtk::Entry firstEntry;
  first.show(firstEntry);
  TestWindow second;
  Gtk::Entry secondEntry;
  second.show(secondEntry);
  typeInto(secondEntry, "two");
  typeInto(firstEntry, "one");  // the first window is brought forward and takes the keyboard
  pressKey(second, GDK_KEY_exclam);
  EXPECT_EQ(firstEntry.get_text(), "one");
  EXPECT_EQ(secondEntry.get_text(), "two!");
}

TEST(ScreenKitPumpTest, PumpUntilFailsTheTestWithWhatItWaitedFor) {
  EXPECT_NONFATAL_FAILURE(
      EXPECT_FALSE(pumpUntil([] { return false; }, "the impossible", 20ms)),
      "Timed out after 20 ms waiting for the impossible.");
}

// A text that just grew waits for its layout; the screenshot shows it laid out, and every
// way of reading drawn pixels copes with the wait.
TEST(ScreenKitScreenshotTest, AChangeWaitingForItsLayoutIsLaidOutBeforeItIsDrawn) {
  TestWindow window;
  Gtk::Box column{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label line("Short");
  column.pack_start(line, Gtk::PACK_SHRINK);
  window.show(column);
  line.set_text("A much longer line of text\nover two lines");
  saveScreenshot(window.window(), "screen-kit-grown");
  EXPECT_GT(line.get_allocated_height(), 20);
  line.set_text("Short again");
  (void)drawnPixel(window.window(), 1, 1);
  line.set_text("And longer once more, for the reading check");
  EXPECT_TRUE(findUnreadableText(window.window()).empty());
}

TEST(ScreenKitScreenshotTest, WidgetWithoutSizeCannotBePhotographed) {
  Gtk::Label loose("never shown");
  EXPECT_THROW(saveScreenshot(loose, "never"), ScreenTestFailure);
}

}  // namespace
}  // namespace diro::testing
