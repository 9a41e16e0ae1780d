/*
 * Checks how the recipient directory and the country outlines are read from JSON, searched and
 * loaded from the asset bundle. The directory tests start from records that pass and change only
 * the members they are about, so a refusal can be traced to one edit. The last test replaces the
 * bundle root and the remembered load, which outlive a single test, and so resets both before it
 * ends.
 */
#include <diro/platform/asset_bundle.h>
#include <diro/platform/task.h>
#include <diro/rings/daza_ra_directory.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <fstream>

namespace diro::rings {
namespace {

using platform::Json;

// The spaces around the name matter: the trimming test expects "Relief Org" back. The optional
// website is left out and added where a test needs it.
Json organization() {
  return {{"name", " Relief Org "},
          {"email", "contact@relief.example"},
          {"sourceUrl", "https://relief.example/contact"},
          {"acceptanceStatus", "unconfirmed"},
          {"notes", "Registered charity"},
          {"contactCheckedOn", "2026-11-02"}};
}

// Longitude comes first: {10.5, -3} is read as longitude 10.5 and latitude -3.
Json country(std::string code, std::string name) {
  return {{"code", code}, {"name", name}, {"coordinates", {10.5, -3}}, {"organization", organization()}};
}

// Returns "(read)" when the directory was accepted, so a broken record that slips through shows as
// a mismatch. An exception other than FormatError is not caught and fails the test.
std::string failureOf(const Json& directory) {
  try {
    DazaRaDirectory::fromJson(directory);
  } catch (const FormatError& error) {
    return error.what();
  }
  return "(read)";
}

TEST(DazaRaDirectory, RefusesEveryBrokenRecordWithItsSentence) {
  struct Case {
    const char* label;
    std::function<void(Json&)> edit;
    const char* sentence;
  };
  // A code of spaces is called missing while "ke" and "KEN" are called invalid, so the code is
  // trimmed and checked for emptiness before its form is judged. The coordinates 181 and -91 lie
  // one past the limits of longitude and latitude. The duplicate has another name but the same
  // code, so the code alone decides uniqueness.
  const std::vector<Case> cases = {
      {"no countries", [](Json& d) { d.erase("countries"); }, "Country directory is unavailable."},
      {"empty countries", [](Json& d) { d["countries"] = Json::array(); },
       "Country directory is unavailable."},
      {"entry not an object", [](Json& d) { d["countries"][0] = "KE"; }, "Invalid recipient record."},
      {"lower-case code", [](Json& d) { d["countries"][0]["code"] = "ke"; }, "Invalid country identity."},
      {"code of spaces", [](Json& d) { d["countries"][0]["code"] = "   "; }, "Missing country code."},
      {"three letters", [](Json& d) { d["countries"][0]["code"] = "KEN"; }, "Invalid country identity."},
      {"longitude 181", [](Json& d) { d["countries"][0]["coordinates"] = {181, 0}; },
       "Invalid country map coordinates."},
      {"latitude -91", [](Json& d) { d["countries"][0]["coordinates"] = {0, -91}; },
       "Invalid country map coordinates."},
      {"one number", [](Json& d) { d["countries"][0]["coordinates"] = {0}; },
       "Invalid country map coordinates."},
      {"string longitude", [](Json& d) { d["countries"][0]["coordinates"] = {"0", 0}; },
       "Invalid country map coordinates."},
      {"no organization", [](Json& d) { d["countries"][0].erase("organization"); },
       "A researched organization is required."},
      {"blank name", [](Json& d) { d["countries"][0]["name"] = " "; }, "Missing country name."},
      {"organization name", [](Json& d) { d["countries"][0]["organization"].erase("name"); },
       "Missing organization name."},
      {"bad email", [](Json& d) { d["countries"][0]["organization"]["email"] = "contact at relief"; },
       "A published contact email is required."},
      {"http source", [](Json& d) { d["countries"][0]["organization"]["sourceUrl"] = "http://relief.example"; },
       "A public HTTPS contact source is required."},
      {"https without host", [](Json& d) { d["countries"][0]["organization"]["sourceUrl"] = "https:///contact"; },
       "A public HTTPS contact source is required."},
      {"accepted status", [](Json& d) { d["countries"][0]["organization"]["acceptanceStatus"] = "accepted"; },
       "Discovery data cannot certify gift acceptance."},
      {"missing status", [](Json& d) { d["countries"][0]["organization"].erase("acceptanceStatus"); },
       "Discovery data cannot certify gift acceptance."},
      {"no notes", [](Json& d) { d["countries"][0]["organization"]["notes"] = ""; },
       "Missing contact qualification."},
      {"no research date", [](Json& d) { d["countries"][0]["organization"].erase("contactCheckedOn"); },
       "Missing contact research date."},
      {"duplicate code", [](Json& d) { d["countries"].push_back(country("KE", "Kenya again")); },
       "Duplicate country recipient."},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so no edit reaches the next one. Where only the first record is
    // edited, Niger stays valid, which shows that one bad record refuses the whole directory.
    Json directory = {{"countries", {country("KE", "Kenya"), country("NE", "Niger")}}};
    c.edit(directory);
    EXPECT_EQ(failureOf(directory), c.sentence) << c.label;
  }
}

TEST(DazaRaDirectory, TrimsSortsByNameAndKeepsOptionalWebsite) {
  Json second = country(" NE ", " Niger ");
  second["organization"]["website"] = "  https://niger.example  ";
  Json third = country("AO", "Angola");
  // A website of the wrong type is read as an empty string, whereas a longitude of the wrong type
  // refuses the directory.
  third["organization"]["website"] = 42;
  DazaRaDirectory directory =
      DazaRaDirectory::fromJson({{"countries", {country("KE", "Kenya"), second, third}}});
  // The input order Kenya, Niger, Angola becomes Angola, Kenya, Niger, so index 2 is the padded
  // record.
  ASSERT_EQ(directory.countries().size(), 3u);
  EXPECT_EQ(directory.countries()[0].name, "Angola");
  EXPECT_EQ(directory.countries()[0].organization.website, "");
  EXPECT_EQ(directory.countries()[2].code, "NE");
  EXPECT_EQ(directory.countries()[2].name, "Niger");
  EXPECT_EQ(directory.countries()[2].organization.website, "https://niger.example");
  EXPECT_EQ(directory.countries()[1].organization.name, "Relief Org");
  EXPECT_DOUBLE_EQ(directory.countries()[1].longitude, 10.5);
  EXPECT_DOUBLE_EQ(directory.countries()[1].latitude, -3);
}

TEST(DazaRaDirectory, SearchPrefersAnExactCodeThenNamesIgnoringCase) {
  DazaRaDirectory directory = DazaRaDirectory::fromJson(
      {{"countries", {country("NE", "Niger"), country("KE", "Kenya"), country("GE", "Georgia"),
                      country("IS", "Island of Ne")}}});
  auto codes = [](const std::vector<DazaRaCountry>& found) {
    std::vector<std::string> result;
    for (const DazaRaCountry& c : found) result.push_back(c.code);
    return result;
  };
  struct Case {
    const char* query;
    std::vector<std::string> codes;
  };
  // "ne" also occurs in the name "Island of Ne", yet only NE is expected: an exact code match
  // shuts out the name matches. "n" is no code, so it matches inside names, and the results come
  // in name order, not in the order of the input.
  for (const Case& c : std::vector<Case>{{"ne", {"NE"}},
                                         {"  ke ", {"KE"}},
                                         {"GEOR", {"GE"}},
                                         {"n", {"IS", "KE", "NE"}},
                                         {"zz", {}}}) {
    EXPECT_EQ(codes(directory.search(c.query)), c.codes) << c.query;
  }
}

TEST(DazaRaShape, ReadsRingsInFileOrderAndRefusesWrongTypes) {
  // One polygon with two rings, then a shape with no polygons. Both rings end up in one flat list,
  // the third number of {10, 10, 99} is ignored, and the empty shape is kept.
  Json world = {{"shapes",
                 {{{"code", "KE"},
                   {"polygons", {{{{0, 0}, {10, 0}, {10, 10, 99}}, {{2, 2}, {3, 2}, {3, 3}}}}}},
                  {{"code", "ZZ"}, {"polygons", Json::array()}}}}};
  std::vector<DazaRaShape> shapes = DazaRaShape::listFromJson(world);
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(shapes[0].code, "KE");
  ASSERT_EQ(shapes[0].path.rings.size(), 2u);
  EXPECT_DOUBLE_EQ(shapes[0].path.rings[0][2].x, 10);
  EXPECT_DOUBLE_EQ(shapes[0].path.rings[1][0].y, 2);
  EXPECT_EQ(shapes[1].code, "ZZ");

  // Each edit puts a wrong type at another depth: the code, a coordinate, a ring and the list of
  // shapes.
  for (auto edit : std::vector<std::function<void(Json&)>>{
           [](Json& w) { w["shapes"][0]["code"] = 7; },
           [](Json& w) { w["shapes"][0]["polygons"][0][0][0] = {"0", 0}; },
           [](Json& w) { w["shapes"][0]["polygons"][0][0] = "ring"; },
           [](Json& w) { w["shapes"] = Json::object(); }}) {
    Json broken = world;
    edit(broken);
    EXPECT_THROW(DazaRaShape::listFromJson(broken), FormatError);
  }
}

TEST(DazaRaDirectory, SharedLoadForgetsAFailureAndKeepsASuccess) {
  testing::TemporaryDirectory bundle;
  platform::AssetBundle::setRootForTesting(bundle.path());
  // An earlier load in the same process could otherwise be handed back without reading this
  // directory.
  DazaRaDirectory::forgetLoadForTesting();
  std::filesystem::create_directories(bundle / "assets/common");
  const auto file = bundle / "assets/common/daza_ra_directory.json";
  { std::ofstream(file) << Json{{"countries", Json::array()}}.dump(); }

  EXPECT_THROW(platform::runUntilComplete(DazaRaDirectory::load()), FormatError);
  { std::ofstream(file) << Json{{"countries", {country("KE", "Kenya")}}}.dump(); }
  auto first = platform::runUntilComplete(DazaRaDirectory::load());
  { std::ofstream(file) << "not json"; }
  // The file no longer parses, so getting the same object back proves that this load did not read
  // it again.
  auto again = platform::runUntilComplete(DazaRaDirectory::load());
  EXPECT_EQ(first.get(), again.get());
  EXPECT_EQ(again->countries().at(0).code, "KE");
  // Without this a later load in the process would get the Kenya directory.
  DazaRaDirectory::forgetLoadForTesting();
  platform::AssetBundle::setRootForTesting({});
}

}  // namespace
}  // namespace diro::rings
