// The world map as its user meets it under Xvfb: taps, drags, pinches and Ctrl+wheel through
// the window system, on a small world where one degree is one pixel of the unzoomed map (a
// 360 x 180 box), and the colours it paints for the appearance and the selection.

#include <diro/rings/pages/daza_ra_map.h>
#include <diro/testing/screen.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>

#include <cmath>

namespace diro::rings::pages {
namespace {

using testing::TouchPhase;
using testing::WindowPoint;

DazaRaCountry country(std::string code, double longitude, double latitude) {
  DazaRaCountry c;
  c.code = std::move(code);
  c.name = "Country " + c.code;
  c.longitude = longitude;
  c.latitude = latitude;
  return c;
}

std::vector<DazaRaPoint> square(double west, double south, double east, double north) {
  return {{west, south}, {east, south}, {east, north}, {west, north}};
}

// "AA" is a square from -20 to 20 degrees; "BB" has no shape and its marker lies inside AA's
// square; "CC" is a square with a hole; "ZZ" is land outside the directory.
struct World {
  std::shared_ptr<const std::vector<DazaRaCountry>> countries = std::make_shared<const std::vector<DazaRaCountry>>(
      std::vector<DazaRaCountry>{country("AA", 0, 0), country("BB", 10, 0), country("CC", 100, 40)});
  std::shared_ptr<const std::vector<DazaRaShape>> shapes = std::make_shared<const std::vector<DazaRaShape>>(
      std::vector<DazaRaShape>{{"AA", {{square(-20, -20, 20, 20)}}},
                               {"CC", {{square(80, 20, 120, 60), square(95, 35, 105, 45)}}},
                               {"ZZ", {{square(-120, -60, -80, -20)}}}});
};

class DazaRaMapTest : public ::testing::Test {
 protected:
  DazaRaMapTest() : map_(DazaRaMap::Inputs{world_.countries, world_.shapes, std::nullopt, false},
                         [this](const DazaRaCountry& c) { chosen_.push_back(c.code); }) {
    column_.pack_start(map_, false, false);
    window_.show(column_);
    testing::pumpUntil([this] { return map_.get_allocated_height() == 180; }, "the map laid out at 360 x 180");
  }

  // The window point of a map point (in unzoomed pixels, which are degrees here).
  WindowPoint at(double mapX, double mapY) {
    int x = 0;
    int y = 0;
    map_.translate_coordinates(window_.window(), 0, 0, x, y);
    return {x + map_.panX() + mapX * map_.scale(), y + map_.panY() + mapY * map_.scale()};
  }
  // The window point of a longitude and latitude.
  WindowPoint place(double longitude, double latitude) { return at(longitude + 180, 90 - latitude); }

  void tapAt(WindowPoint point) {
    testing::clickAt(window_, point);
    testing::pump();
  }

  void pinch(WindowPoint a0, WindowPoint b0, WindowPoint a1, WindowPoint b1) {
    std::uint32_t time = 1000;
    testing::touch(map_, TouchPhase::begin, 1, a0, time);
    testing::touch(map_, TouchPhase::begin, 2, b0, time += 10);
    for (int step = 1; step <= 4; ++step) {
      const double f = step / 4.0;
      testing::touch(map_, TouchPhase::update, 1, {a0.x + (a1.x - a0.x) * f, a0.y + (a1.y - a0.y) * f}, time += 16);
      testing::touch(map_, TouchPhase::update, 2, {b0.x + (b1.x - b0.x) * f, b0.y + (b1.y - b0.y) * f}, time += 16);
      testing::pump();
    }
    testing::touch(map_, TouchPhase::end, 1, a1, time += 10);
    testing::touch(map_, TouchPhase::end, 2, b1, time += 10);
    testing::pump();
  }

  World world_;
  std::vector<std::string> chosen_;
  testing::TestWindow window_;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  DazaRaMap map_;
};

TEST_F(DazaRaMapTest, TapsPickMarkersFirstThenShapesAndNothingElsewhere) {
  EXPECT_EQ(map_.get_accessible()->get_name(), "World map. Tap a country or use country search below.");
  tapAt(place(10, 0));     // BB's marker, inside AA's square
  tapAt(place(-10, 5));    // AA's square away from BB
  tapAt(place(85, 25));    // CC's square
  tapAt(place(100, 40));   // CC's hole
  tapAt(place(-100, -40)); // land outside the directory
  tapAt(place(150, -70));  // open sea
  EXPECT_EQ(chosen_, (std::vector<std::string>{"BB", "AA", "CC"}));
}

TEST_F(DazaRaMapTest, ADragPansTheZoomedMapAndSelectsNothing) {
  const WindowPoint middle = at(180, 90);
  testing::scrollAt(window_, middle, -3);  // a plain wheel is the page's
  EXPECT_EQ(map_.scale(), 1);
  map_.zoomAbout(2, 180, 90);
  ASSERT_EQ(map_.scale(), 2);
  const double panX = map_.panX();
  testing::swipe(map_, 7, middle, {middle.x - 60, middle.y}, 2000, 200);
  testing::pump();
  EXPECT_NEAR(map_.panX(), panX - 60, 1);
  EXPECT_TRUE(chosen_.empty());
  // The map never leaves its box, however far it is dragged.
  testing::swipe(map_, 8, middle, {middle.x + 2000, middle.y + 2000}, 3000, 200);
  testing::pump();
  EXPECT_EQ(map_.panX(), 0);
  EXPECT_EQ(map_.panY(), 0);
  EXPECT_TRUE(chosen_.empty());
}

TEST_F(DazaRaMapTest, PinchAndCtrlWheelZoomBetweenOneAndSix) {
  const WindowPoint middle = at(180, 90);
  pinch({middle.x - 20, middle.y}, {middle.x + 20, middle.y}, {middle.x - 60, middle.y}, {middle.x + 60, middle.y});
  EXPECT_NEAR(map_.scale(), 3, 0.05);
  pinch({middle.x - 10, middle.y}, {middle.x + 10, middle.y}, {middle.x - 150, middle.y}, {middle.x + 150, middle.y});
  EXPECT_EQ(map_.scale(), DazaRaMap::kMaxScale);
  EXPECT_TRUE(chosen_.empty());

  // At zoom 6 a marker is still found 3 screen pixels from its centre, never 5 away.
  const WindowPoint bb = place(10, 0);
  tapAt({std::round(bb.x) + 3, std::round(bb.y)});
  ASSERT_EQ(chosen_, std::vector<std::string>{"BB"});
  tapAt({std::round(bb.x) + 5, std::round(bb.y)});
  EXPECT_EQ(chosen_, (std::vector<std::string>{"BB", "AA"}));

  // Ctrl and the wheel zoom out about the pointer, down to 1 and no further.
  testing::input::keyDown(GTK_WIDGET(window_.window().gobj()), GDK_KEY_Control_L);
  testing::scrollAt(window_, middle, 30);
  testing::input::keyUp(GTK_WIDGET(window_.window().gobj()), GDK_KEY_Control_L);
  testing::pump();
  EXPECT_EQ(map_.scale(), DazaRaMap::kMinScale);
  EXPECT_EQ(map_.panX(), 0);
}

TEST_F(DazaRaMapTest, NewInputsKeepTheZoomAndOnlyChangesDrawAgain) {
  map_.zoomAbout(2, 100, 50);
  const double panX = map_.panX();
  const auto codes = map_.countryCodes();
  int requests = map_.redrawRequests();

  map_.update({world_.countries, world_.shapes, std::nullopt, false});
  EXPECT_EQ(map_.redrawRequests(), requests) << "the same inputs drew again";
  // A new list with the same codes keeps the code set's identity, but is a new list.
  map_.update({std::make_shared<const std::vector<DazaRaCountry>>(*world_.countries), world_.shapes, std::nullopt,
               false});
  EXPECT_EQ(map_.countryCodes(), codes);
  EXPECT_EQ(map_.redrawRequests(), ++requests);
  map_.update({world_.countries, world_.shapes, std::string("AA"), false});
  EXPECT_EQ(map_.redrawRequests(), ++requests);
  map_.update({world_.countries, world_.shapes, std::string("AA"), true});
  EXPECT_EQ(map_.redrawRequests(), ++requests);
  EXPECT_EQ(map_.scale(), 2);
  EXPECT_EQ(map_.panX(), panX);
}

TEST_F(DazaRaMapTest, PaintsTheSelectionTheAppearanceAndMarkersOfFourPixels) {
  struct Case {
    std::optional<std::string> selected;
    bool awake;
    ui::Argb aa, cc, zz;
  };
  const Case cases[] = {
      {std::nullopt, false, 0xFF375B8A, 0xFF375B8A, 0xFF263448},
      {std::nullopt, true, 0xFF347C78, 0xFF347C78, 0xFF263448},
      {std::string("CC"), false, 0xFF375B8A, 0xFFF1CA80, 0xFF263448},
  };
  for (const Case& c : cases) {
    map_.update({world_.countries, world_.shapes, c.selected, c.awake});
    EXPECT_EQ(testing::drawnPixel(map_, 180 - 10, 90 - 10), c.aa);
    EXPECT_EQ(testing::drawnPixel(map_, 180 + 85, 90 - 25), c.cc);
    EXPECT_EQ(testing::drawnPixel(map_, 180 - 100, 90 + 40), c.zz);
  }
  // Zoomed 6 times about BB's marker, its dot and its halo keep 3 and 4 pixels on screen.
  map_.update({world_.countries, world_.shapes, std::nullopt, false});
  map_.zoomAbout(6, 190, 90);
  ASSERT_EQ(map_.scale(), 6);
  // BB's centre stays at (190, 90) of the widget.
  EXPECT_EQ(testing::drawnPixel(map_, 191, 90), 0xFF94D7D0u);  // 1.5 pixels out: the dot
  const ui::Argb ring = testing::drawnPixel(map_, 193, 90);   // 3.5 pixels out: the halo
  EXPECT_LT(ring & 0xFF, 0x60u) << std::hex << ring;
  EXPECT_EQ(testing::drawnPixel(map_, 195, 90), 0xFF375B8Au);  // 5.5 pixels out: AA's land
}

}  // namespace
}  // namespace diro::rings::pages
