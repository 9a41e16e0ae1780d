/*
 * Pins down the contents of the two boost menus, the information text behind their items and the
 * key that names a workspace. Expected texts are written out in full, so a change of wording or
 * order in the menu data has to be repeated here. The phase list is the exception: it is assembled
 * from the pipeline's own phase labels.
 */
#include <diro/boost/boost_menu_items.h>
#include <diro/boost/boost_pipeline.h>

#include <gtest/gtest.h>

namespace diro::boost {
namespace {

using R = DiroNativeBoostRoute;

// Keeps the menu order, so comparing the result checks both membership and position.
std::vector<std::string> ids(const std::vector<DiroOstrelBoostItem>& items) {
  std::vector<std::string> out;
  for (const DiroOstrelBoostItem& item : items) out.push_back(item.id);
  return out;
}

bool endsWith(const std::string& text, const std::string& tail) {
  // The size test must come first: with a longer tail the unsigned subtraction would wrap round
  // and compare() would throw.
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(BoostMenuItemsTest, TheMenusListTheirToolsInOrderWithoutZarizudOrApp3d) {
  EXPECT_EQ(ids(diroOstrelBoostItems()),
            (std::vector<std::string>{"stress-management", "raruz", "davodazi", "action", "simulator", "problem-solving",
                                      "truth-detector", "deep-thinking", "priority", "boost-3d", "ministry"}));
  // The plain menu is the same list without its last entry, "ministry".
  EXPECT_EQ(ids(diroPlainBoostItems()),
            (std::vector<std::string>{"stress-management", "raruz", "davodazi", "action", "simulator", "problem-solving",
                                      "truth-detector", "deep-thinking", "priority", "boost-3d"}));

  const DiroOstrelBoostItem& ministry = diroOstrelBoostItems().back();
  EXPECT_EQ(ministry.title, "Ostrel Ministry");
  EXPECT_TRUE(ministry.ministry);
  // Without a route, this item can't be found by route, so the test takes it from the end of the
  // list.
  EXPECT_EQ(ministry.route, std::nullopt);
  EXPECT_EQ(diroOstrelBoostItem(R::raruz)->title, "Ostrel Legal");
  // Looking up a route that the menu doesn't list gives a null pointer, not an exception.
  EXPECT_EQ(diroOstrelBoostItem(R::zarizud), nullptr);
  EXPECT_EQ(diroOstrelBoostItem(R::app3d), nullptr);

  // The plain menu describes a tool by its prompt, a report pipeline by what it is.
  const DiroOstrelBoostItem& priority = diroPlainBoostItems()[8];
  // Index 8 is the ninth id in the order checked above; inserting a tool before it would shift
  // this lookup.
  EXPECT_EQ(priority.title, "Priority");
  EXPECT_EQ(priority.description, "List the responsibilities competing for attention.");
  EXPECT_EQ(diroPlainBoostItems().back().title, "Boost 3D");
  EXPECT_EQ(diroPlainBoostItems().back().description, "Nine-phase pipeline and report structure");
  for (const DiroOstrelBoostItem& item : diroPlainBoostItems()) EXPECT_FALSE(item.ministry) << item.id;
}

TEST(BoostMenuItemsTest, InformationTellsWhatToProvideAndWhatTheToolDoes) {
  EXPECT_EQ(diroOstrelBoostItem(R::priority)->information(),
            "Order responsibilities by urgency, importance, and cost.\n\n"
            "Priority organizes competing responsibilities by urgency, importance, and the cost of delay.\n\n"
            "What to provide: List the responsibilities competing for attention.\n\n"
            "What this module does:\n1. Mark urgency and importance\n2. Identify the highest-cost delay\n"
            "3. Choose today, next, and later");

  // The nine-phase reports list their phases instead of module steps.
  std::string phases = "What happens in each phase:";
  // Each label brings its own leading line break, so the list ends without one and the closing
  // text supplies the blank line that follows.
  for (const DiroNativePipelinePhase& phase : diroNumberedPipelinePhases()) phases += "\n" + phase.label;
  const std::string closing = "\n\nReview the final master report and save or refine it.";
  const std::string threeD = diroOstrelBoostItem(R::boost3d)->information();
  EXPECT_EQ(threeD, "Develop one request through nine connected phases.\n\n"
                    "Boost 3D develops one request through nine complete phases and then produces a definitive master "
                    "report.\n\n"
                    "What to provide: Enter the request for the nine-phase report pipeline.\n\n" +
                        phases + closing);
  EXPECT_EQ(threeD.find("What this module does:"), std::string::npos);
  EXPECT_TRUE(endsWith(threeD, "Review the final master report and save or refine it."));

  // The ministry item has no route: its description, then the phases.
  EXPECT_EQ(diroOstrelBoostItems().back().information(),
            "Develop ministry needs through nine connected phases.\n\n" + phases + closing);
}

TEST(BoostMenuItemsTest, TheWorkspaceKeyIsTheMinistryTheRouteOrTheMenu) {
  // The ministry flag wins even when a route is given; the route counts only when the flag is
  // false, and "menu" remains when there is neither.
  EXPECT_EQ(diroBoostWorkspaceKey(true, R::priority), "ministry");
  EXPECT_EQ(diroBoostWorkspaceKey(false, R::problemSolving), "problem-solving");
  EXPECT_EQ(diroBoostWorkspaceKey(false, std::nullopt), "menu");
}

}  // namespace
}  // namespace diro::boost
