/*
 * Reads and writes map records as JSON and checks the error text that a bad record gives. The text
 * names the kind of record at fault, such as a place, a route or a route step, so the order in
 * which the parts are read decides which of several faults is reported. A name's length is counted
 * before trimming, and the trimmed text is what the record holds.
 */
#include <diro/maps/maps_records.h>

#include <diro_engine/errors.h>

#include <gtest/gtest.h>

namespace diro::maps {
namespace {

using platform::Json;

TEST(MapCoordinate, ParsesTwoDecimalNumbersAroundOneComma) {
  struct Case {
    const char* text;
    std::optional<DiroMapCoordinate> expected;
  };
  // The latitude limit is 85.0511, itself allowed, and the longitude limit is 180. A sign, a bare
  // point and an exponent are accepted, but hexadecimal, nan, inf and a number too large for a
  // double, such as 1e400, are refused.
  const Case cases[] = {
      {"  21.3 ,  -157.8  ", DiroMapCoordinate{21.3, -157.8}},
      {"1e1,+2.", DiroMapCoordinate{10, 2}},
      {"-.5,.25", DiroMapCoordinate{-0.5, 0.25}},
      {"85.0511,-180", DiroMapCoordinate{85.0511, -180}},
      {"85.0512,0", std::nullopt},
      {"95,10", std::nullopt},
      {"86,10", std::nullopt},
      {"21.3 -157.8", std::nullopt},
      {"1,2,3", std::nullopt},
      {",2", std::nullopt},
      {"1,", std::nullopt},
      {"0x10,2", std::nullopt},
      {"1e,2", std::nullopt},
      {"1.2.3,4", std::nullopt},
      {"nan,1", std::nullopt},
      {"inf,1", std::nullopt},
      {"1,181", std::nullopt},
      {"1e400,1", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DiroMapCoordinate::tryParse(c.text), c.expected);
  }
}

// The numbers are Json values, so a case can put text or a bool where a number belongs.
Json place(const char* name, Json latitude = 1.5, Json longitude = 2.5) {
  return {{"name", name}, {"latitude", latitude}, {"longitude", longitude}};
}

TEST(MapPlace, ReadsTrimmedAndRefusesWithTheNamedError) {
  Json full = place("  Old Church St\t");
  full["address"] = " 1 Main St ";
  full["extra"] = true;
  const DiroMapPlace read = DiroMapPlace::fromJson(full);
  EXPECT_EQ(read, (DiroMapPlace{"Old Church St", "1 Main St", {1.5, 2.5}}));
  Json nullAddress = place("Here");
  nullAddress["address"] = nullptr;
  EXPECT_EQ(DiroMapPlace::fromJson(nullAddress).address, "");

  struct Case {
    const char* name;
    Json object;
    const char* error;
  };
  Json numberAddress = place("Here");
  numberAddress["address"] = 3;
  Json longAddress = place("Here");
  longAddress["address"] = std::string(201, 'a');
  // A missing, blank, overlong or wrongly typed field gives the place error; a real number out of
  // range gives the coordinate error. The 101-unit name would be 99 after trimming, so the length
  // is checked first.
  const Case cases[] = {
      {"no name", {{"latitude", 1}, {"longitude", 2}}, "Invalid saved place"},
      {"blank name", place(" \xef\xbb\xbf "), "Invalid saved place"},
      {"101 units before trimming", place(("  " + std::string(99, 'a')).c_str()), "Invalid saved place"},
      {"latitude as text", place("Here", "1.5"), "Invalid saved place"},
      {"latitude true", place("Here", true), "Invalid saved place"},
      {"address a number", numberAddress, "Invalid saved place"},
      {"address of 201", longAddress, "Invalid saved place"},
      {"latitude 86", place("Here", 86), "Invalid coordinate"},
      {"longitude -180.5", place("Here", 1, -180.5), "Invalid coordinate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      DiroMapPlace::fromJson(c.object);
      // Reached only when nothing was thrown, which is the failure here.
      ADD_FAILURE() << "read";
    } catch (const FormatError& error) {
      EXPECT_STREQ(error.what(), c.error);
    }
  }
  // An emoji counts two units: 50 of them fill the 100.
  std::string emoji;
  // Each emoji is four bytes in UTF-8, so 200 bytes pass and the limit is not one of bytes.
  for (int i = 0; i < 50; ++i) emoji += "\xf0\x9f\x98\x80";
  EXPECT_NO_THROW(DiroMapPlace::fromJson(place(emoji.c_str())));
  EXPECT_THROW(DiroMapPlace::fromJson(place((emoji + "a").c_str())), FormatError);
}

TEST(MapPlace, WritesItsKeysInOrderAndNoAddressWhenEmpty) {
  // Whole degrees keep their .0 in the text, since the coordinates are doubles.
  EXPECT_EQ(DiroMapPlace({"A", "", {21.0, -157.5}}).toJson().dump(),
            R"({"name":"A","latitude":21.0,"longitude":-157.5})");
  EXPECT_EQ(DiroMapPlace({"A", "B", {0.1, 0.2}}).toJson().dump(),
            R"({"name":"A","address":"B","latitude":0.1,"longitude":0.2})");
}

// A valid record with the fewest path points allowed, two, so that erasing one makes the route
// invalid.
DiroSavedDirections sampleDirections() {
  return DiroSavedDirections{"1700000000000000", "Home to Church",
                             {"Home", "", {21.3, -157.8}},
                             {"Church", "1 Main St", {21.31, -157.81}},
                             {16093.44, 1530, {{21.3, -157.8}, {21.31, -157.81}}, {{"Head north", 12.5}}}};
}

TEST(SavedDirections, ReadsBackWhatItWritesAndNamesTheFirstFault) {
  const DiroSavedDirections directions = sampleDirections();
  // Goes through text, so the comparison covers what printing and parsing do to the numbers.
  const Json written = Json::parse(directions.toJson().dump());
  EXPECT_EQ(DiroSavedDirections::fromJson(written), directions);
  EXPECT_EQ(directions.toJson().dump().substr(0, 40), R"({"id":"1700000000000000","name":"Home to)");

  struct Case {
    const char* name;
    std::function<void(Json&)> change;
    const char* error;
  };
  // The directions' own fields give the directions error, and faults further in give that of the
  // route, point, step or coordinate. In the last case the origin lacks its name and a path point
  // is out of range; the route point is reported, so the route is read before the origin.
  const Case cases[] = {
      {"blank id", [](Json& j) { j["id"] = "  "; }, "Invalid saved directions"},
      {"id of 129", [](Json& j) { j["id"] = std::string(129, '1'); }, "Invalid saved directions"},
      {"origin not an object", [](Json& j) { j["origin"] = "Home"; }, "Invalid saved directions"},
      {"no route", [](Json& j) { j.erase("route"); }, "Invalid saved directions"},
      {"one path point", [](Json& j) { j["route"]["path"].erase(1); }, "Invalid saved route"},
      {"negative duration", [](Json& j) { j["route"]["durationSeconds"] = -1; }, "Invalid saved route"},
      {"steps not a list", [](Json& j) { j["route"]["steps"] = Json::object(); }, "Invalid saved route"},
      {"1001 steps",
       [](Json& j) { j["route"]["steps"] = Json::array(); for (int i = 0; i < 1001; ++i) j["route"]["steps"].push_back({{"instruction", "Go"}, {"distanceMeters", 1}}); },
       "Invalid saved route"},
      {"point at latitude 86", [](Json& j) { j["route"]["path"][1]["latitude"] = 86; }, "Invalid route point"},
      {"point without longitude", [](Json& j) { j["route"]["path"][0].erase("longitude"); }, "Invalid route point"},
      {"empty instruction", [](Json& j) { j["route"]["steps"][0]["instruction"] = " "; }, "Invalid route step"},
      {"instruction of 501", [](Json& j) { j["route"]["steps"][0]["instruction"] = std::string(501, 'a'); }, "Invalid route step"},
      {"negative step", [](Json& j) { j["route"]["steps"][0]["distanceMeters"] = -0.5; }, "Invalid route step"},
      {"bad destination", [](Json& j) { j["destination"]["latitude"] = 90; }, "Invalid coordinate"},
      {"route and origin both bad, the route first",
       [](Json& j) { j["origin"].erase("name"); j["route"]["path"][0]["latitude"] = 99; }, "Invalid route point"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case keeps one change from reaching the next.
    Json object = written;
    c.change(object);
    try {
      DiroSavedDirections::fromJson(object);
      ADD_FAILURE() << "read";
    } catch (const FormatError& error) {
      EXPECT_STREQ(error.what(), c.error);
    }
  }
}

}  // namespace
}  // namespace diro::maps
