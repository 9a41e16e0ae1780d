#include <diro/desktop/native_ostrel_route.h>

#include <gtest/gtest.h>

namespace diro::desktop {
namespace {

using R = DiroNativeOstrelRoute;

TEST(NativeOstrelRoute, NamesTitlesAndKinds) {
  struct Case {
    R route;
    const char* text;
    const char* title;
    bool governor;
  };
  const Case cases[] = {
      {R::core, "DiroNativeOstrelRoute.core", "Core Engine", false},
      {R::rud, "DiroNativeOstrelRoute.rud", "Rud Diagnostics", false},
      {R::coreGovernor, "DiroNativeOstrelRoute.coreGovernor", "Core Governor", true},
      {R::speedGovernor, "DiroNativeOstrelRoute.speedGovernor", "Speed Governor", true},
      {R::blueBridge, "DiroNativeOstrelRoute.blueBridge", "Blue Bridge", false},
      {R::redBridge, "DiroNativeOstrelRoute.redBridge", "Red Bridge", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(toString(c.route), c.text);
    EXPECT_EQ(infoOf(c.route).title, c.title);
    EXPECT_EQ(isGovernor(c.route), c.governor);
  }
  ASSERT_EQ(nativeOstrelRoutes().size(), 11u);
  for (std::size_t i = 0; i < nativeOstrelRoutes().size(); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(nativeOstrelRoutes()[i].route), i);
  }
}

TEST(NativeOstrelRoute, DestinationNamesIncludingTheHomesLux) {
  EXPECT_EQ(nativeOstrelRouteNamed("speedGovernor"), R::speedGovernor);
  EXPECT_EQ(nativeOstrelRouteNamed("rud"), R::rud);
  EXPECT_EQ(nativeOstrelRouteNamed("lux"), R::rud);
  EXPECT_EQ(nativeOstrelRouteNamed("SpeedGovernor"), std::nullopt);
  EXPECT_EQ(nativeOstrelRouteNamed(""), std::nullopt);
}

}  // namespace
}  // namespace diro::desktop
