/*
 * Merges a list of entries already shown with incoming ones and compares the outcome as one line
 * of text. The append flag decides which list comes first; an id keeps its first place in that
 * order and takes the newest content.
 */
#include <diro/messenger/inbox_merge.h>

#include <gtest/gtest.h>

namespace diro::messenger {
namespace {

using platform::Json;

Json entry(const std::string& id, const std::string& body) { return {{"id", id}, {"body", body}}; }

std::string summary(const std::vector<Json>& entries) {
  std::string text;
  for (const Json& e : entries) {
    // dump() keeps the quotes of a text id, so "5" and the number 5 stay apart in the summary.
    text += (text.empty() ? "" : " ") + (e.contains("id") ? e["id"].dump() : std::string("-")) + ":" +
            e.value("body", "");
  }
  return text;
}

TEST(InboxMerge, OneEntryPerIdAtItsFirstPlaceWithTheNewestContent) {
  const std::vector<Json> shown = {entry("a", "a1"), entry("b", "b1"), entry("c", "c1")};
  struct Case {
    const char* name;
    std::vector<Json> incoming;
    bool append;
    const char* expected;
  };
  // In the first case b moves up to its place in the incoming list, while in the second it stays
  // second; both times its content becomes b2.
  const std::vector<Case> cases = {
      {"newer entries on top", {entry("n", "n1"), entry("b", "b2")}, false,
       "\"n\":n1 \"b\":b2 \"a\":a1 \"c\":c1"},
      {"an older page below", {entry("b", "b2"), entry("d", "d1")}, true, "\"a\":a1 \"b\":b2 \"c\":c1 \"d\":d1"},
      {"an id twice in one reply", {entry("d", "d1"), entry("d", "d2")}, true, "\"a\":a1 \"b\":b1 \"c\":c1 \"d\":d2"},
      {"nothing new", {}, true, "\"a\":a1 \"b\":b1 \"c\":c1"},
      {"entries without a text id stay", {Json{{"body", "x"}}, Json{{"id", 5}, {"body", "y"}}, Json{{"body", "x"}}},
       true, "\"a\":a1 \"b\":b1 \"c\":c1 -:x 5:y -:x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(summary(mergeEntriesById(shown, c.incoming, c.append)), c.expected);
  }
  EXPECT_EQ(summary(mergeEntriesById({}, {entry("a", "a1"), entry("a", "a2")}, true)), "\"a\":a2");
}

}  // namespace
}  // namespace diro::messenger
