// What the Dorod 3O records accept from the Brain and what they refuse, rule by rule, in the
// order the rules are checked.

#include <diro/university/dorod3o/dorod3o_records.h>

#include <diro/platform/errors.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace diro::university {
namespace {

using Json = OrderedJson;

// Feeds JSON to the records' fromJson readers, or arguments to the scenario constructor, and
// compares the text of the error thrown, with an empty string for input that is accepted. Three
// builders supply valid JSON, the scenario and events nested in the experience, and a typical row
// changes one key of a fresh copy, so the message can be traced to that key. Rows that break two
// rules at once show which check runs first. Several rules share a message, so a row that broke
// more than it meant to could pass for the wrong reason.
Json scenarioJson() {
  return Json{{"entity_id", "white-blood-cell"}, {"entity_name", "White blood cell"}, {"environment", "Bloodstream"},
              {"temperature_c", 37.0},          {"ph", 7.4},                        {"frequency_hz", 40.0},
              {"qr_mode", false}};
}

// Only the step varies, and nothing here checks it, so callers can build events that are out of
// range or out of order.
Json eventJson(int step) {
  return Json{{"step", step},     {"signal", "Chemokine gradient"}, {"action", "Migrates"}, {"effect", "Reaches site"},
              {"energy", 40.0},   {"stability", 80.5},              {"uncertainty", "Modeled."}};
}

// Every change in the tests below starts from this valid record. The steps run 1, 2, 3, and both
// review words are ones the reader knows, so an unchanged copy reads without failure.
Json experienceJson() {
  return Json{{"id", "exp_1-A"},
              {"schema_version", 1},
              {"scenario", scenarioJson()},
              {"report", "The cell follows the gradient."},
              {"research_questions", {"What stops it?"}},
              {"source",
               {{"provider", "Brain"}, {"model_version", "m1"}, {"prompt_version", "p1"}, {"engine_version", "e1"}}},
              {"user_signal", "unrated"},
              {"validation_status", "generated_unreviewed"},
              {"training_eligible", true},
              {"content_hash", "hash-1"},
              {"contributor_hash", "contributor-1"},
              {"created_at", "2026-03-01T09:30:00Z"},
              {"events", {eventJson(1), eventJson(2), eventJson(3)}}};
}

// Catches FormatError alone. Any other exception leaves the helper and fails the test, so a rule
// that throws the wrong type is not mistaken for a refusal.
std::string failureOf(const std::function<void()>& read) {
  try {
    read();
    return "";
  } catch (const FormatError& error) {
    return error.what();
  }
}

// Builds a new record on each call, so one row's change cannot leak into the next.
std::string experienceFailure(const std::function<void(Json&)>& change) {
  Json json = experienceJson();
  change(json);
  return failureOf([&] { (void)Dorod3oExperience::fromJson(json); });
}

TEST(Dorod3oScenarioTest, TheEntityIdComesFromTheName) {
  // Letters become lower case, each run of other characters becomes one hyphen, and none is left
  // at either end. In the third row the leading spaces and hyphens vanish and the two underscores
  // become one hyphen. The accented letter is not an ASCII letter, so it merges with the space
  // after it and gives caf-cell. A name of punctuation alone gives an empty id without failing
  // here; the constructor is what refuses it.
  const struct {
    const char* name;
    const char* id;
  } cases[] = {
      {"White blood cell", "white-blood-cell"},
      {"Pathogenic E. coli", "pathogenic-e-coli"},
      {"  --Scorpion   venom__peptide 42!! ", "scorpion-venom-peptide-42"},
      {"Caf\u00e9 cell", "caf-cell"},
      {"... !? -", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Dorod3oScenario::entityIdOf(c.name), c.id) << c.name;
}

TEST(Dorod3oScenarioTest, ConstructionAppliesTheReadingRules) {
  // The rows capture this by reference, so it must be declared before them and outlive the loop.
  const std::string hundred(100, 'a');
  // The limits are inclusive: a name of 100 characters, 100 degrees, pH 14 and a frequency of
  // 100000 all pass, and 101 characters, 100.5 and 14.01 do not. NaN has its own row because every
  // ordered comparison with it is false, so a test for below the minimum or above the maximum
  // would let it through.
  const struct {
    std::function<void()> make;
    const char* failure;
  } cases[] = {
      {[] { Dorod3oScenario("... !? -", "Bloodstream", 37, 7.4, 40, false); }, "Invalid entity."},
      {[&] { Dorod3oScenario(hundred, "Bloodstream", 37, 7.4, 40, false); }, ""},
      {[&] { Dorod3oScenario(hundred + "a", "Bloodstream", 37, 7.4, 40, false); }, "Invalid Dorod 3O text."},
      {[] { Dorod3oScenario("   ", "Bloodstream", 37, 7.4, 40, false); }, "Invalid Dorod 3O text."},
      {[] { Dorod3oScenario("Osteoblast", " \t", 37, 7.4, 40, false); }, "Invalid Dorod 3O text."},
      {[] { Dorod3oScenario("Osteoblast", "Bone", 100, 14, 100000, true); }, ""},
      {[] { Dorod3oScenario("Osteoblast", "Bone", 100.5, 7, 40, false); }, "Invalid Dorod 3O number."},
      {[] { Dorod3oScenario("Osteoblast", "Bone", 37, 14.01, 40, false); }, "Invalid Dorod 3O number."},
      {[] { Dorod3oScenario("Osteoblast", "Bone", 37, 7, -1, false); }, "Invalid Dorod 3O number."},
      {[] { Dorod3oScenario("Osteoblast", "Bone", 37, std::nan(""), 40, false); }, "Invalid Dorod 3O number."},
  };
  // The rows have no description, so the index names the one that failed.
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(failureOf(cases[i].make), cases[i].failure) << i;
}

TEST(Dorod3oScenarioTest, WritesSevenKeysWithRealMeasures) {
  // Whole numbers are passed in, yet 37 must be written as 37.0 and 40 as 40.0. The text is
  // compared as a whole, so the order of the keys counts too.
  const Dorod3oScenario scenario("White blood cell", "Bloodstream", 37, 7.4, 40, false);
  EXPECT_EQ(scenario.toJson().dump(),
            R"({"entity_id":"white-blood-cell","entity_name":"White blood cell","environment":"Bloodstream",)"
            R"("temperature_c":37.0,"ph":7.4,"frequency_hz":40.0,"qr_mode":false})");
  // What is written must read back as a scenario with the same values.
  EXPECT_TRUE(Dorod3oScenario::fromJson(scenario.toJson()).matches(scenario));
}

TEST(Dorod3oScenarioTest, ReadingChecksEveryKeyAndTheDerivedId) {
  // The id is compared with the one derived from the name, so a missing id fails like a wrong one.
  // The row with both broken gets the text message, which shows that the name is read first. A
  // whole number is accepted as a temperature, but text is not converted to a number or a flag.
  // The QR flag may be absent or null.
  const struct {
    const char* what;
    std::function<void(Json&)> change;
    const char* failure;
  } cases[] = {
      {"as written", [](Json&) {}, ""},
      {"a list", [](Json& j) { j = Json::array({scenarioJson()}); }, "Invalid Dorod 3O object."},
      {"another entity id", [](Json& j) { j["entity_id"] = "red-blood-cell"; }, "Dorod 3O entity does not match."},
      {"no entity id", [](Json& j) { j.erase("entity_id"); }, "Dorod 3O entity does not match."},
      {"punctuation for a name", [](Json& j) { j["entity_name"] = "?!"; }, "Invalid entity."},
      {"the name checked before the id", [](Json& j) { j["entity_name"] = 7; j["entity_id"] = "x"; },
       "Invalid Dorod 3O text."},
      {"an integer temperature", [](Json& j) { j["temperature_c"] = 37; }, ""},
      {"a text pH", [](Json& j) { j["ph"] = "7.4"; }, "Invalid Dorod 3O number."},
      {"no frequency", [](Json& j) { j.erase("frequency_hz"); }, "Invalid Dorod 3O number."},
      {"no QR flag", [](Json& j) { j.erase("qr_mode"); }, ""},
      {"a null QR flag", [](Json& j) { j["qr_mode"] = nullptr; }, ""},
      {"a text QR flag", [](Json& j) { j["qr_mode"] = "true"; }, "Invalid Dorod 3O flag."},
  };
  for (const auto& c : cases) {
    // The change edits its argument in place, so each row needs its own copy.
    Json json = scenarioJson();
    c.change(json);
    EXPECT_EQ(failureOf([&] { (void)Dorod3oScenario::fromJson(json); }), c.failure) << c.what;
  }
}

TEST(Dorod3oScenarioTest, MatchesOnlyTheSameValues) {
  // Each scenario below differs from this one in a single value, so a field left out of the
  // comparison would fail its own line.
  const Dorod3oScenario base("Osteoblast", "Bone", 37.4, 7.4, 40, false);
  EXPECT_TRUE(base.matches(Dorod3oScenario("Osteoblast", "Bone", 37.4, 7.4, 40, false)));
  // Both names derive the id osteoblast, so comparing ids alone would wrongly call these equal.
  EXPECT_FALSE(base.matches(Dorod3oScenario("osteoblast", "Bone", 37.4, 7.4, 40, false))) << "same id, other name";
  EXPECT_FALSE(base.matches(Dorod3oScenario("Osteoblast", "Bones", 37.4, 7.4, 40, false)));
  // 37.4 and 37 round to the same whole degree, so this fails if measures are rounded before they
  // are compared.
  EXPECT_FALSE(base.matches(Dorod3oScenario("Osteoblast", "Bone", 37, 7.4, 40, false)));
  EXPECT_FALSE(base.matches(Dorod3oScenario("Osteoblast", "Bone", 37.4, 6, 40, false)));
  EXPECT_FALSE(base.matches(Dorod3oScenario("Osteoblast", "Bone", 37.4, 7.4, 41, false)));
  EXPECT_FALSE(base.matches(Dorod3oScenario("Osteoblast", "Bone", 37.4, 7.4, 40, true)));
}

TEST(Dorod3oExperienceTest, KeepsWhatItRead) {
  Json json = experienceJson();
  // An unknown key in the source must be ignored, not refused.
  json["source"]["region"] = "dropped";
  const Dorod3oExperience experience = Dorod3oExperience::fromJson(json);
  EXPECT_EQ(experience.id(), "exp_1-A");
  EXPECT_EQ(experience.scenario().entityId(), "white-blood-cell");
  EXPECT_EQ(experience.source().provider, "Brain");
  EXPECT_EQ(experience.source().engineVersion, "e1");
  EXPECT_TRUE(experience.trainingEligible());
  // Asserted first, because the next line reads the third event.
  ASSERT_EQ(experience.events().size(), 3u);
  EXPECT_EQ(experience.events()[2].step(), 3);
  // 80.5 is exact in binary, so plain equality is enough.
  EXPECT_EQ(experience.events()[0].stability(), 80.5);
  EXPECT_EQ(experience.researchQuestions(), std::vector<std::string>{"What stops it?"});
}

TEST(Dorod3oExperienceTest, RefusesWhatBreaksARule) {
  // Exactly the longest question allowed; one row adds a letter to reach 4001.
  const std::string max4000(4000, 'q');
  // Limits come in pairs, the last value accepted and the first refused. Length is checked before
  // form: an id of 129 and a date of 65 characters, which is 19 + 45 + 1, both get the text
  // message and not their own. A count must be a JSON integer, so 1.0 is refused as a schema
  // version, while an energy may be the integer 100. Steps must rise but may skip, as in 1, 5,
  // 100.
  const struct {
    const char* what;
    std::function<void(Json&)> change;
    const char* failure;
  } cases[] = {
      // The value and its identifier.
      {"a list for an object", [](Json& j) { j = Json::array({experienceJson()}); }, "Invalid Dorod 3O object."},
      {"an id with a slash", [](Json& j) { j["id"] = "exp/1"; }, "Invalid experience identifier."},
      {"an id of 128", [](Json& j) { j["id"] = std::string(128, 'x'); }, ""},
      {"an id of 129", [](Json& j) { j["id"] = std::string(129, 'x'); }, "Invalid Dorod 3O text."},
      {"no schema version", [](Json& j) { j.erase("schema_version"); }, ""},
      {"schema version 0", [](Json& j) { j["schema_version"] = 0; }, "Invalid Dorod 3O count."},
      {"a fractional schema version", [](Json& j) { j["schema_version"] = 1.0; }, "Invalid Dorod 3O count."},
      // Texts at their maxima.
      {"a blank report", [](Json& j) { j["report"] = " \n "; }, "Invalid Dorod 3O text."},
      {"a report of 100000", [](Json& j) { j["report"] = std::string(100000, 'r'); }, ""},
      {"a report of 100001", [](Json& j) { j["report"] = std::string(100001, 'r'); }, "Invalid Dorod 3O text."},
      {"a question of 4000", [&](Json& j) { j["research_questions"] = {max4000}; }, ""},
      {"a question of 4001", [&](Json& j) { j["research_questions"] = {max4000 + "q"}; }, "Invalid Dorod 3O text."},
      {"101 questions", [](Json& j) { j["research_questions"] = Json(std::vector<std::string>(101, "Why?")); },
       "Invalid Dorod 3O list."},
      {"questions as text", [](Json& j) { j["research_questions"] = "Why?"; }, "Invalid Dorod 3O list."},
      {"a source without its prompt version", [](Json& j) { j["source"].erase("prompt_version"); },
       "Invalid Dorod 3O text."},
      {"a source as a list", [](Json& j) { j["source"] = Json::array(); }, "Invalid Dorod 3O object."},
      // Words with defaults.
      {"no user signal", [](Json& j) { j.erase("user_signal"); }, ""},
      {"no validation status", [](Json& j) { j["validation_status"] = nullptr; }, ""},
      {"training eligibility as text", [](Json& j) { j["training_eligible"] = "true"; }, "Invalid Dorod 3O flag."},
      {"no training eligibility", [](Json& j) { j.erase("training_eligible"); }, ""},
      {"no contributor", [](Json& j) { j.erase("contributor_hash"); }, "Invalid Dorod 3O text."},
      // Dates.
      {"a date without a zone", [](Json& j) { j["created_at"] = "2026-03-01T09:30:00"; }, "Invalid experience date."},
      {"a date with an offset", [](Json& j) { j["created_at"] = "2026-03-01T09:30:00+02:00"; }, ""},
      {"a date with fractions", [](Json& j) { j["created_at"] = "2026-03-01T09:30:00.125-05:30"; }, ""},
      {"an offset without a colon", [](Json& j) { j["created_at"] = "2026-03-01T09:30:00+0200"; },
       "Invalid experience date."},
      {"words ending in Z", [](Json& j) { j["created_at"] = "yesterday Z"; }, "Invalid experience date."},
      {"a date of 65", [](Json& j) { j["created_at"] = "2026-03-01T09:30:00" + std::string(45, '0') + "Z"; },
       "Invalid Dorod 3O text."},
      // Events.
      {"steps 1, 3, 2", [](Json& j) { j["events"] = {eventJson(1), eventJson(3), eventJson(2)}; },
       "Experience steps are out of order."},
      {"steps 1, 1", [](Json& j) { j["events"] = {eventJson(1), eventJson(1)}; }, "Experience steps are out of order."},
      {"steps 1, 5, 100", [](Json& j) { j["events"] = {eventJson(1), eventJson(5), eventJson(100)}; }, ""},
      {"no events", [](Json& j) { j["events"] = Json::array(); }, "Invalid experience events."},
      {"events as an object", [](Json& j) { j["events"] = eventJson(1); }, "Invalid experience events."},
      {"101 events", [](Json& j) {
         // The three valid events are cleared first, so that exactly 101 remain.
         j["events"] = Json::array();
         // The remainder keeps each step between 1 and 100: 99 gives 100, 100 gives 1 and 101
         // gives 2. Every event is therefore valid by itself, and although the order breaks at the
         // drop to 1, the message is the one for the count, so the count is checked first.
         for (int step = 1; step <= 101; ++step) j["events"].push_back(eventJson(step % 100 + 1));
       }, "Invalid experience events."},
      {"an event as a list", [](Json& j) { j["events"][1] = Json::array(); }, "Invalid Dorod 3O object."},
      {"step 0", [](Json& j) { j["events"][0]["step"] = 0; }, "Invalid Dorod 3O count."},
      {"step 101", [](Json& j) { j["events"][2]["step"] = 101; }, "Invalid Dorod 3O count."},
      {"a fractional step", [](Json& j) { j["events"][0]["step"] = 1.5; }, "Invalid Dorod 3O count."},
      {"an energy of 100", [](Json& j) { j["events"][0]["energy"] = 100; }, ""},
      {"an energy of 100.5", [](Json& j) { j["events"][0]["energy"] = 100.5; }, "Invalid Dorod 3O number."},
      {"a negative stability", [](Json& j) { j["events"][0]["stability"] = -0.5; }, "Invalid Dorod 3O number."},
      {"no uncertainty", [](Json& j) { j["events"][0].erase("uncertainty"); }, "Invalid Dorod 3O text."},
      {"an effect of 501", [](Json& j) { j["events"][0]["effect"] = std::string(501, 'e'); }, "Invalid Dorod 3O text."},
      // The review words are checked last.
      {"an unknown user signal", [](Json& j) { j["user_signal"] = "loved"; }, "Unknown experience review state."},
      {"an unknown validation", [](Json& j) { j["validation_status"] = "pending"; }, "Unknown experience review state."},
      {"an unknown signal and no events", [](Json& j) {
         // With both rules broken, the events message shows that the review words are looked at
         // later.
         j["user_signal"] = "loved";
         j["events"] = Json::array();
       }, "Invalid experience events."},
      {"an unknown signal and a bad date", [](Json& j) {
         // The date has neither a time nor a zone, and its message comes out ahead of the one for
         // the unknown signal.
         j["user_signal"] = "loved";
         j["created_at"] = "2026-03-01";
       }, "Invalid experience date."},
  };
  for (const auto& c : cases) EXPECT_EQ(experienceFailure(c.change), c.failure) << c.what;
}

TEST(Dorod3oExperienceTest, SameRecordMeansSameIdHashAndScenario) {
  const Dorod3oExperience base = Dorod3oExperience::fromJson(experienceJson());
  // Variants go through the reader as well, so each must remain a valid record; a broken one would
  // throw instead of comparing.
  const auto changed = [](const std::function<void(Json&)>& change) {
    Json json = experienceJson();
    change(json);
    return Dorod3oExperience::fromJson(json);
  };
  // The rating and the report may change without making it another record. The report is new but
  // the hash is not, and the reader accepts that, so the hash is taken as sent and not worked out
  // from the text.
  EXPECT_TRUE(base.sameRecord(changed([](Json& j) {
    j["user_signal"] = "useful";
    j["report"] = "Rewritten.";
  })));
  EXPECT_FALSE(base.sameRecord(changed([](Json& j) { j["id"] = "exp-2"; })));
  EXPECT_FALSE(base.sameRecord(changed([](Json& j) { j["content_hash"] = "hash-2"; })));
  // The entity id is the same for both, so the scenario's measures have to be compared.
  EXPECT_FALSE(base.sameRecord(changed([](Json& j) { j["scenario"]["ph"] = 7.5; })));
}

TEST(Dorod3oSimulationTest, ReadsTheRunAndRefusesAMissingDuplicate) {
  // The response id is left out to show that it is optional.
  Json json{{"experience", experienceJson()}, {"recalled_memory_ids", {"exp-0"}}, {"duplicate", true}};
  const Dorod3oSimulation simulation = Dorod3oSimulation::fromJson(json);
  EXPECT_TRUE(simulation.duplicate());
  EXPECT_FALSE(simulation.responseId().has_value());
  EXPECT_EQ(simulation.recalledMemoryIds(), std::vector<std::string>{"exp-0"});

  // The duplicate flag has no default, unlike the QR flag and training eligibility, so both absent
  // and null are refused. A response id follows the identifier rule and may not hold a space. The
  // last row shows that a failure inside the nested experience comes out with its own message.
  const struct {
    const char* what;
    std::function<void(Json&)> change;
    const char* failure;
  } cases[] = {
      {"no duplicate", [](Json& j) { j.erase("duplicate"); }, "Invalid Dorod 3O flag."},
      {"a null duplicate", [](Json& j) { j["duplicate"] = nullptr; }, "Invalid Dorod 3O flag."},
      {"a response id", [](Json& j) { j["response_id"] = "resp-1"; }, ""},
      {"a response id with a space", [](Json& j) { j["response_id"] = "resp 1"; }, "Invalid experience identifier."},
      {"51 memories", [](Json& j) { j["recalled_memory_ids"] = Json(std::vector<std::string>(51, "m")); },
       "Invalid Dorod 3O list."},
      {"a memory id of 257", [](Json& j) { j["recalled_memory_ids"] = {std::string(257, 'm')}; },
       "Invalid Dorod 3O text."},
      {"an experience that breaks a rule", [](Json& j) { j["experience"]["events"] = Json::array(); },
       "Invalid experience events."},
  };
  for (const auto& c : cases) {
    // The base is shared by all rows, so the change is made to a copy.
    Json changed = json;
    c.change(changed);
    EXPECT_EQ(failureOf([&] { (void)Dorod3oSimulation::fromJson(changed); }), c.failure) << c.what;
  }
}

TEST(Dorod3oAnswerTest, CountsFromZeroToFifty) {
  // The empty list is spelled out because empty braces would give null, which the last row shows
  // is refused. Zero results with no memories is a valid answer.
  const Json json{{"answer", "It migrates."}, {"memory_ids", Json::array()}, {"result_count", 0}};
  EXPECT_EQ(Dorod3oAnswer::fromJson(json).resultCount(), 0);
  // The count runs from 0 to 50 inclusive, so 51 and -1 fail on either side of the range.
  const struct {
    const char* what;
    std::function<void(Json&)> change;
    const char* failure;
  } cases[] = {
      {"50 results", [](Json& j) { j["result_count"] = 50; }, ""},
      {"51 results", [](Json& j) { j["result_count"] = 51; }, "Invalid Dorod 3O count."},
      {"a negative count", [](Json& j) { j["result_count"] = -1; }, "Invalid Dorod 3O count."},
      {"no answer", [](Json& j) { j.erase("answer"); }, "Invalid Dorod 3O text."},
      {"memories as null", [](Json& j) { j["memory_ids"] = nullptr; }, "Invalid Dorod 3O list."},
  };
  for (const auto& c : cases) {
    Json changed = json;
    c.change(changed);
    EXPECT_EQ(failureOf([&] { (void)Dorod3oAnswer::fromJson(changed); }), c.failure) << c.what;
  }
}

TEST(Dorod3oStatusTest, ReadsTheDescriptionAndItsCapabilities) {
  Json json{{"provider", "Brain"},
            {"model_version", "m1"},
            {"brain_schema_version", 3},
            {"storage_backend", "firestore"},
            {"capabilities", {"simulate", "response_history"}}};
  // The answer depends on response_history being among the capabilities; the next lines take it
  // out and expect false.
  EXPECT_TRUE(Dorod3oStatus::fromJson(json).keepsResponseHistory());
  json["capabilities"] = {"simulate"};
  EXPECT_FALSE(Dorod3oStatus::fromJson(json).keepsResponseHistory());
  // The status must carry its schema version, whereas an experience may be read without one.
  json.erase("brain_schema_version");
  EXPECT_EQ(failureOf([&] { (void)Dorod3oStatus::fromJson(json); }), "Invalid Dorod 3O count.");
}

}  // namespace
}  // namespace diro::university
