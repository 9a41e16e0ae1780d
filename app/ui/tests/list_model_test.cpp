/*
 * Checks the changes that list models report, partly by replaying them on a copy of the rows. A
 * ListChange holds a position, the number of rows removed there and the number added; in a
 * sequence, a position counts in the list as the earlier changes left it. The vector model gets
 * its changes by comparing old rows with new ones, the count model from the calls made on it. Key
 * lookup is checked on both.
 */
#include <diro/ui/list_model.h>

#include <diro/platform/errors.h>
#include <gtest/gtest.h>

#include <vector>

namespace diro::ui {
namespace {

struct Item {
  std::string id;
  std::string text;
  bool operator==(const Item&) const = default;
};

TEST(ListModelTest, AssignReportsOnlyTheRowsThatChanged) {
  struct Case {
    const char* what;
    std::vector<Item> before;
    std::vector<Item> after;
    std::vector<ListChange> expected;
  };
  const std::vector<Item> abc = {{"a", "1"}, {"b", "2"}, {"c", "3"}};
  // In the case of the moved row, {0, 0, 1} puts d on top and so pushes the old d from row 3 to
  // row 4, hence {4, 1, 0}.
  const Case cases[] = {
      {"nothing changed", abc, abc, {}},
      {"grown at the end", abc, {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}, {{3, 0, 1}}},
      {"new at the top", abc, {{"z", "0"}, {"a", "1"}, {"b", "2"}, {"c", "3"}}, {{0, 0, 1}}},
      {"one text edited", abc, {{"a", "1"}, {"b", "2!"}, {"c", "3"}}, {{1, 1, 1}}},
      {"same text, other key", abc, {{"a", "1"}, {"x", "2"}, {"c", "3"}}, {{1, 1, 1}}},
      {"removed in the middle", abc, {{"a", "1"}, {"c", "3"}}, {{1, 1, 0}}},
      {"emptied", abc, {}, {{0, 3, 0}}},
      {"filled", {}, abc, {{0, 0, 3}}},
      {"repeated values", {{"a", "1"}, {"a", "1"}}, {{"a", "1"}, {"a", "1"}, {"a", "1"}},
       {{2, 0, 1}}},
      {"header and footer changed", {{"h", "1"}, {"a", "1"}, {"b", "2"}, {"c", "3"}, {"f", "1"}},
       {{"h", "2"}, {"a", "1"}, {"b", "2"}, {"c", "3"}, {"f", "2"}}, {{0, 1, 1}, {4, 1, 1}}},
      {"one removed, one added further down", {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}},
       {{"a", "1"}, {"c", "3"}, {"d", "4"}, {"e", "5"}}, {{1, 1, 0}, {3, 0, 1}}},
      {"a row moved to the top", {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}},
       {{"d", "4"}, {"a", "1"}, {"b", "2"}, {"c", "3"}}, {{0, 0, 1}, {4, 1, 0}}},
      {"two inserted in the middle of two edits", {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}},
       {{"a", "!"}, {"b", "2"}, {"x", "9"}, {"y", "9"}, {"c", "3"}, {"d", "!"}},
       {{0, 1, 1}, {2, 0, 2}, {5, 1, 1}}},
  };
  for (const Case& c : cases) {
    VectorListModel<Item> model([](const Item& item) { return item.id; }, c.before);
    std::vector<ListChange> seen;
    // What a view would hold: each change applied with the rows the model shows when told.
    std::vector<Item> shown = c.before;
    platform::Subscription listening = model.listen([&](const ListChange& change) {
      seen.push_back(change);
      // Leaves the callback before the erase could run past the end of shown.
      ASSERT_LE(change.position + change.removed, static_cast<int>(shown.size())) << c.what;
      shown.erase(shown.begin() + change.position, shown.begin() + change.position + change.removed);
      for (int i = 0; i < change.added; ++i) {
        // Read during the callback, so the model must already hold the rows of this change, but
        // not those of later ones.
        shown.insert(shown.begin() + change.position + i, model.at(change.position + i));
      }
      EXPECT_EQ(shown, model.items()) << c.what << ": told with the rows as they are after it";
    });
    model.assign(c.after);
    EXPECT_EQ(seen, c.expected) << c.what;
    EXPECT_EQ(model.items(), c.after) << c.what;
  }
}

TEST(ListModelTest, RowsThatDifferInTooManyPlacesAreReplacedBetweenTheUnchangedEnds) {
  std::vector<int> before;
  std::vector<int> after;
  for (int i = 0; i < 200; ++i) {
    before.push_back(i);
    after.push_back(i % 2 == 0 ? i : -i);  // every other row changed: 200 edits in all
  }
  // With row 0 changed too there is no unchanged start, so the replacement begins at 0. The 7
  // added to both lists is the unchanged end, which keeps row 200 out of it.
  after.front() = -1000;
  before.push_back(7);
  after.push_back(7);
  const auto changes = diffRows(201, 201, [&](int o, int n) { return before[o] == after[n]; });
  EXPECT_EQ(changes, (std::vector<ListChange>{{0, 200, 200}}));
  // The odd rows from 3 to 59 differ, (59 - 3) / 2 + 1 = 29 of them, and the matching even rows
  // between keep their changes apart.
  const auto few = diffRows(201, 201, [&](int o, int n) { return o == n && (o < 3 || o > 60 || o % 2 == 0); });
  EXPECT_EQ(few.size(), 29u) << "29 single-row edits between rows 3 and 60 are within the limit";
}

TEST(ListModelTest, FindsRowsByKey) {
  // The prefix shows that lookup goes by what the key function returns, not by the id.
  VectorListModel<Item> model([](const Item& item) { return "vesh-" + item.id; },
                              {{"a", ""}, {"b", ""}});
  EXPECT_EQ(model.keyAt(1), "vesh-b");
  EXPECT_EQ(model.indexOfKey("vesh-b"), 1);
  EXPECT_EQ(model.indexOfKey("vesh-c"), std::nullopt);
  EXPECT_EQ(model.indexOfKey(""), std::nullopt);
  CountListModel unkeyed(3);
  EXPECT_EQ(unkeyed.keyAt(0), "");
  EXPECT_EQ(unkeyed.indexOfKey(""), std::nullopt) << "rows without keys are not found";
}

TEST(ListModelTest, CountModelReportsItsChangesAndRefusesRowsOutside) {
  CountListModel model(10, [](int i) { return std::to_string(i); });
  std::vector<ListChange> seen;
  platform::Subscription listening = model.listen([&](const ListChange& change) { seen.push_back(change); });
  // The count runs 12, 4, 4, 6, 5. Setting 4 twice reports nothing the second time, and changed
  // rows are told as removed and added in place.
  model.setCount(12);
  model.setCount(4);
  model.setCount(4);
  model.insert(4, 2);
  model.remove(0);
  model.rowsChanged(2, 3);
  EXPECT_EQ(seen, (std::vector<ListChange>{{10, 0, 2}, {4, 8, 0}, {4, 0, 2}, {0, 1, 0}, {2, 3, 3}}));
  EXPECT_EQ(model.count(), 5);
  // Row 3 exists, but three rows from there would end at 6, past the count of 5. Refused calls
  // must leave the count alone.
  EXPECT_THROW(model.rowsChanged(3, 3), ArgumentError);
  EXPECT_THROW(model.remove(5), ArgumentError);
  EXPECT_THROW(model.insert(6), ArgumentError);
  EXPECT_THROW(model.insert(-1), ArgumentError);
  EXPECT_THROW(model.setCount(-1), ArgumentError);
  EXPECT_EQ(model.count(), 5);
  model.insert(5);
  EXPECT_EQ(model.count(), 6) << "inserting at the end is allowed";
}

}  // namespace
}  // namespace diro::ui
