/*
 * Checks the route table and the text built from it: a route is found by its exact id, its keys
 * fix the order of the detail lines, and a label is derived from each key's spelling.
 */
#include <diro/boost/native_routes.h>

#include <gtest/gtest.h>

namespace diro::boost {
namespace {

TEST(DiroNativeBoostRoutes, FieldLabelsPutASpaceBeforeEachCapitalAndChangeNoCase) {
  struct Case {
    const char* key;
    const char* label;
  };
  for (const Case& c : {Case{"bestMoment", "best Moment"}, Case{"sourceEvidence", "source Evidence"},
                        Case{"context", "context"}, Case{"externalPressure", "external Pressure"},
                        Case{"aBC", "a B C"}}) {
    // Adjacent capitals are split too: "aBC" becomes "a B C". The first letter stays small because
    // nothing but spaces is added.
    EXPECT_EQ(diroBoostFieldLabel(c.key), c.label);
  }
}

TEST(DiroNativeBoostRoutes, StructuredInputListsEveryKeyOfTheRouteInOrder) {
  // The detail "mainGoal" is dropped because this route has no such key. The route's keys decide
  // what is sent, not the map.
  EXPECT_EQ(diroBoostStructuredInput("priority", "Call the bank", {{"mainGoal", "ignored"}}),
            "Notes: Call the bank\n\n")
      << "a route without details sends only its notes";
  EXPECT_EQ(diroBoostStructuredInput("priority", "", {}), "");

  // Only "claim" is given. The other six keys still appear with an empty value, so the lines keep
  // their places.
  const std::string truth = diroBoostStructuredInput("truth-detector", "", {{"claim", "It rained"}});
  EXPECT_EQ(truth,
            "keyFact: \ncontext: \nclaim: It rained\nsourceEvidence: \ncontradictions: \nconfidence: \n"
            "timeFrame: \n")
      << "without notes the details start at once";
  EXPECT_EQ(diroBoostStructuredKeys("simulator").size(), 32u);
  EXPECT_EQ(diroBoostStructuredKeys("simulator").front(), "bestMoment");
  EXPECT_EQ(diroBoostStructuredKeys("simulator").back(), "externalPressure");
}

TEST(DiroNativeBoostRoutes, RoutesAreFoundByTheirExactIds) {
  EXPECT_EQ(diroNativeBoostRouteById("problem-solving"), DiroNativeBoostRoute::problemSolving);
  EXPECT_EQ(diroNativeBoostRouteById("app-3d"), DiroNativeBoostRoute::app3d);
  EXPECT_EQ(diroNativeBoostRouteById("Priority"), std::nullopt);
  EXPECT_EQ(diroNativeBoostRouteById("ministry"), std::nullopt) << "the ministry report is no route";
  EXPECT_EQ(diroNativeBoostRoutes().size(), 12u);
  EXPECT_TRUE(diroNativeBoostRoute(DiroNativeBoostRoute::boost3d).moduleSteps.empty());
}

}  // namespace
}  // namespace diro::boost
