/*
 * Pins the content of the exercise catalogue and the rules for looking it up. Totals and
 * uniqueness are checked over the whole catalogue, while categories, measurements, cautions and
 * guidance are checked on chosen exercises. Most checks reach an exercise by display name through
 * named(), which goes from name to id to entry. Because many counts are exact, adding or moving an
 * exercise means updating several tests together. The last test gives the step lookup a small
 * table of its own.
 */
#include <diro/wellbeing/exercise_catalog.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace diro::wellbeing {
namespace {

using Kind = DiroPrescriptionKind;

// Throws for an unknown name, so a mistyped name in a test fails with that name in the message
// instead of dereferencing null. The reference points at the catalogue's own entry, not at a copy.
const DiroExercise& named(std::string_view name) {
  const DiroExercise* exercise = DiroExerciseCatalog::byId(DiroExerciseCatalog::idOf(name));
  if (!exercise) throw std::runtime_error("no exercise " + std::string(name));
  return *exercise;
}

// Keeps the order of its input, so comparing the result also checks the order in which search()
// returns its hits.
std::vector<std::string> namesOf(const std::vector<const DiroExercise*>& exercises) {
  std::vector<std::string> names;
  for (const DiroExercise* exercise : exercises) names.push_back(exercise->name);
  return names;
}

TEST(ExerciseCatalogTest, HoldsOneHundredTwentyEightDistinctExercises) {
  const auto& all = DiroExerciseCatalog::all();
  ASSERT_EQ(all.size(), 128u);
  std::set<std::string> ids;
  std::map<std::string, int> categories;
  // The key is the whole list, so its order counts: repetitions before duration is a different key
  // from duration before repetitions.
  std::map<std::vector<Kind>, int> kinds;
  for (const DiroExercise& exercise : all) {
    ids.insert(exercise.id);
    ++categories[exercise.category];
    ++kinds[exercise.prescriptionKinds];
    // Compares addresses: a lookup must return the very element held in all(), not an equal copy.
    EXPECT_EQ(DiroExerciseCatalog::byId(exercise.id), &exercise);
  }
  EXPECT_EQ(ids.size(), 128u);
  // The five categories add up to 128, as do the four kind lists below (86, 27, 7 and 8). Whole
  // maps are compared, so an unexpected extra category or combination fails as well.
  EXPECT_EQ(categories, (std::map<std::string, int>{
                            {"Conditioning", 41}, {"Cardio", 12}, {"Martial arts", 27}, {"Resistance bands", 34}, {"Abs", 14}}));
  EXPECT_EQ(kinds, (std::map<std::vector<Kind>, int>{{{Kind::repetitions, Kind::duration}, 86},
                                                      {{Kind::duration}, 27},
                                                      {{Kind::duration, Kind::distance}, 7},
                                                      {{Kind::repetitions}, 8}}));
  EXPECT_EQ(DiroExerciseCatalog::byId("push_up")->name, "Push-up");
  // byId() takes ids exactly as they are and does not normalise. A display name has to go through
  // idOf() first, which lowers the case and turns spaces and hyphens into underscores.
  EXPECT_EQ(DiroExerciseCatalog::byId("Push-up"), nullptr);
  EXPECT_EQ(DiroExerciseCatalog::idOf("Rear-foot-elevated Split Squat"), "rear_foot_elevated_split_squat");
  EXPECT_EQ(DiroExerciseCatalog::idOf("Bird-dog"), "bird_dog");
}

TEST(ExerciseCatalogTest, CategoriesAndMeasurementsFollowTheRules) {
  struct Case {
    const char* name;
    const char* category;
    std::vector<Kind> kinds;
  };
  // Several rows are contrasts showing that similar names need not share a rule. Crab Walk may be
  // measured by distance but Lateral Walk may not, and Glute Bridge allows a duration while its
  // single-leg form allows repetitions only.
  const Case cases[] = {
      {"Plank Shoulder Tap", "Conditioning", {Kind::duration}},
      {"Lateral Walk", "Resistance bands", {Kind::repetitions, Kind::duration}},
      {"Bagua Circle Walk", "Martial arts", {Kind::duration, Kind::distance}},
      {"Ski Abs", "Cardio", {Kind::duration}},
      {"Crab Walk", "Conditioning", {Kind::duration, Kind::distance}},
      {"Shadowboxing Rounds", "Martial arts", {Kind::duration}},
      {"Shuttle Run", "Cardio", {Kind::duration, Kind::distance}},
      {"Power March", "Cardio", {Kind::duration, Kind::distance}},
      {"Squat Jump", "Conditioning", {Kind::repetitions}},
      {"Single-leg Glute Bridge", "Abs", {Kind::repetitions}},
      {"Band Plank Row", "Resistance bands", {Kind::duration}},
      {"Glute Bridge", "Abs", {Kind::repetitions, Kind::duration}},
      {"Horse Stance", "Martial arts", {Kind::duration}},
      {"Air Squat", "Conditioning", {Kind::repetitions, Kind::duration}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(named(c.name).category, c.category);
    EXPECT_EQ(named(c.name).prescriptionKinds, c.kinds);
  }
}

TEST(ExerciseCatalogTest, AliasesAndCountriesKeepTheirOrder) {
  EXPECT_EQ(named("Push-up").aliases, (std::vector<std::string>{"Push up", "pushup"}));
  // An alias list may repeat the exercise's own name, and its entries keep their spelling, order
  // and case.
  EXPECT_EQ(named("Invisible Jump Rope").aliases,
            (std::vector<std::string>{"Invisible Jump Rope", "jump in place", "toe jumps", "toe jump", "invisible skipping"}));
  EXPECT_EQ(named("Jog in Place").countries.size(), 12u);
  EXPECT_EQ(named("Cat Stance").countries, std::vector<std::string>{"india"});
  EXPECT_EQ(named("Army Crawl").countries, (std::vector<std::string>{"israel", "russia"}));
  // Having no country is valid, so code that reads the list must cope with an empty one.
  EXPECT_TRUE(named("Skater Step").countries.empty());
}

TEST(ExerciseCatalogTest, SearchMatchesNormalisedNamesAliasesCategoriesAndCountries) {
  // A query of nothing but spaces and punctuation has no text left after normalising, and then
  // matches the whole catalogue instead of nothing.
  EXPECT_EQ(DiroExerciseCatalog::search("  -- !! ").size(), 128u);
  EXPECT_EQ(DiroExerciseCatalog::search("").size(), 128u);

  const auto pushUps = DiroExerciseCatalog::search("PUSH-UP");
  EXPECT_EQ(pushUps.size(), 13u);
  for (const std::string& name : namesOf(pushUps)) EXPECT_TRUE(name.ends_with("Push-up")) << name;

  // The hyphen is not simply dropped, or this query would find the same 13 exercises as the one
  // above. Push-up is found here through its alias "pushup".
  EXPECT_EQ(namesOf(DiroExerciseCatalog::search("pushup")),
            (std::vector<std::string>{"Push-up", "Archer Push-up", "Sphinx Push-up", "Forearm to Fist Push-up",
                                      "Pseudo-planche Push-up"}));
  // The word is not in the exercise's name, so the hit has to come from one of its other searched
  // fields.
  EXPECT_EQ(namesOf(DiroExerciseCatalog::search("bulgarian")), std::vector<std::string>{"Rear-foot-elevated Split Squat"});
  EXPECT_EQ(DiroExerciseCatalog::search("Japan").size(), 12u);
  // Part of a category name is enough: 27 is the full number of Martial arts exercises counted in
  // the first test.
  EXPECT_EQ(DiroExerciseCatalog::search("martial").size(), 27u);
  EXPECT_TRUE(DiroExerciseCatalog::search("trampoline").empty());
}

TEST(ExerciseCatalogTest, SafetyCautionsAreAssembledInOrder) {
  // The one list compared in full, and it fixes the order. The checks further down look at single
  // positions, which depend on how many sentences come before. Squat Jump opens with a sentence of
  // its own, so its landing advice stands at index 3.
  EXPECT_EQ(named("Squat Jump").instructions.safetyCautions,
            (std::vector<std::string>{
                "Build reliable low-jump landings before attempting your highest controlled jump. Avoid high jumps when "
                "joint pain or balance limitations prevent soft landings.",
                "Use an easier variation or stop if you cannot maintain a stable, pain-free position.",
                "Seek qualified guidance for injury, pregnancy, disability, recent surgery, or medical limitations.",
                "Land softly with knees tracking over toes and reset between repetitions. Stop the set when landings "
                "become heavy or balance deteriorates; substitute Air Squat or Power March for a low-impact option.",
                "Stop for sharp or increasing pain, chest pain, faintness, loss of balance, or unusual shortness of "
                "breath."}));

  const auto& seatedRow = named("Seated Row").instructions.safetyCautions;
  // Asserted rather than expected, because the next check indexes the list and must not run on a
  // shorter one.
  ASSERT_EQ(seatedRow.size(), 4u);
  EXPECT_EQ(seatedRow[2],
            "Never use a torn, cracked, stretched, or frayed band; keep it away from the face and use only a secure "
            "anchor rated for exercise.");

  // The knuckle push-up gets its own surface sentence and the band-resisted group's band sentence.
  const auto& knuckle = named("Band-resisted Knuckle Push-up").instructions;
  ASSERT_EQ(knuckle.safetyCautions.size(), 5u);
  EXPECT_TRUE(knuckle.safetyCautions[2].starts_with("Use a firm cushioned nonslip surface"));
  EXPECT_TRUE(knuckle.safetyCautions[3].starts_with("Never use a damaged band."));
  EXPECT_TRUE(knuckle.alignment.starts_with("Keep wrists straight, ribs stacked over the pelvis"));

  // With no extra sentence before it, the specific caution stands at index 2. In the next two
  // exercises it is one place later.
  EXPECT_EQ(named("Cross").instructions.safetyCautions[2], "Practice without striking another person or locking a joint.");
  EXPECT_TRUE(named("Band Hamstring Curl").instructions.safetyCautions[3].starts_with("Use a purpose-made ankle cuff"));
  EXPECT_TRUE(named("Incline Push-up").instructions.safetyCautions[3].starts_with("Use a low, stable, nonslip support"));
}

TEST(ExerciseCatalogTest, GeneralGuidanceFollowsCategoryAndName) {
  struct Case {
    const char* name;
    const char* repGuidanceStart;
    const char* alignmentStart;
  };
  // Lateral Walk allows repetitions as well as duration, yet its guidance is given in seconds, so
  // the allowed kinds alone do not decide the text. Only the openings are compared, which leaves
  // the rest of each sentence free to change.
  const Case cases[] = {
      {"Horse Stance", "Begin with 1\u20133 sets of 15\u201330 seconds", "Keep the head, ribs, pelvis"},
      {"Air Squat", "Begin with 1\u20133 sets of 6\u201312 controlled repetitions", "Keep the head, ribs, pelvis"},
      {"Jog in Place", "Begin with 1\u20133 sets of 15\u201330 seconds", "Keep the head, ribs, pelvis"},
      {"Lateral Walk", "Begin with 1\u20133 sets of 15\u201330 seconds", "Keep wrists neutral, shoulders away"},
      {"Band Bent-over Row", "Begin with 1\u20133 sets of 6\u201312", "Keep wrists straight, ribs stacked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DiroExerciseInstructions& instructions = named(c.name).instructions;
    EXPECT_TRUE(instructions.repGuidance.starts_with(c.repGuidanceStart)) << instructions.repGuidance;
    EXPECT_TRUE(instructions.alignment.starts_with(c.alignmentStart)) << instructions.alignment;
    EXPECT_EQ(instructions.commonMistakes.size(), 3u);
  }
  // An override row replaces the general text.
  EXPECT_EQ(named("Squat Jump").instructions.tempo,
            "Use a controlled dip, an explosive vertical takeoff, a soft landing, and a full balance reset before the next jump.");
}

TEST(ExerciseCatalogTest, EveryExerciseHasFourStepsAndOneSecureSource) {
  // Holds whole step lists. Two exercises may share a single sentence, but not all four in the
  // same order.
  std::set<std::vector<std::string>> stepLists;
  for (const DiroExercise& exercise : DiroExerciseCatalog::all()) {
    SCOPED_TRACE(exercise.name);
    ASSERT_EQ(exercise.instructions.steps.size(), 4u);
    for (const std::string& step : exercise.instructions.steps) {
      EXPECT_FALSE(step.empty());
      EXPECT_TRUE(step.ends_with(".")) << step;
    }
    stepLists.insert(exercise.instructions.steps);
    ASSERT_EQ(exercise.sources.size(), 1u);
    EXPECT_TRUE(exercise.sources[0].url.starts_with("https://")) << exercise.sources[0].url;
    EXPECT_FALSE(exercise.instructions.breathing.empty());
    EXPECT_EQ(exercise.instructions.variations.size(), 3u);
  }
  // No exercise borrows another's steps.
  EXPECT_EQ(stepLists.size(), 128u);
  // Six exercises with six different source titles, to show that the source follows the sort of
  // exercise and is not one fixed text.
  EXPECT_EQ(named("Slip Drill").sources[0].title, "England Boxing home shadowboxing drills");
  EXPECT_EQ(named("Forearm to Fist Push-up").sources[0].title, "Adapted bodyweight and band variations; NASM exercise library");
  EXPECT_EQ(named("Seated Row").sources[0].title, "ACE and Mayo Clinic exercise libraries");
  EXPECT_EQ(named("Dead Bug").sources[0].title, "ACE Ab Exercises library and Mayo Clinic core guidance");
  EXPECT_EQ(named("Palm Heel").sources[0].title, "ACE kickboxing and established-form references");
  EXPECT_EQ(named("Burpee").sources[0].title, "ACE exercise library");
}

TEST(ExerciseCatalogTest, AMissingOrShortStepRowIsAProgrammingError) {
  // One complete row and one with three steps. Burpee has no row at all, and both it and the short
  // row must end in the same error.
  const detail::ExerciseStepRow table[] = {
      {"Air Squat", {"One.", "Two.", "Three.", "Four."}},
      {"Push-up", {"One.", "Two.", "Three."}},
  };
  EXPECT_EQ(detail::dedicatedSteps("Air Squat", table).size(), 4u);
  for (const char* name : {"Push-up", "Burpee"}) {
    try {
      detail::dedicatedSteps(name, table);
      // Reached only when nothing was thrown. The failure is not fatal, so the other name is still
      // tried.
      ADD_FAILURE() << name;
    } catch (const StateError& error) {
      EXPECT_EQ(error.what(), "Missing dedicated exercise instructions for " + std::string(name) + ".");
    }
  }
}

}  // namespace
}  // namespace diro::wellbeing
