/*
 * Fixes what an application profile accepts, how it tidies what it reads and which values it
 * offers for ordinary filling. Every test starts from a small map, changes it and passes it to
 * DiroApplicationProfile::fromMap, then looks at the error or at the map or values that come back.
 * Limits are mostly tested as pairs, the last accepted size beside the first refused one.
 */
#include <diro/jobs/application_profile.h>

#include <diro/platform/errors.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace diro::jobs {
namespace {

using platform::Json;

// The smallest readable map: the lists may be left out, but `fields` may not.
Json base() { return Json{{"version", 1}, {"fields", Json::object()}}; }

// The number added to each question keeps the rows distinct, so a count test is not disturbed by
// repeated questions.
Json answers(int count, const std::string& question = "Favourite tool") {
  Json rows = Json::array();
  for (int i = 0; i < count; ++i) rows.push_back({{"question", question + " " + std::to_string(i)}, {"answer", "Yes"}});
  return rows;
}

TEST(ApplicationProfileTest, EveryBreachIsTheOneError) {
  struct Case {
    const char* name;
    std::function<void(Json&)> change;
    bool readable;
  };
  // Length is measured before trimming: 1000 letters and a space are refused, though trimming
  // would bring them back to 1000. Tab, line feed and carriage return are allowed, while other
  // control characters such as U+0007 are not. An answer of two spaces counts as empty. A null
  // list reads like an absent one.
  const Case cases[] = {
      {"no fields", [](Json& m) { m.erase("fields"); }, false},
      {"no lists", [](Json&) {}, true},
      {"version as text", [](Json& m) { m["version"] = "1"; }, false},
      {"extra top-level member", [](Json& m) { m["extra"] = 1; }, false},
      {"extra field", [](Json& m) { m["fields"]["nickname"] = "Ana"; }, false},
      {"1000 characters", [](Json& m) { m["fields"]["city"] = std::string(1000, 'c'); }, true},
      {"1001 characters ending in a space", [](Json& m) { m["fields"]["city"] = std::string(1000, 'c') + " "; }, false},
      {"8000 in the summary", [](Json& m) { m["fields"]["summary"] = std::string(8000, 's'); }, true},
      {"U+0007", [](Json& m) { m["fields"]["city"] = "Bell\x07town"; }, false},
      {"U+000C", [](Json& m) { m["fields"]["city"] = "Form\x0c"; }, false},
      {"tab and line break allowed", [](Json& m) { m["fields"]["summary"] = "a\tb\nc\r"; }, true},
      {"field not text", [](Json& m) { m["fields"]["city"] = 5; }, false},
      {"work row with only an employer", [](Json& m) { m["work"] = Json::array({{{"employer", "Bread Co"}}}); }, true},
      {"work row with an extra key", [](Json& m) { m["work"] = Json::array({{{"employer", "B"}, {"boss", "x"}}}); }, false},
      {"21 work rows",
       [](Json& m) {
         m["work"] = Json::array();
         for (int i = 0; i < 21; ++i) m["work"].push_back({{"employer", "B"}});
       },
       false},
      {"20 reference rows",
       [](Json& m) {
         m["references"] = Json::array();
         for (int i = 0; i < 20; ++i) m["references"].push_back({{"name", "R"}});
       },
       true},
      {"100 answers", [](Json& m) { m["answers"] = answers(100); }, true},
      {"101 answers", [](Json& m) { m["answers"] = answers(101); }, false},
      {"an answer to Date of birth", [](Json& m) { m["answers"] = Json::array({{{"question", "Date of birth"}, {"answer", "1990"}}}); }, false},
      {"an empty answer", [](Json& m) { m["answers"] = Json::array({{{"question", "Tools"}, {"answer", "  "}}}); }, false},
      {"null list", [](Json& m) { m["education"] = nullptr; }, true},
      {"over 150,000 in all",
       [](Json& m) {
         m["work"] = Json::array();
         // 20 rows of 8,000 characters make 160,000, which breaks the limit on the whole profile.
         for (int i = 0; i < 20; ++i) m["work"].push_back({{"description", std::string(8000, 'd')}});
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh map for each case, so one change cannot leak into the next.
    Json map = base();
    c.change(map);
    if (c.readable) {
      EXPECT_NO_THROW(DiroApplicationProfile::fromMap(map));
    } else {
      // A try block is used because the message is checked as well as the type. An exception of
      // another type escapes the handler and fails the test.
      try {
        DiroApplicationProfile::fromMap(map);
        ADD_FAILURE() << "read";
      } catch (const FormatError& error) {
        EXPECT_STREQ(error.what(), "Unreadable application profile.");
      }
    }
  }
}

// Only the ends are trimmed; the line break inside the summary stays. A row given just an employer
// comes back with all nine members, the others as "".
TEST(ApplicationProfileTest, ValuesAreTrimmedAndRowsComplete) {
  Json map = base();
  map["fields"]["city"] = "  Riverhead \n";
  map["fields"]["summary"] = " line one\nline two ";
  map["work"] = Json::array({{{"employer", "Bread Co"}}});
  const DiroApplicationProfile profile = DiroApplicationProfile::fromMap(map);
  const Json out = Json::parse(profile.toMap().dump());
  EXPECT_EQ(out["fields"]["city"], "Riverhead");
  EXPECT_EQ(out["fields"]["summary"], "line one\nline two");
  ASSERT_EQ(out["work"].size(), 1u);
  EXPECT_EQ(out["work"][0].size(), 9u);
  EXPECT_EQ(out["work"][0]["supervisor"], "");
  // Asked of toMap directly, because `out` was parsed into the type that sorts its keys and has
  // lost the member order.
  EXPECT_EQ(profile.toMap()["work"][0].begin().key(), "employer");
}

// An empty profile still writes all 26 fields in their fixed order, so the form can be rebuilt
// from the map alone.
TEST(ApplicationProfileTest, EmptyRoundTripsThroughItsMapForm) {
  const auto empty = DiroApplicationProfile::empty();
  const auto map = empty.toMap();
  ASSERT_EQ(map["fields"].size(), 26u);
  EXPECT_EQ(map["fields"].begin().key(), "firstName");
  EXPECT_EQ((--map["fields"].end()).key(), "sponsorship");
  for (const char* list : {"work", "education", "references", "answers"}) EXPECT_TRUE(map[list].empty()) << list;
  const auto again = DiroApplicationProfile::fromMap(Json::parse(map.dump()));
  EXPECT_EQ(again.toMap(), map);
  EXPECT_EQ(diroApplicationFieldLabels()[24].label, std::string("Work authorization (your answer)"));
}

// Skills and work authorization are set but must not appear among the ordinary values. The full
// name is derived and comes last, joined without a double space when there is no middle name: "Ana
// Ruiz", then "Ana M Ruiz".
TEST(ApplicationProfileTest, OrdinaryFillValues) {
  Json map = base();
  map["fields"]["firstName"] = "Ana";
  map["fields"]["lastName"] = "Ruiz";
  map["fields"]["skills"] = "Baking";
  map["fields"]["workAuthorization"] = "Yes";
  using Values = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(DiroApplicationProfile::fromMap(map).ordinaryFillValues(),
            (Values{{"firstName", "Ana"}, {"lastName", "Ruiz"}, {"fullName", "Ana Ruiz"}}));
  map["fields"]["middleName"] = "M";
  EXPECT_EQ(DiroApplicationProfile::fromMap(map).ordinaryFillValues().back(), (std::pair<std::string, std::string>{"fullName", "Ana M Ruiz"}));
  // The steps build on the same map. Without a last name no full name is made, and blank fields
  // give no entry, which leaves the first name alone.
  map["fields"]["lastName"] = "";
  map["fields"]["middleName"] = "";
  EXPECT_EQ(DiroApplicationProfile::fromMap(map).ordinaryFillValues(), (Values{{"firstName", "Ana"}}));
}

}  // namespace
}  // namespace diro::jobs
