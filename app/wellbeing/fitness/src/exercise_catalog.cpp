/*
 * Turns the fixed name list into complete exercise records and answers id and text lookups over
 * them. build derives each record from its name and list position; the category is settled early
 * because measurements, instructions and the source depend on it. The records are made when all()
 * is first called, and byId and search build their index and texts from that list, handing out
 * pointers into it that stay valid until the program ends. The rules test names exactly or by
 * substring, so renaming or moving an entry can change its id, category, measurements and texts.
 */
#include <diro/wellbeing/exercise_catalog.h>

#include "exercise_tables.h"

#include <algorithm>
#include <initializer_list>
#include <unordered_map>

namespace diro::wellbeing {
namespace {

using Names = std::initializer_list<std::string_view>;

// The name list; a position feeds the category rule.
constexpr std::array<std::string_view, 128> kNames = {
    "Air Squat", "Push-up", "Burpee", "Mountain Climber", "Jumping Jack", "Reverse Lunge", "Plank Shoulder Tap",
    "High Knees", "Bear Crawl", "Squat Thrust", "Pike Push-up", "Skater Step", "Flutter Kick", "Army Crawl",
    "Split Squat", "Plank Jack", "Broad Jump", "Crab Walk", "Close-grip Push-up", "Fast Feet",
    // 20
    "Power March", "Jog in Place", "Lateral Step Jack", "High-Knee Drive", "Butt-Kick Run", "Grapevine Travel",
    "Squat to Reach", "Plank Step-Out", "Burpee Step-Back",
    // 29
    "Straight Lead", "Cross", "Lead Hook", "Palm Heel", "Chain Punch", "Front Kick", "Side Kick", "Hook Kick",
    "Crescent Kick", "Round Kick", "Horse Stance", "Bow Stance", "Cat Stance", "Golden Rooster",
    "Wave Hands Like Clouds", "Part Wild Horse Mane", "Brush Knee", "Repulse Monkey", "Grasp Sparrow Tail",
    "Snake Creeps Down", "Crane Spreads Wings", "Xingyi Splitting Fist", "Bagua Circle Walk", "Silk Reeling",
    // 53
    "Standing Chest Press", "Seated Row", "Standing Row", "Overhead Press", "Front Squat", "Romanian Deadlift",
    "Lateral Walk", "Pallof Press", "Face Pull", "Pull-apart", "Biceps Curl", "Triceps Press",
    "Band Mobility Pull-Through", "Band Assisted Pull-up", "Band Assisted Squat", "Band Thruster",
    "Band Good Morning", "Band Glute Bridge", "Band Clamshell", "Band Wood Chop", "Band Dead Bug",
    "Band Lat Pulldown", "Band Reverse Fly", "Band Calf Raise", "Forearm Plank", "Side Plank", "Dead Bug",
    "Bird-dog", "Bicycle Crunch", "Reverse Crunch", "Hollow Body Hold", "Lying Leg Raise", "Heel Tap",
    "Glute Bridge", "Band Kneeling Crunch", "Band Standing Rotation", "Band Anti-Rotation Hold",
    "Band Reverse Crunch", "Band Plank Row",
    // 92
    "Hand-release Push-up", "Bodyweight Single-leg Romanian Deadlift", "Step-up", "Lateral Lunge", "Cossack Squat",
    "Tibialis Raise", "Scapular Push-up", "Shuttle Run", "Band-resisted Push-up", "Band-resisted Knuckle Push-up",
    "Band Bent-over Row", "Bob and Weave Drill", "Slip Drill", "Squat Jump", "Hamstring Walkout",
    "Band Lateral Raise", "Decline Push-up", "Incline Push-up", "Shadowboxing Rounds",
    "Rear-foot-elevated Split Squat", "Band Hamstring Curl", "Invisible Jump Rope", "Archer Push-up",
    "Sphinx Push-up", "Forearm to Fist Push-up", "Pseudo-planche Push-up", "Shrimp Squat", "Reverse Nordic Curl",
    "Single-leg Glute Bridge", "Single-leg Calf Raise", "Arch Body Hold", "Tuck L-sit Hold", "Ski Abs",
    "Lateral Bound", "Nordic Hamstring Curl", "Copenhagen Adduction Hold"};

// Rows of the tables below hold their names in vectors (static storage of their own).
using NameList = std::vector<std::string_view>;

// Shared by categoryOf and prescriptionKindsOf, so a name added here becomes a martial arts
// exercise measured in time. Like the other vector tables here it is filled during static
// initialisation, so the catalogue must not be used from another file's static initialiser, which
// may run earlier.
const NameList kDrills = {"Bob and Weave Drill", "Slip Drill", "Shadowboxing Rounds"};

// Exact, case-sensitive comparison. A braced list at the call picks this overload, since the
// language prefers an initializer list over building a vector; the named tables pick the one
// below.
bool among(std::string_view name, Names names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}
bool among(std::string_view name, const NameList& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Case-sensitive substrings, not whole words: "Walk" is found in both "Crab Walk" and "Hamstring
// Walkout".
bool containsAny(std::string_view text, Names parts) {
  return std::any_of(parts.begin(), parts.end(), [&](std::string_view part) { return contains(text, part); });
}

// The first rule that fits decides: the drills, then the named exceptions, then the position in
// kNames. The named lists matter for entries after position 52, which would otherwise count as
// resistance bands: Glute Bridge stands among the band exercises but is "Abs". A bodyweight name
// appended to kNames therefore needs an entry in one of them.
std::string categoryOf(std::string_view name, std::size_t position) {
  if (among(name, kDrills)) return "Martial arts";
  if (among(name, {"Shrimp Squat", "Reverse Nordic Curl", "Single-leg Calf Raise", "Lateral Bound",
                   "Nordic Hamstring Curl", "Hand-release Push-up", "Bodyweight Single-leg Romanian Deadlift",
                   "Step-up", "Lateral Lunge", "Cossack Squat", "Tibialis Raise", "Scapular Push-up", "Squat Jump",
                   "Hamstring Walkout", "Archer Push-up", "Sphinx Push-up", "Forearm to Fist Push-up",
                   "Pseudo-planche Push-up", "Decline Push-up", "Incline Push-up",
                   "Rear-foot-elevated Split Squat"})) {
    return "Conditioning";
  }
  if (among(name, {"Shuttle Run", "Invisible Jump Rope", "Ski Abs"})) return "Cardio";
  if (among(name, {"Single-leg Glute Bridge", "Arch Body Hold", "Tuck L-sit Hold", "Copenhagen Adduction Hold",
                   "Forearm Plank", "Side Plank", "Dead Bug", "Bird-dog", "Bicycle Crunch", "Reverse Crunch",
                   "Hollow Body Hold", "Lying Leg Raise", "Heel Tap", "Glute Bridge"})) {
    return "Abs";
  }
  // Positions count from zero: 19 is Fast Feet, 20 Power March, 28 Burpee Step-Back, 29 Straight
  // Lead and 52 Silk Reeling. Inserting a name before position 53 pushes later names across these
  // limits unless the limits move too.
  if (position < 20) return "Conditioning";
  if (position <= 28) return "Cardio";
  if (position <= 52) return "Martial arts";
  return "Resistance bands";
}

// Returns one or two measurements, never none. A timed exercise does not get repetitions, and the
// daily plan then prescribes seconds for it. The category must be the one categoryOf gave: Squat
// to Reach is timed only because it is "Cardio".
std::vector<DiroPrescriptionKind> prescriptionKindsOf(std::string_view name, std::string_view category) {
  const bool timed = among(name, kDrills) || category == "Cardio" || containsAny(name, {"Plank", "Hold"}) ||
                     among(name, {"Horse Stance", "Bow Stance", "Cat Stance", "Golden Rooster", "Bagua Circle Walk",
                                  "Silk Reeling", "Army Crawl", "Bear Crawl", "Crab Walk"});
  if (timed) {
    // These words add distance only inside the timed branch: Bear Crawl gets duration and
    // distance, while Lateral Walk, which no timed rule catches, falls through to repetitions and
    // duration.
    if (containsAny(name, {"Crawl", "Walk", "Run", "March"})) {
      return {DiroPrescriptionKind::duration, DiroPrescriptionKind::distance};
    }
    return {DiroPrescriptionKind::duration};
  }
  // Exercises that lose the duration choice the remaining ones have. The list is read after the
  // timed rules, so naming a timed exercise here would have no effect.
  if (among(name, {"Squat Jump", "Shrimp Squat", "Reverse Nordic Curl", "Single-leg Glute Bridge",
                   "Single-leg Calf Raise", "Lateral Bound", "Nordic Hamstring Curl", "Forearm to Fist Push-up"})) {
    return {DiroPrescriptionKind::repetitions};
  }
  return {DiroPrescriptionKind::repetitions, DiroPrescriptionKind::duration};
}

struct AliasRow {
  std::string_view name;
  NameList aliases;
};

// Spellings that normalisation cannot produce: "Push-up" becomes "push up", so a search for
// "pushup" needs its own alias. The name must match kNames exactly; a row that matches nothing is
// ignored without an error.
const AliasRow kExtraAliases[] = {
    {"Push-up", {"pushup"}},
    {"Lateral Bound", {"skater bound"}},
    {"Tuck L-sit Hold", {"tucked l sit"}},
    {"Arch Body Hold", {"prone arch hold"}},
    {"Copenhagen Adduction Hold", {"short lever copenhagen plank"}},
    {"Reverse Nordic Curl", {"reverse nordic"}},
    {"Archer Push-up", {"archer pushup"}},
    {"Sphinx Push-up", {"sphinx pushup", "bodyweight triceps extension"}},
    {"Forearm to Fist Push-up", {"forearm fist pushup", "forearm to knuckle pushup", "forearm fist plank pushup"}},
    {"Pseudo-planche Push-up", {"pseudo planche pushup", "pseudo plank push up"}},
    {"Shadowboxing Rounds", {"shadow boxing rounds"}},
    {"Bob and Weave Drill", {"bob and weave"}},
    {"Invisible Jump Rope", {"jump in place", "toe jumps", "toe jump", "invisible skipping"}},
    {"Squat Jump", {"vertical jump", "highest jump"}},
    {"Rear-foot-elevated Split Squat", {"bulgarian split squat"}},
};

// An ordered set: a value already present is not added again.
void addDistinct(std::vector<std::string>& values, std::string value) {
  if (std::find(values.begin(), values.end(), value) == values.end()) values.push_back(std::move(value));
}

// The first alias is the name with hyphens as spaces and its capitals kept, even when that equals
// the name. "Push-up" gives "Push up" and "pushup".
std::vector<std::string> aliasesOf(std::string_view name) {
  std::string first(name);
  std::replace(first.begin(), first.end(), '-', ' ');
  std::vector<std::string> aliases{first};
  for (const AliasRow& row : kExtraAliases) {
    if (row.name != name) continue;
    for (std::string_view alias : row.aliases) addDistinct(aliases, std::string(alias));
  }
  return aliases;
}

struct CountryRow {
  std::string_view country;
  NameList exercises;
};

// The row order is the order of an exercise's country tags: Flutter Kick stands in two rows and
// gets "france", then "japan". A name that is not in kNames has no effect.
const CountryRow kCountries[] = {
    {"united states", {"Push-up", "Plank Shoulder Tap", "Mountain Climber", "Air Squat", "Romanian Deadlift",
                       "Standing Row", "Broad Jump", "Bear Crawl", "Fast Feet", "Burpee", "Power March",
                       "Jog in Place"}},
    {"united kingdom", {"Split Squat", "Reverse Lunge", "Burpee", "Squat to Reach", "Push-up", "Plank Step-Out",
                        "Standing Row", "Romanian Deadlift", "Power March", "Broad Jump", "Bear Crawl",
                        "Jog in Place"}},
    {"canada", {"Fast Feet", "High Knees", "Air Squat", "Romanian Deadlift", "Standing Row", "Bear Crawl",
                "Power March", "Reverse Lunge", "Plank Shoulder Tap", "Push-up", "Squat Thrust", "Jog in Place"}},
    {"australia", {"Push-up", "Plank Jack", "Air Squat", "Reverse Lunge", "Romanian Deadlift", "Standing Row",
                   "Bear Crawl", "Burpee", "Power March", "High Knees", "Broad Jump", "Jog in Place"}},
    {"france", {"Standing Row", "Push-up", "Plank Shoulder Tap", "High Knees", "Fast Feet", "Power March",
                "Reverse Lunge", "Air Squat", "Bear Crawl", "Burpee", "Flutter Kick", "Jog in Place"}},
    {"germany", {"Fast Feet", "High Knees", "Standing Row", "Biceps Curl", "Plank Shoulder Tap", "Push-up",
                 "Air Squat", "Reverse Lunge", "Power March", "Bear Crawl", "Broad Jump", "Jog in Place"}},
    {"india", {"Standing Row", "Biceps Curl", "Broad Jump", "Split Squat", "Cat Stance", "High Knees",
               "Power March", "Air Squat", "Push-up", "Plank Shoulder Tap", "Bear Crawl", "Jog in Place"}},
    {"israel", {"Push-up", "Standing Row", "Biceps Curl", "High Knees", "Bear Crawl", "Army Crawl", "Broad Jump",
                "Burpee", "Split Squat", "Plank Jack", "Power March", "Jog in Place"}},
    {"japan", {"Push-up", "Flutter Kick", "Plank Shoulder Tap", "Fast Feet", "High Knees", "Power March",
               "Air Squat", "Split Squat", "Bear Crawl", "Broad Jump", "Burpee Step-Back", "Jog in Place"}},
    {"south korea", {"Push-up", "Air Squat", "High Knees", "Standing Row", "Biceps Curl", "Burpee", "Bear Crawl",
                     "Power March", "Broad Jump", "Plank Shoulder Tap", "Fast Feet", "Jog in Place"}},
    {"china", {"Power March", "Air Squat", "Push-up", "Standing Row", "High Knees", "Fast Feet", "Bear Crawl",
               "Broad Jump", "Split Squat", "Plank Shoulder Tap", "Burpee Step-Back", "Jog in Place"}},
    {"russia", {"Standing Row", "Biceps Curl", "Fast Feet", "High Knees", "Push-up", "Air Squat", "Bear Crawl",
                "Army Crawl", "Burpee", "Power March", "Plank Shoulder Tap", "Jog in Place"}},
};

// Returns an empty list for an exercise no row mentions; its search text then ends with the
// category.
std::vector<std::string> countriesOf(std::string_view name) {
  std::vector<std::string> countries;
  for (const CountryRow& row : kCountries) {
    if (among(name, row.exercises)) addDistinct(countries, std::string(row.country));
  }
  return countries;
}

// The addresses are those of the citing organisations' public exercise pages.
constexpr std::string_view kAceLibrary = "https://www.acefitness.org/resources/everyone/exercise-library/";
constexpr std::string_view kGmb = "https://gmb.io/";
constexpr std::string_view kOstrc = "https://www.oslosportstraumacenter.no/";
constexpr std::string_view kEnglandBoxing = "https://www.englandboxing.org/";
constexpr std::string_view kBodi = "https://www.bodi.com/";

struct SourceRow {
  NameList exercises;
  std::string_view title;
  std::string_view url;
};

// These rows go before the category defaults in sourceOf, and the first row listing a name wins,
// so the three drills cite their own row instead of the martial arts default.
const SourceRow kSources[] = {
    {{"Shrimp Squat"}, "GMB single-leg squat progressions", kGmb},
    {{"Reverse Nordic Curl"}, "E3 Rehab reverse Nordic technique and progressions", "https://e3rehab.com/"},
    {{"Single-leg Glute Bridge"}, "NASM single-leg bridge exercise guidance", "https://www.nasm.org/exercise-library"},
    {{"Single-leg Calf Raise"}, "UCSF Sports Medicine single-leg calf raise resources", "https://www.ucsfhealth.org/"},
    {{"Arch Body Hold"}, "USA Gymnastics From Shapes to Skills: arch strength; adapted hold", "https://usagym.org/"},
    {{"Tuck L-sit Hold"}, "GMB L-sit progressions", kGmb},
    {{"Ski Abs"}, "BODi ski abs exercise technique", kBodi},
    {{"Lateral Bound"}, "BODi skater jumps technique; lateral bound variation", kBodi},
    {{"Nordic Hamstring Curl"}, "Oslo Sports Trauma Research Center Fit to Play Nordic hamstrings", kOstrc},
    {{"Copenhagen Adduction Hold"}, "Oslo Sports Trauma Research Center short Copenhagen adduction; adapted hold",
     kOstrc},
    {{"Bob and Weave Drill", "Slip Drill", "Shadowboxing Rounds"}, "England Boxing home shadowboxing drills",
     kEnglandBoxing},
    {{"Invisible Jump Rope"}, "Equipment-free skipping adaptation; England Boxing coaching handbook", kEnglandBoxing},
    {{"Archer Push-up"}, "Barstarzz push-up progressions: archer push-up", "https://barstarzz.com/"},
    {{"Sphinx Push-up"}, "Los Angeles County Fire Department workout plan: sphinx push-ups", "https://fire.lacounty.gov/"},
    {{"Pseudo-planche Push-up"}, "FitnessFAQs planche and pseudo-planche progressions", "https://fitnessfaqs.com/"},
    {{"Squat Jump", "Hamstring Walkout", "Band Lateral Raise", "Decline Push-up", "Incline Push-up",
      "Rear-foot-elevated Split Squat", "Band Hamstring Curl", "Forearm to Fist Push-up"},
     "Adapted bodyweight and band variations; NASM exercise library", "https://www.nasm.org/exercise-library"},
};

// Gives exactly one source for any name, since the last return catches conditioning and cardio
// exercises without a row.
DiroFitnessSource sourceOf(std::string_view name, std::string_view category) {
  for (const SourceRow& row : kSources) {
    if (among(name, row.exercises)) return {std::string(row.title), std::string(row.url)};
  }
  if (category == "Resistance bands") return {"ACE and Mayo Clinic exercise libraries", std::string(kAceLibrary)};
  if (category == "Martial arts") {
    return {"ACE kickboxing and established-form references", "https://www.acefitness.org/"};
  }
  if (category == "Abs") return {"ACE Ab Exercises library and Mayo Clinic core guidance", std::string(kAceLibrary)};
  return {"ACE exercise library", std::string(kAceLibrary)};
}

// All three also fall in the "Resistance bands" category, so code using this list has to test it
// before the category.
const NameList kBandResisted = {"Band-resisted Push-up", "Band-resisted Knuckle Push-up", "Band Bent-over Row"};

std::vector<std::string> texts(const std::vector<std::string_view>& views) {
  // The iterators do not convert to strings, so the braces select the range constructor, which
  // copies each view into an owned string.
  return {views.begin(), views.end()};
}

// Null means the exercise has no override and takes the shared texts. The table has to outlive the
// returned pointer, which instructionsOf keeps using while it fills the record.
const detail::ExerciseOverrideRow* overrideFor(std::string_view name) {
  for (const detail::ExerciseOverrideRow& row : detail::exerciseOverrideTable()) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

std::string alignmentOf(std::string_view name, std::string_view category) {
  if (among(name, kBandResisted)) {
    return "Keep wrists straight, ribs stacked over the pelvis, and the band securely held or pinned beneath both "
           "feet. Maintain the exercise-specific body position without twisting or using momentum.";
  }
  if (category == "Resistance bands") {
    return "Keep wrists neutral, shoulders away from the ears, ribs stacked over the pelvis, and the band aligned "
           "with its anchor so it does not rub an edge.";
  }
  return "Keep the head, ribs, pelvis, knees, and supporting joints aligned for the movement; reduce the range "
         "whenever alignment changes.";
}

std::string repGuidanceOf(std::string_view name, std::string_view category) {
  // The category or a word in the name selects guidance in seconds: Horse Stance and Crab Walk
  // match, Push-up does not. The choice is made independently of the measurements
  // prescriptionKindsOf allows.
  if (category == "Cardio" || containsAny(name, {"Stance", "Rooster", "Walk", "Reeling", "Crawl"})) {
    // The escape takes exactly four hexadecimal digits, so the 3 after it is ordinary text and the
    // range reads 1–3.
    return "Begin with 1\u20133 sets of 15\u201330 seconds at a conversational effort, resting enough to restore "
           "steady form; increase time gradually.";
  }
  return "Begin with 1\u20133 sets of 6\u201312 controlled repetitions. Stop two or more good repetitions before "
         "technique would break down.";
}

// The order is fixed: override cautions, two general ones, those for the name, at most one for the
// kind of equipment or discipline, and the stop signs last. Unlike the other texts, an override's
// cautions are added to the shared ones and do not replace them. Without an override Air Squat
// gets 3 cautions, Incline Push-up 4 and Band Hamstring Curl 5.
std::vector<std::string> safetyCautionsOf(std::string_view name, std::string_view category,
                                          const detail::ExerciseOverrideRow* row) {
  std::vector<std::string> cautions;
  if (row) cautions = texts(row->safetyCautions);
  cautions.emplace_back("Use an easier variation or stop if you cannot maintain a stable, pain-free position.");
  cautions.emplace_back(
      "Seek qualified guidance for injury, pregnancy, disability, recent surgery, or medical limitations.");
  if (among(name, {"Squat Jump", "Invisible Jump Rope"})) {
    cautions.emplace_back(
        "Land softly with knees tracking over toes and reset between repetitions. Stop the set when landings become "
        "heavy or balance deteriorates; substitute Air Squat or Power March for a low-impact option.");
  }
  if (among(name, {"Incline Push-up", "Decline Push-up", "Rear-foot-elevated Split Squat"})) {
    cautions.emplace_back(
        "Use a low, stable, nonslip support that cannot roll, tip, or slide; avoid wheeled chairs. Lower the support "
        "or choose the floor-based parent exercise if unstable.");
  }
  if (name == "Band Hamstring Curl") {
    cautions.emplace_back(
        "Use a purpose-made ankle cuff and a low exercise-rated anchor, following the band manufacturer "
        "instructions. Never improvise a tight loop around the ankle; stop if the cuff or anchor shifts.");
  }
  // This exercise is in kBandResisted as well, so it collects both this caution and the next.
  if (name == "Band-resisted Knuckle Push-up") {
    cautions.emplace_back(
        "Use a firm cushioned nonslip surface, keep wrists straight, and stop for knuckle or wrist pain. Choose the "
        "palm-supported version if you cannot keep a stable grip; never wrap the band tightly around the wrists or "
        "forearms.");
  }
  // The chain gives one band caution at most: these three get the text about grip and foot
  // placement in place of the one about anchors.
  if (among(name, kBandResisted)) {
    cautions.emplace_back(
        "Never use a damaged band. Keep its grip or foot placement secure throughout the movement and stop "
        "immediately if it slips toward the neck, face, or toes.");
  } else if (category == "Resistance bands") {
    cautions.emplace_back(
        "Never use a torn, cracked, stretched, or frayed band; keep it away from the face and use only a secure "
        "anchor rated for exercise.");
  } else if (category == "Martial arts") {
    cautions.emplace_back("Practice without striking another person or locking a joint.");
  }
  cautions.emplace_back(
      "Stop for sharp or increasing pain, chest pain, faintness, loss of balance, or unusual shortness of breath.");
  return cautions;
}

// The steps come from the step table, and a missing row throws, which makes the whole catalogue
// fail on first use. Apart from the cautions, the other texts come either all from the override
// row or all from the shared wording; a field left empty in a row is not filled from the shared
// one.
DiroExerciseInstructions instructionsOf(std::string_view name, std::string_view category) {
  const detail::ExerciseOverrideRow* row = overrideFor(name);
  DiroExerciseInstructions instructions;
  instructions.steps = detail::dedicatedSteps(name, detail::exerciseStepTable());
  if (row) {
    instructions.breathing = row->breathing;
    instructions.tempo = row->tempo;
    instructions.commonMistakes = texts(row->commonMistakes);
    instructions.variations = texts(row->variations);
    instructions.alignment = row->alignment;
    instructions.repGuidance = row->repGuidance;
  } else {
    instructions.breathing =
        "Breathe continuously; exhale through the effort and inhale during the controlled return. Do not hold your "
        "breath.";
    instructions.tempo = "Use a smooth, controlled tempo unless a reviewed variation specifies otherwise.";
    instructions.commonMistakes = {"Using momentum instead of control.", "Forcing range after alignment changes.",
                                   "Continuing through sharp pain, dizziness, or unusual breathlessness."};
    instructions.variations = {"Shorter range or slower supported practice", "Standard source-demonstrated form",
                               "Longer duration or a linked harder derivative only after control is consistent"};
    instructions.alignment = alignmentOf(name, category);
    instructions.repGuidance = repGuidanceOf(name, category);
  }
  instructions.safetyCautions = safetyCautionsOf(name, category, row);
  return instructions;
}

// Bear Crawl at position 8, for example, becomes bear_crawl with the alias "Bear Crawl", the
// category "Conditioning", duration and distance as measurements, and the tags of all twelve
// countries.
DiroExercise build(std::string_view name, std::size_t position) {
  DiroExercise exercise;
  exercise.id = DiroExerciseCatalog::idOf(name);
  exercise.name = name;
  exercise.aliases = aliasesOf(name);
  exercise.category = categoryOf(name, position);
  exercise.countries = countriesOf(name);
  exercise.prescriptionKinds = prescriptionKindsOf(name, exercise.category);
  exercise.instructions = instructionsOf(name, exercise.category);
  exercise.sources = {sourceOf(name, exercise.category)};
  return exercise;
}

// A separator goes in only once there is text, so an empty list gives an empty string.
std::string joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) {
    if (!text.empty()) text += ' ';
    text += part;
  }
  return text;
}

// Entry i belongs to exercise i of all(), which search relies on. Flutter Kick gives "flutter kick
// flutter kick conditioning france japan".
const std::vector<std::string>& searchTexts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> built;
    for (const DiroExercise& exercise : DiroExerciseCatalog::all()) {
      // The fields are normalised as one text, so a single space parts them and a query can match
      // across a border: "kick conditioning" finds Flutter Kick.
      built.push_back(DiroExerciseCatalog::normalize(exercise.name + ' ' + joined(exercise.aliases) + ' ' +
                                                     exercise.category + ' ' + joined(exercise.countries)));
    }
    return built;
  }();
  return texts;
}

}  // namespace

// Built inside a local static, so concurrent first callers wait for one build. If building an
// exercise throws, the static stays unset and the next call tries again. The vector is never
// changed afterwards, which keeps pointers to its elements valid.
const std::vector<DiroExercise>& DiroExerciseCatalog::all() {
  static const std::vector<DiroExercise> exercises = [] {
    std::vector<DiroExercise> built;
    built.reserve(kNames.size());
    for (std::size_t position = 0; position < kNames.size(); ++position) built.push_back(build(kNames[position], position));
    return built;
  }();
  return exercises;
}

// Expects an id as idOf makes it; the text is not normalised here, so "push_up" is found but
// "Push-up" gives null.
const DiroExercise* DiroExerciseCatalog::byId(std::string_view id) {
  static const std::unordered_map<std::string, const DiroExercise*> index = [] {
    std::unordered_map<std::string, const DiroExercise*> built;
    // emplace keeps the first entry for a key: were two names to share an id, the later one would
    // be in all() but out of reach by id.
    for (const DiroExercise& exercise : all()) built.emplace(exercise.id, &exercise);
    return built;
  }();
  auto found = index.find(std::string(id));
  return found == index.end() ? nullptr : found->second;
}

// A plain substring test on the normalised texts. Part of a word matches, as "squ" does for Air
// Squat, but several words must stand side by side in that order: "canada squat" finds nothing
// although Air Squat carries the canada tag.
std::vector<const DiroExercise*> DiroExerciseCatalog::search(std::string_view query) {
  const std::string needle = normalize(query);
  const std::vector<DiroExercise>& exercises = all();
  const std::vector<std::string>& haystacks = searchTexts();
  std::vector<const DiroExercise*> found;
  for (std::size_t i = 0; i < exercises.size(); ++i) {
    if (needle.empty() || contains(haystacks[i], needle)) found.push_back(&exercises[i]);
  }
  return found;
}

// Works byte by byte on ASCII and ignores the locale, so the bytes of an accented letter act as a
// separator: "Café Row" gives "caf row". Normalising a result again changes nothing.
std::string DiroExerciseCatalog::normalize(std::string_view text) {
  std::string normal;
  bool pendingSpace = false;
  for (char c : text) {
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9')) {
      // The space is written only when another letter or digit follows, which trims both ends: "
      // Bird-dog! " gives "bird dog".
      if (pendingSpace && !normal.empty()) normal += ' ';
      pendingSpace = false;
      normal += lower;
    } else {
      pendingSpace = true;
    }
  }
  return normal;
}

// Ids are made from names, so a changed name changes the id, and the daily plan's comparison with
// "jumping_jack" and its list of excluded ids must change with it.
std::string DiroExerciseCatalog::idOf(std::string_view name) {
  std::string id = normalize(name);
  std::replace(id.begin(), id.end(), ' ', '_');
  return id;
}

// Called for every exercise while the catalogue is built. A row with more than four steps is
// returned whole.
std::vector<std::string> detail::dedicatedSteps(std::string_view name, std::span<const ExerciseStepRow> table) {
  for (const ExerciseStepRow& row : table) {
    if (row.name != name) continue;
    // A short row ends the search and leads to the same error as a missing one; a later row of the
    // same name is not tried.
    if (row.steps.size() < 4) break;
    return {row.steps.begin(), row.steps.end()};
  }
  throw StateError("Missing dedicated exercise instructions for " + std::string(name) + ".");
}

}  // namespace diro::wellbeing
