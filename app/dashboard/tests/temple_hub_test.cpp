// The temple hub as the user meets it: covers stepped through with the buttons under the stage,
// faces opened and closed, the cube turning (or, without animations, moving on a long drag),
// and the fan of categories over a sliding flat stage.

#include "suite_catalogue_fixture.h"

#include <diro/dashboard/temple_hub.h>
#include <diro/page_services/text_size.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/ui/frame_source.h>
#include <diro/ui/media_query.h>
#include <diro/ui/page_storage.h>
#include <diro/ui/paged_view.h>
#include <diro/ui/scaled_down_box.h>

#include <gtest/gtest.h>
#include <cairomm/context.h>
#include <gtkmm/label.h>
#include <gtkmm/settings.h>
#include <gtkmm/switch.h>

#include <cmath>

namespace diro::dashboard {
namespace {

using namespace std::chrono_literals;
using testing::shellCatalogue;

// Animations on for one test, off again after it (the tests' default).
struct Animations {
  // The GTK setting is process-wide, so a guard left alive would carry animations into later
  // tests. Create it before the press whose move is to be watched.
  Animations() { Gtk::Settings::get_default()->property_gtk_enable_animations() = true; }
  // Writes false instead of the value found on entry, so when two guards overlap, the end of the
  // inner one switches animations off for the outer one as well.
  ~Animations() { Gtk::Settings::get_default()->property_gtk_enable_animations() = false; }
};

// Holds one hub in a window, with time under the test's control. The optional members let a single
// test build the hub several times with different sizes and looks, calling close() between two
// calls of show().
class TempleHubTest : public ::testing::Test {
 protected:
  // Builds from the outside in: window, presentation, text size and page storage are in place on
  // root_ before the hub is created and packed into it, so the hub starts with its final
  // surroundings. The tests' defaults are flat covers, the first presentation and text at scale 1.
  void show(int width, int height, std::optional<std::string> initialCategory = std::nullopt, bool cube = false,
            const diro::testing::PresentationCase& look = diro::testing::allPresentations().front(),
            double textScale = 1.0) {
    window_.emplace(width, height);
    presented_.emplace(root_, look);
    textSize_.emplace(textScale, "/nonexistent/text-size");
    textScope_.emplace(page_services::DiroTextSizeScope::attach(root_, *textSize_));
    if (cube) {
      // A fresh Settings object replaces the one in force, so style and night have to be copied
      // from the look. Setting the cube flag alone would put the default style under a screenshot
      // named after another look.
      DiroDashPresentation::Settings settings;
      settings.visualStyle = look.style;
      settings.night = look.night;
      settings.templeCubeEnabled = true;
      presented_->presentation().update(settings);
    }
    storageScope_.emplace(storage_.attachTo(root_));
    // The callbacks capture this and only count, so a test can tell that a callback ran and how
    // often. The hub gets its frames from frames_, which moves only when a test calls advance().
    hub_.emplace(DiroDashTempleHubInputs{.sections = shellCatalogue(),
                                         .onClose = [this] { ++closed_; },
                                         .initialCategory = std::move(initialCategory),
                                         .onSuspendEyeTracking = [this] { ++suspended_; },
                                         .frames = &frames_});
    root_.pack_start(*hub_);
    window_->show(root_);
    settle();
  }
  // Takes down what show() built, hub first: it leaves root_ before it is destroyed, and the
  // scopes on root_ go after it. The storage, the text size controller, the frame source and both
  // counters stay, so counts run on across a second show().
  void close() {
    root_.remove(*hub_);
    hub_.reset();
    storageScope_.reset();
    textScope_.reset();
    presented_.reset();
    window_.reset();
  }
  // Several rounds, because handling events can ask for a layout and a layout can raise new
  // events. It does not advance frames_, so a move started by a press stays where it is until the
  // test moves time on. Needs a hub to be shown.
  void settle() {
    for (int i = 0; i < 3; ++i) {
      diro::testing::pump();
      diro::testing::pumpFrame(*hub_);
    }
  }
  std::string shownName() {
    return diro::testing::find<Gtk::Label>(*window_, "temple-category-name").get_text();
  }
  // Which of the four dots is drawn in the action colour.
  int litDot() {
    Gtk::Widget& dots = diro::testing::find<Gtk::Widget>(*window_, "temple-dots");
    const ui::Argb action = presented_->presentation().palette().action;
    int lit = -1;
    for (int i = 0; i < 4; ++i) {
      // Dots are sampled at x = 3, 16, 29 and 42, one every 13 pixels, and must match the action
      // colour exactly. With no match the result is -1, and a second match fails the test.
      if (diro::testing::drawnPixel(dots, 3 + 13 * i, 3) == action) {
        EXPECT_EQ(lit, -1) << "one dot only";
        lit = i;
      }
    }
    return lit;
  }
  void press(const std::string& key) {
    diro::testing::press(*window_, key);
    settle();
  }

  // Members are destroyed in reverse order, which matters for tests that end without close(): the
  // hub goes first, each scope goes before the object it was attached from, and root_ and frames_
  // outlive them all.
  ui::ManualFrameSource frames_;
  Gtk::Box root_;
  std::optional<diro::testing::TestWindow> window_;
  std::optional<diro::testing::Presented> presented_;
  ui::PageStorage storage_;
  std::optional<ui::ScopeAttachment> storageScope_;
  std::optional<page_services::DiroTextSizeController> textSize_;
  std::optional<ui::ScopeAttachment> textScope_;
  std::optional<DiroDashTempleHub> hub_;
  int closed_ = 0;
  int suspended_ = 0;
};

TEST(TempleHubArithmeticTest, CubeSideScaleAndOverlayOpacity) {
  // The cases agree with the shorter edge less 40, held between 1 and 520: 500 - 40 = 460, 1200 -
  // 40 = 1160 is cut to 520, and 30 - 40 = -10 is raised to 1 so that a tiny stage still has a
  // valid size.
  EXPECT_EQ(DiroDashTempleHub::cubeSide(600, 500), 460);
  EXPECT_EQ(DiroDashTempleHub::cubeSide(2000, 1200), 520);
  EXPECT_EQ(DiroDashTempleHub::cubeSide(30, 500), 1);
  // The scale is the same at t and 1 - t, and smallest halfway through a turn. The tolerance of
  // 5e-5 is there because the expected values are rounded to four decimals.
  for (auto [t, scale] : {std::pair{0.0, 1.0}, {0.1, 0.8925}, {0.9, 0.8925}, {0.25, 0.8093}, {0.75, 0.8093},
                          {0.5, 0.7955}}) {
    EXPECT_NEAR(DiroDashTempleHub::_cubeScale(t), scale, 5e-5) << t;
  }
  // The cases fit a half sine wave of height 0.13 between two pages: 0.01 of a page gives 0.13 x
  // sin(0.01 pi) = 0.0041, which is dropped, and 0.02 gives 0.0082, which is kept.
  EXPECT_NEAR(DiroDashTempleHub::curveOpacityAt(4000.5), 0.13, 1e-12);
  EXPECT_NEAR(DiroDashTempleHub::curveOpacityAt(3999.5), 0.13, 1e-12);
  EXPECT_EQ(DiroDashTempleHub::curveOpacityAt(4001), 0);
  EXPECT_EQ(DiroDashTempleHub::curveOpacityAt(4001.01), 0) << "below 0.005 nothing is drawn";
  EXPECT_GT(DiroDashTempleHub::curveOpacityAt(4001.02), 0.005);

  // A face is drawn up to about 83.6 degrees of turn, then left out.
  auto drawsSomething = [](double position) {
    auto picture = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, 100, 100);
    auto paint = Cairo::Context::create(picture);
    paint->set_source_rgb(1, 0, 0);
    paint->paint();
    // The target starts fully transparent and is three faces wide, so a face slid to either side
    // still has room and any pixel with alpha must come from paintCubeFace.
    auto target = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, 300, 100);
    auto cr = Cairo::Context::create(target);
    cr->translate(100 + (4001 - position) * 100, 0);  // where the paged view slid the page
    DiroDashTempleHub::paintCubeFace(cr, picture, 4001, position, 100);
    // Cairo may still hold pending drawing, so the surface is flushed before its bytes are read
    // directly.
    target->flush();
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 300; ++x) {
        if (target->get_data()[y * target->get_stride() + x * 4 + 3] != 0) return true;
      }
    }
    return false;
  };
  // A whole page away is a quarter turn. Thus 0.92 of a page is 82.8 degrees and still drawn,
  // while 0.94 is 84.6 degrees and left out; the two cases lie close on either side of the limit.
  EXPECT_TRUE(drawsSomething(4001));
  EXPECT_TRUE(drawsSomething(4000.5));
  EXPECT_TRUE(drawsSomething(4000.08)) << "cos(0.92 pi / 2) = 0.125";
  EXPECT_FALSE(drawsSomething(4000.06)) << "cos(0.94 pi / 2) = 0.094: nearly edge-on";
  EXPECT_FALSE(drawsSomething(4000));
  EXPECT_FALSE(drawsSomething(4002.2));
}

TEST_F(TempleHubTest, PreviousAndNextStepEndlesslyAndTheDotsFollow) {
  show(1440, 900);
  EXPECT_EQ(shownName(), "Spiritual Life");
  EXPECT_EQ(litDot(), 0);
  EXPECT_TRUE(diro::testing::maybeFind(*window_, "temple-hub-bar"));
  press("temple-previous");
  EXPECT_EQ(shownName(), "Library");
  EXPECT_EQ(litDot(), 3);
  // The page number runs on below its start while the category wraps round, so stepping back from
  // the first cover is a move of one page, not a run across three.
  EXPECT_EQ(hub_->pages().currentPage().value(), DiroDashTempleHub::kFirstPage - 1) << "before the first page";
  press("temple-next");
  EXPECT_EQ(shownName(), "Spiritual Life");
  EXPECT_EQ(litDot(), 0);
  press("temple-previous");
  press("temple-previous");
  EXPECT_EQ(shownName(), "Life & Tools");
  EXPECT_TRUE(diro::testing::maybeFind(*window_, "temple-group-life")) << "its cover in view";
  EXPECT_EQ(closed_, 0);
}

TEST_F(TempleHubTest, TheBottomBarKeepsClearOfTheSystemInsets) {
  ui::MediaQuery media({.width = 360, .height = 720, .padding = {.left = 10, .bottom = 30}});
  // Attached before show(), so the hub is built with the insets already known. The scope is
  // declared after the media query and therefore detaches before the query is destroyed.
  ui::ScopeAttachment mediaScope = media.attachTo(root_);
  show(360, 720);
  auto& next = diro::testing::find<Gtk::Widget>(*window_, "temple-next");
  auto& previous = diro::testing::find<Gtk::Widget>(*window_, "temple-previous");
  int x = 0, y = 0, px = 0, py = 0;
  next.translate_coordinates(*window_->window().get_child(), 0, 0, x, y);
  previous.translate_coordinates(*window_->window().get_child(), 0, 0, px, py);
  EXPECT_EQ(720 - (y + next.get_allocated_height()), 12 + 30) << "above the bottom inset";
  EXPECT_EQ(px, 16 + 10) << "clear of the left inset";
  // No right inset was given, so just the bar's own margin of 16 remains on this side.
  EXPECT_EQ(360 - (x + next.get_allocated_width()), 16);
}

TEST_F(TempleHubTest, AStartingCategoryOpensItsFaceAndBackClosesFaceThenSuite) {
  show(360, 720, "Markets");
  EXPECT_TRUE(hub_->detailOpen());
  EXPECT_EQ(shownName(), "Life & Tools");
  EXPECT_FALSE(diro::testing::maybeFind(*window_, "temple-hub-bar")) << "the face brings its own bar";
  EXPECT_TRUE(diro::testing::maybeFind(diro::testing::findRow(*window_, "temple-row-Work & Finance-0"),
                                       "suite-Markets-zu-vaderezuz"));
  // Two different buttons are involved: this one belongs to the open face and returns to its
  // cover, while temple-hub-back belongs to the covers and calls onClose. The count must still be
  // 0 after the first.
  press("temple-back");
  EXPECT_FALSE(hub_->detailOpen());
  EXPECT_TRUE(diro::testing::maybeFind(*window_, "temple-group-life")) << "the cover of the face that was open";
  EXPECT_TRUE(diro::testing::maybeFind(*window_, "temple-hub-bar"));
  EXPECT_EQ(closed_, 0);
  press("temple-hub-back");
  EXPECT_EQ(closed_, 1);

  // A tap on a cover opens that face again, where its list was left.
  press("temple-group-life");
  EXPECT_TRUE(hub_->detailOpen());
  EXPECT_TRUE(diro::testing::maybeFind(*window_, "suite-Markets-zu-vaderezuz"));
  EXPECT_FALSE(diro::testing::maybeFind(*window_, "temple-heading-Planning & Writing", ui::Reach::all));
}

TEST_F(TempleHubTest, TheCubeStandsInASquareOfItsSide) {
  show(1440, 900, std::nullopt, true);
  ASSERT_TRUE(hub_->cubeMode());
  Gtk::Widget& stage = diro::testing::find<Gtk::Widget>(*window_, "temple-group-stage");
  const double side = DiroDashTempleHub::cubeSide(stage.get_allocated_width(), stage.get_allocated_height());
  EXPECT_EQ(hub_->pages().get_allocated_width(), int(side));
  EXPECT_EQ(hub_->pages().get_allocated_height(), int(side));
  // The check against cubeSide alone would hold for any stage size; this one pins the result to
  // the upper limit at this window size.
  EXPECT_EQ(side, 520);
}

TEST_F(TempleHubTest, TheCubeFlagAndTheFavesSwitchChangeTheHubInPlace) {
  std::vector<bool> switched;
  show(1440, 900);
  hub_->setSections(shellCatalogue(), false);
  press("temple-previous");
  ASSERT_EQ(shownName(), "Library");
  EXPECT_FALSE(hub_->cubeMode());
  // The cube is switched on while the hub is shown: the same face, now on the cube.
  DiroDashPresentation::Settings settings;
  settings.templeCubeEnabled = true;
  presented_->presentation().update(settings);
  settle();
  EXPECT_TRUE(hub_->cubeMode());
  EXPECT_EQ(shownName(), "Library");
  // Switching the stage keeps the page number itself and not just the category, so the hub does
  // not jump to an equal face elsewhere in the endless row.
  EXPECT_EQ(hub_->pages().currentPage().value(), DiroDashTempleHub::kFirstPage - 1);
  EXPECT_TRUE(diro::testing::maybeFind(*window_, "temple-group-codex"));
  settings.templeCubeEnabled = false;
  presented_->presentation().update(settings);
  settle();
  EXPECT_FALSE(hub_->cubeMode());
  EXPECT_EQ(shownName(), "Library");

  // New sections after FAVES: the open face and its place stay.
  press("temple-group-codex");
  ASSERT_TRUE(hub_->detailOpen());
  std::vector<DiroDashSuiteSection> ranked{{"Faves", {testing::suiteEntry("Faith & Worship", "Divizivir")}}};
  for (DiroDashSuiteSection& section : shellCatalogue()) ranked.push_back(std::move(section));
  // The second argument sets the FAVES switch, which was false at the start of the test. The
  // sections are replaced while a face is open, and the face must take them up without closing.
  hub_->setSections(ranked, true);
  settle();
  EXPECT_TRUE(hub_->detailOpen());
  EXPECT_EQ(shownName(), "Library");
  EXPECT_TRUE(diro::testing::maybeFind(*window_, "temple-heading-Faves"));
  auto& faves = diro::testing::find<Gtk::Switch>(*window_, "temple-faves-toggle");
  EXPECT_TRUE(faves.get_active());
}

TEST_F(TempleHubTest, LargeTextLaysACoverOutLargerAndDrawsItScaledDown) {
  show(440, 900, std::nullopt, false, diro::testing::allPresentations().front(), 1.5);
  auto& tap = diro::testing::find<Gtk::Widget>(*window_, "temple-group-spiritual");
  // A 400-pixel cover (440 less the flat inset of 40) at text scale 1.5: laid out at
  // 14 x 1.5 x 360 / 14 = 540, with the large sizes.
  EXPECT_GE(tap.get_allocated_width(), 530);
  EXPECT_LE(tap.get_allocated_width(), 540);
  // The tap area lies somewhere inside the scaling box, so the test climbs to the nearest such
  // ancestor. The box keeps the 400 pixels on screen, while its content is laid out at 540 and
  // drawn at 400 / 540 = 0.741.
  Gtk::Widget* fitted = tap.get_parent();
  while (fitted && !dynamic_cast<ui::ScaledDownBox*>(fitted)) fitted = fitted->get_parent();
  ASSERT_TRUE(fitted);
  EXPECT_EQ(fitted->get_allocated_width(), 400);
  EXPECT_NEAR(dynamic_cast<ui::ScaledDownBox*>(fitted)->scale(), 400.0 / 540, 1e-9);
  // The whole cover still opens its face.
  press("temple-group-spiritual");
  EXPECT_TRUE(hub_->detailOpen());
}

TEST_F(TempleHubTest, ATurnedFaceTakesNoTaps) {
  Animations on;
  show(1440, 900, std::nullopt, true);
  press("temple-next");
  // Steps add up. The zero step gives the move a frame before any time has passed, and the next
  // one puts it 60 ms in.
  frames_.advance(0us);
  frames_.advance(60ms);
  diro::testing::pumpFrame(*hub_);
  Gtk::Widget& face = diro::testing::find<Gtk::Widget>(*window_, "temple-cube-face-4001", ui::Reach::all);
  // The incoming face already fills most of the view here, yet it must refuse taps until the turn
  // is over.
  EXPECT_FALSE(face.get_sensitive());
  // Just past halfway (ease-out at 60 of 280 ms): the face turning away is hidden from readers,
  // the one turning in is read.
  auto readersSee = [](Gtk::Widget& cubeFace) {
    // The accessible of a widget is borrowed, but the child comes with a reference of its own that
    // has to be released, and may be null. A face counts as read when its first child offers
    // children.
    AtkObject* accessible = gtk_widget_get_accessible(cubeFace.gobj());
    AtkObject* cover = atk_object_ref_accessible_child(accessible, 0);
    const bool seen = cover && atk_object_get_n_accessible_children(cover) > 0;
    if (cover) g_object_unref(cover);
    return seen;
  };
  EXPECT_FALSE(readersSee(diro::testing::find(*window_, "temple-cube-face-4000", ui::Reach::all)));
  EXPECT_TRUE(readersSee(face));
  // 60 + 300 = 360 ms, past the 280 ms of a move, so the cube is at rest.
  frames_.advance(300ms);
  settle();
  EXPECT_TRUE(face.get_sensitive()) << "at rest it takes taps again";
  EXPECT_TRUE(readersSee(face));
  press("temple-group-media");
  EXPECT_TRUE(hub_->detailOpen());
  EXPECT_EQ(shownName(), "Media & Community");
}

TEST_F(TempleHubTest, WithoutAnimationsTheCubeMovesOnlyOnADragLongerThan24Pixels) {
  show(1440, 900, std::nullopt, true);
  ASSERT_TRUE(hub_->cubeMode());
  Gtk::Widget& view = hub_->pages();
  // The middle of the cube, in the window.
  int x = 0, y = 0;
  view.translate_coordinates(*view.get_toplevel(), view.get_allocated_width() / 2, view.get_allocated_height() / 2, x, y);
  auto drag = [&](std::uintptr_t finger, double dx) {
    // Static, so that event times keep rising from one drag to the next; each drag starts 1000
    // after the one before and uses another finger number, which keeps the gestures apart.
    static std::uint32_t time = 1000;
    diro::testing::swipe(view, finger, {double(x), double(y)}, {x + dx, double(y)}, time, 200, 5);
    time += 1000;
    settle();
  };
  drag(21, -20);
  EXPECT_EQ(shownName(), "Spiritual Life") << "20 pixels do nothing";
  EXPECT_EQ(hub_->pages().position().value(), DiroDashTempleHub::kFirstPage) << "the stage does not follow";
  drag(22, -30);
  EXPECT_EQ(shownName(), "Media & Community") << "30 pixels to the left: the next face";
  drag(23, 30);
  EXPECT_EQ(shownName(), "Spiritual Life") << "and to the right: back";
  drag(24, 20);
  EXPECT_EQ(shownName(), "Spiritual Life");
  EXPECT_EQ(hub_->curveOpacity(), 0);
}

TEST_F(TempleHubTest, TheFlatStageShowsTheFanOnlyWhileItSlides) {
  Animations on;
  show(1440, 900);
  EXPECT_EQ(hub_->curveOpacity(), 0) << "at rest";
  EXPECT_EQ(suspended_, 0);
  press("temple-next");
  frames_.advance(0us);
  frames_.advance(40ms);
  const double position = hub_->pages().position().value();
  // Asserted strictly between two pages, since the opacity comparison below would prove nothing
  // with the stage at rest.
  ASSERT_GT(position, DiroDashTempleHub::kFirstPage);
  ASSERT_LT(position, DiroDashTempleHub::kFirstPage + 1);
  EXPECT_NEAR(hub_->curveOpacity(), DiroDashTempleHub::curveOpacityAt(position), 1e-12);
  EXPECT_GT(hub_->curveOpacity(), 0.005);
  // Shown, but only a decoration: readers find nothing of it.
  Gtk::Widget* fanLayer = diro::testing::find(*window_, "temple-curve").get_parent();
  EXPECT_EQ(atk_object_get_n_accessible_children(gtk_widget_get_accessible(fanLayer->gobj())), 0);
  EXPECT_EQ(suspended_, 1) << "the stage started moving";
  // 40 + 200 = 240 ms, still short of 280; the 50 ms after it make 290 and end the move.
  frames_.advance(200ms);
  EXPECT_TRUE(hub_->pages().isSnapping()) << "a move takes 280 ms";
  frames_.advance(50ms);
  EXPECT_FALSE(hub_->pages().isSnapping());
  EXPECT_EQ(hub_->curveOpacity(), 0);
  EXPECT_EQ(shownName(), "Media & Community");
}

TEST_F(TempleHubTest, ScreenshotsOfTheFlatCoversAndTheCubeMidTurn) {
  for (const diro::testing::PresentationCase& look : diro::testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    // The phone's compact cover sets its description smaller, where faint ink stops being
    // readable first.
    show(360, 720, std::nullopt, false, look);
    diro::testing::saveScreenshot(window_->window(), look.screenshotName("temple-covers-360x720"));
    close();
    show(1440, 900, std::nullopt, false, look);
    diro::testing::saveScreenshot(window_->window(), look.screenshotName("temple-covers-1440x900"));
    close();
    // Declared after the flat pictures and destroyed at the end of each pass, so the next look's
    // flat covers are again taken without animations.
    Animations on;
    show(1440, 900, std::nullopt, true, look);
    press("temple-next");
    frames_.advance(0us);
    frames_.advance(60ms);
    diro::testing::pumpFrame(*hub_);
    diro::testing::saveScreenshot(window_->window(), look.screenshotName("temple-cube-turning-1440x900"));
    // Lets the turn finish, so the last check sees the new category at rest before the hub is
    // taken down.
    frames_.advance(300ms);
    EXPECT_EQ(shownName(), "Media & Community");
    close();
  }
}

TEST_F(TempleHubTest, ScreenshotOfAnOpenFace) {
  for (const diro::testing::PresentationCase& look : diro::testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    // Naming a category opens its face during show(), so the picture needs no press first.
    show(1440, 900, "Faith & Worship", false, look);
    diro::testing::saveScreenshot(window_->window(), look.screenshotName("temple-hub-face-1440x900"));
    close();
  }
}

}  // namespace
}  // namespace diro::dashboard
