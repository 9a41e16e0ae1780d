#include "map_tiles_fixture.h"

#include <diro/maps/pages/map_pin.h>
#include <diro/maps/pages/missionaries_map.h>

#include <diro/testing/screen.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>

#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include <algorithm>
#include <set>

namespace diro::maps {
namespace {

using diro::testing::LoopbackHttpsServer;
using diro::testing::ScriptedResponse;
using diro::testing::TouchPhase;
using diro::testing::WindowPoint;

constexpr double kLatitude = 21.3069;
constexpr double kLongitude = -157.8583;

class MissionariesMapTest : public ::testing::Test {
 protected:
  MissionariesMapTest() {
    // Zoom 16 has tiles; every other zoom is missing on the server.
    server_.route("/*", [this](const testing::RecordedRequest& request) {
      return request.path.rfind("/16/", 0) == 0 ? ScriptedResponse::text(png_, 200, "image/png")
                                                : ScriptedResponse::text("", 404);
    });
  }
  MissionariesMap& show(MissionariesMap::Parameters parameters) {
    auto map = std::make_unique<MissionariesMap>(std::move(parameters), &loader_);
    map_ = map.get();
    window_.show(navigator_);
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::move(map), ui::RouteSettings{"map"}));
    testing::pumpUntil([&] { return map_->get_allocated_width() == 360; }, "the map laid out");
    // The map places its tiles, pins and route for its size on the main loop's next idle turn,
    // which a loaded machine may run after the frame.
    testing::pump();
    testing::pumpFrame(*map_);
    return *map_;
  }
  static MissionariesMap::Parameters at() {
    MissionariesMap::Parameters parameters;
    parameters.latitude = kLatitude;
    parameters.longitude = kLongitude;
    parameters.userLabel = "Your GPS location";
    return parameters;
  }
  // The tile under the middle of the view.
  std::string middleTileKey() const {
    const DiroMapPixel centre = MissionariesMap::project(map_->zoom(), kLatitude, kLongitude);
    const int column = static_cast<int>(std::floor(centre.x / 256));
    const int row = static_cast<int>(std::floor(centre.y / 256));
    return "map-tile-" + std::to_string(map_->zoom()) + "-" + std::to_string(column) + "-" + std::to_string(row);
  }
  // "" once drawn; "absent" before the tile is placed.
  std::string middleTileStatus() {
    auto* status = dynamic_cast<Gtk::Label*>(testing::maybeFind(*map_, middleTileKey() + "-status", ui::Reach::all));
    if (!status) return "absent";
    return status->get_visible() ? std::string(status->get_text()) : "";
  }
  void settle() {
    testing::pumpUntil([&] { return loader_.loadsInFlight() == 0 && middleTileStatus() != "absent"; }, "tiles loaded");
  }
  std::set<std::string> requestedPaths() const {
    std::set<std::string> paths;
    for (const auto& request : server_.requests()) paths.insert(request.path);
    return paths;
  }
  void touchAt(std::uintptr_t finger, TouchPhase phase, WindowPoint point) {
    testing::touch(*map_, phase, finger, point, time_ += 16);
  }

  const std::string png_ = test::tilePng(0.2, 0.5, 0.3);
  LoopbackHttpsServer server_{{test::kTileHost}};
  testing::TemporaryDirectory cache_;
  DiroMapTileLoader loader_{{test::testTileSettings(), cache_.path(), server_.httpClientFactory()()}};
  testing::TestWindow window_;
  ui::Navigator navigator_;
  MissionariesMap* map_ = nullptr;
  std::uint32_t time_ = 1000;
};

TEST_F(MissionariesMapTest, TilesLoadAndAZoomWithoutTilesSaysSo) {
  MissionariesMap& map = show(at());
  EXPECT_EQ(map.zoom(), 16);
  EXPECT_EQ(map.accessibleValue(), "Zoom 16, pan 0,0");
  EXPECT_EQ(map.get_accessible()->get_name(), "Interactive map. Drag to move, pinch or use buttons to zoom.");
  ASSERT_TRUE(testing::pumpUntil([&] { return middleTileStatus().empty(); }, "the middle tile drawn"));
  settle();
  for (const auto& request : server_.requests()) {
    EXPECT_EQ(request.headers.get("User-Agent"), "DIRO-Divizivir/1.0 (+https://maker.example.test/contact)");
  }
  // Tiles of the view and one more on every side: 360 x 720 spans 2-3 columns and 3-4 rows.
  EXPECT_GE(server_.requests().size(), 20u);
  EXPECT_LE(server_.requests().size(), 30u);

  testing::press(map, "map-zoom-in");
  EXPECT_EQ(map.accessibleValue(), "Zoom 17, pan 0,0");
  ASSERT_TRUE(testing::pumpUntil([&] { return middleTileStatus() == "Map unavailable"; }, "the missing tile"));
}

TEST_F(MissionariesMapTest, ButtonsZoomWithinTheirBoundsAndRecenter) {
  MissionariesMap& map = show(at());
  for (int press = 0; press < 4; ++press) testing::press(map, "map-zoom-in");
  EXPECT_EQ(map.accessibleValue(), "Zoom 18, pan 0,0");
  EXPECT_EQ(map.zoomOffset(), 4);
  testing::press(map, "map-zoom-in");
  EXPECT_EQ(map.zoomOffset(), 4);
  testing::press(map, "map-zoom-out");
  testing::press(map, "map-zoom-out");
  EXPECT_EQ(map.zoom(), 18);
  testing::press(map, "map-zoom-out");
  EXPECT_EQ(map.zoom(), 17);
  testing::press(map, "map-recenter");
  EXPECT_EQ(map.accessibleValue(), "Zoom 16, pan 0,0");
}

TEST_F(MissionariesMapTest, ADragPansOnceItEndsAndADoubleTapRecenters) {
  MissionariesMap& map = show(at());
  settle();
  const std::set<std::string> before = requestedPaths();
  Gtk::Widget& middle = testing::find<Gtk::Widget>(map, middleTileKey());
  int x0 = 0, y0 = 0;
  middle.translate_coordinates(map, 0, 0, x0, y0);

  touchAt(1, TouchPhase::begin, {180, 400});
  touchAt(1, TouchPhase::update, {180, 380});
  touchAt(1, TouchPhase::update, {180, 360});
  testing::pump();
  // While the finger is down the layer moves and nothing is rebuilt.
  int x1 = 0, y1 = 0;
  testing::pumpFrame(map);
  middle.translate_coordinates(map, 0, 0, x1, y1);
  EXPECT_EQ(y1 - y0, -40);
  EXPECT_EQ(map.accessibleValue(), "Zoom 16, pan 0,0");
  touchAt(1, TouchPhase::end, {180, 360});
  testing::pump();
  EXPECT_EQ(map.accessibleValue(), "Zoom 16, pan 0,-40");
  // The tiles already there stay; only the row coming into view is asked for.
  settle();
  const std::set<std::string> after = requestedPaths();
  EXPECT_TRUE(std::includes(after.begin(), after.end(), before.begin(), before.end()));
  EXPECT_LE(after.size() - before.size(), 4u);

  touchAt(1, TouchPhase::begin, {100, 300});
  touchAt(1, TouchPhase::end, {100, 300});
  touchAt(2, TouchPhase::begin, {104, 302});
  touchAt(2, TouchPhase::end, {104, 302});
  testing::pump();
  EXPECT_EQ(map.accessibleValue(), "Zoom 16, pan 0,0");
}

TEST_F(MissionariesMapTest, TwoFingersZoomByWholeStepsAndNeverPan) {
  MissionariesMap& map = show(at());
  touchAt(1, TouchPhase::begin, {150, 400});
  touchAt(2, TouchPhase::begin, {200, 400});
  // 1.3 times as far apart: less than half a step.
  touchAt(2, TouchPhase::update, {215, 400});
  testing::pump();
  EXPECT_EQ(map.zoom(), 16);
  // 3.7 times: log2 3.7 rounds to two steps in.
  touchAt(1, TouchPhase::update, {30, 400});
  testing::pump();
  EXPECT_EQ(map.zoom(), 18);
  EXPECT_EQ(map.zoomOffset(), 2);
  // Steps count from the scale of the last step: 6 / 3.7 is one more.
  touchAt(2, TouchPhase::update, {330, 400});
  testing::pump();
  EXPECT_EQ(map.zoomOffset(), 3);
  touchAt(2, TouchPhase::end, {330, 400});
  touchAt(1, TouchPhase::end, {30, 400});
  testing::pump();
  EXPECT_EQ(map.accessibleValue(), "Zoom 18, pan 0,0");
}

TEST_F(MissionariesMapTest, PinsStandOverTheLoadedTiles) {
  MissionariesMap::Parameters parameters = at();
  parameters.showUser = true;
  parameters.destinationLatitude = kLatitude + 0.0005;
  parameters.destinationLongitude = kLongitude + 0.0005;
  MissionariesMap& map = show(parameters);
  ASSERT_TRUE(testing::pumpUntil([&] { return middleTileStatus().empty(); }, "the middle tile drawn"));
  settle();
  testing::pumpFrame(map);
  const ui::Argb ground = testing::drawnPixel(map, 20, 300);
  for (const char* key : {"map-user-pin", "map-destination-pin"}) {
    Gtk::Widget& pin = testing::find<Gtk::Widget>(map, key);
    int x = 0, y = 0;
    pin.translate_coordinates(map, DiroMapPin::kSize / 2, DiroMapPin::kSize / 2, x, y);
    EXPECT_NE(testing::drawnPixel(map, x, y), ground) << key << " is drawn over the tiles";
  }
}

TEST_F(MissionariesMapTest, PinsAndTheRouteFollowTheParameters) {
  MissionariesMap::Parameters parameters = at();
  parameters.destinationLatitude = kLatitude + 0.0089932;
  parameters.destinationLongitude = kLongitude;
  parameters.route = {{kLatitude, kLongitude}};
  MissionariesMap& map = show(parameters);
  EXPECT_EQ(map.zoom(), 14);
  EXPECT_TRUE(testing::find<Gtk::Widget>(map, "map-destination-pin").get_visible());
  EXPECT_EQ(testing::find<Gtk::Widget>(map, "map-destination-pin").get_accessible()->get_name(), "Mission destination");
  EXPECT_FALSE(testing::find<Gtk::Widget>(map, "map-route-line", ui::Reach::all).get_visible());
  EXPECT_FALSE(testing::find<Gtk::Widget>(map, "map-user-pin", ui::Reach::all).get_visible());

  // A new anchor keeps the user's offset; two points draw a line.
  testing::press(map, "map-zoom-out");
  parameters.route.push_back({kLatitude + 0.0089932, kLongitude});
  parameters.showUser = true;
  parameters.userLatitude = kLatitude + 0.001;
  parameters.userLongitude = kLongitude;
  map.setParameters(parameters);
  testing::pumpFrame(map);
  EXPECT_EQ(map.zoom(), 13);
  Gtk::Widget& line = testing::find<Gtk::Widget>(map, "map-route-line");
  EXPECT_TRUE(line.get_visible());
  Gtk::Widget& user = testing::find<Gtk::Widget>(map, "map-user-pin");
  EXPECT_EQ(user.get_accessible()->get_name(), "Your GPS location");
  // Both ends of the route lie on the line's blue, the user's pin on its point.
  const DiroMapPixel start = MissionariesMap::project(13, kLatitude, kLongitude);
  const DiroMapPixel end = MissionariesMap::project(13, kLatitude + 0.0089932, kLongitude);
  const double midX = (start.x + end.x) / 2, midY = (start.y + end.y) / 2;
  EXPECT_EQ(testing::drawnPixel(line, static_cast<int>(std::lround(start.x - midX + 180)),
                                static_cast<int>(std::lround(start.y - midY + 360))), 0xFF1769E0u);
  int ux = 0, uy = 0;
  user.translate_coordinates(map, 0, 0, ux, uy);
  const DiroMapPixel userPoint = MissionariesMap::project(13, kLatitude + 0.001, kLongitude);
  EXPECT_EQ(ux + 15, static_cast<int>(std::lround(userPoint.x - midX + 180)));
  EXPECT_EQ(uy + 15, static_cast<int>(std::lround(userPoint.y - midY + 360)));
}

TEST_F(MissionariesMapTest, TheAttributionBarOpensTheCredits) {
  MissionariesMap& map = show(at());
  testing::tap(testing::find<Gtk::Widget>(map, "map-attribution"));
  auto& credits = testing::find<Gtk::Label>(window_, "map-credits-text");
  EXPECT_EQ(credits.get_text(), "\u00a9 Test tile makers\nhttps://tiles.example.test/copyright");
  EXPECT_TRUE(credits.get_selectable());
  testing::press(window_, "map-credits-close");
  EXPECT_FALSE(testing::maybeFind(window_, "map-credits-text"));
}

}  // namespace
}  // namespace diro::maps
