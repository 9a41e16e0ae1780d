/*
 * Registers text-in, text-out capabilities in a map: codex search, Scripture search, concordance,
 * prayer verses, a workout plan and, when a selector is supplied, codex evidence. The three
 * Scripture-based ones share one RiduzovivStudyLoad, which hands out a repository and remembers
 * whether loading succeeded or failed. Each awaits that repository, queries it and joins the
 * verses into lines. Unusable input to the prayer and workout capabilities surfaces as a
 * FormatError.
 */
#include <diro/coordinator/riduzoviv_local_capabilities.h>

#include <diro/platform/errors.h>
#include <diro/platform/json.h>
#include <diro/platform/utf16_text.h>
#include <diro/wellbeing/daily_workout_plan.h>
#include <diro/wellbeing/exercise_catalog.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace diro::coordinator {

namespace {

using platform::OrderedJson;
using platform::Task;

// Applied when the text is written, after verses of all keywords are merged: of 8 distinct verses
// the first 6 are listed.
constexpr std::size_t kPrayerVerses = 6;
// Characters counted as UTF-16 units, as the coordinator counts them.
constexpr int kEvidenceLimit = 18000;

std::string verseLine(const bible::ElvarVerse& verse) {
  return "ELVAR " + verse.reference().key() + ": " + verse.text();
}

// Verses by reference key; a verse met again keeps its first place.
struct VerseSet {
  std::vector<std::pair<std::string, std::string>> lines;
  // The linear search keeps insertion order, which decides which verses survive the cap in prayer.
  void add(const bible::ElvarVerse& verse) {
    const std::string key = verse.reference().key();
    const bool present = std::any_of(lines.begin(), lines.end(), [&](const auto& line) { return line.first == key; });
    if (!present) lines.emplace_back(key, verseLine(verse));
  }
};

// Puts a newline between lines and none at the end: "a" and "b" give "a\nb". An empty list gives
// an empty string.
std::string joinedLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

// study is taken by value so the coroutine frame keeps the loader alive while suspended. No
// matching verse gives an empty text, not an error.
Task<std::string> scripture(std::shared_ptr<RiduzovivStudyLoad> study, std::string input) {
  auto loading = study->get();
  std::shared_ptr<study::StudyRepository> repository = co_await std::move(loading);
  auto searching = repository->search(input, 2);
  const std::vector<bible::ElvarVerse> verses = co_await std::move(searching);
  std::vector<std::string> lines;
  for (const auto& verse : verses) lines.push_back(verseLine(verse));
  co_return joinedLines(lines);
}

Task<std::string> concordance(std::shared_ptr<RiduzovivStudyLoad> study, std::string word) {
  auto loading = study->get();
  std::shared_ptr<study::StudyRepository> repository = co_await std::move(loading);
  auto looking = repository->concordance(word, 2);
  const study::StudyConcordance found = co_await std::move(looking);
  std::vector<std::string> lines;
  for (const auto& verse : found.verses) lines.push_back(verseLine(verse));
  // The total comes from the concordance itself and is not the number of lines listed. The heading
  // is written even when no verse follows.
  std::string text = word + ": " + std::to_string(found.total) + " matching verses.\n" + joinedLines(lines);
  co_return text;
}

// Looks up each keyword in the concordance and falls back to a search by theme when that yields no
// verse at all. An empty keyword list is accepted and goes straight to the theme.
Task<std::string> prayer(std::shared_ptr<RiduzovivStudyLoad> study, std::string input) {
  const OrderedJson request = platform::parseOrderedJson(input, "The prayer request");
  if (!request.is_object()) throw FormatError("The prayer request is not an object.");
  const OrderedJson& keywords = request.contains("keywords") ? request.at("keywords") : OrderedJson();
  if (!keywords.is_array()) throw FormatError("The prayer keywords are not a list.");
  auto loading = study->get();
  std::shared_ptr<study::StudyRepository> repository = co_await std::move(loading);
  VerseSet verses;
  for (const OrderedJson& keyword : keywords) {
    if (!keyword.is_string()) throw FormatError("A prayer keyword is not a text.");
    auto looking = repository->concordance(keyword.get<std::string>(), 2);
    const study::StudyConcordance found = co_await std::move(looking);
    for (const auto& verse : found.verses) verses.add(verse);
  }
  if (verses.lines.empty()) {
    // The theme is checked only on this path, so a request whose keywords found verses may leave
    // it out.
    if (!request.contains("theme") || !request.at("theme").is_string()) {
      throw FormatError("The prayer theme is not a text.");
    }
    auto searching = repository->search(request.at("theme").get<std::string>(), 3);
    const std::vector<bible::ElvarVerse> found = co_await std::move(searching);
    for (const auto& verse : found) verses.add(verse);
  }
  // Finding nothing by keyword or theme is a normal answer with a fixed text, not an exception.
  if (verses.lines.empty()) co_return std::string(kRiduzovivNoPrayerVerse);
  const OrderedJson& theme = request.contains("theme") ? request.at("theme") : OrderedJson();
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < verses.lines.size() && i < kPrayerVerses; ++i) lines.push_back(verses.lines[i].second);
  // A theme that is not a string is written as JSON, so a missing one appears as "null".
  co_return "Prayer theme: " + (theme.is_string() ? theme.get<std::string>() : theme.dump()) +
      ". Retrieved ELVAR Scripture; compose the offered prayer separately.\n" + joinedLines(lines);
}

std::string workout(const std::string& input) {
  wellbeing::DiroWorkoutLevel level;
  // The comparison is exact: "Easy" or an empty input ends in the FormatError, which also ensures
  // level is set before use.
  if (input == "easy") {
    level = wellbeing::DiroWorkoutLevel::easy;
  } else if (input == "intermediate") {
    level = wellbeing::DiroWorkoutLevel::intermediate;
  } else {
    throw FormatError("Choose a supported workout difficulty.");
  }
  std::vector<std::string> lines;
  for (const auto& item : wellbeing::DiroDailyWorkoutPlan::generate(level)) {
    const wellbeing::DiroExercise* exercise = wellbeing::DiroExerciseCatalog::byId(item.exerciseId());
    // byId can return null for an id the catalog lacks; the id then stands in for the name.
    const std::string name = exercise ? exercise->name : item.exerciseId();
    lines.push_back(name + ": " + std::to_string(item.sets()) + " sets; {kind: " +
                    wellbeing::prescriptionKindName(wellbeing::kindOf(item.prescription())) +
                    ", value: " + std::to_string(wellbeing::valueOf(item.prescription())) + "}");
  }
  return joinedLines(lines);
}

// Collects whole passages in the selector's order up to the unit limit and throws when none is
// left to return, whether nothing was selected or nothing fitted.
Task<std::string> evidence(accounts::OstrelPassageSelector select, std::string question) {
  auto selecting = select(question);
  const accounts::OstrelConquerorEvidence found = co_await std::move(selecting);
  std::string text;
  int units = 0;
  for (const auto& passage : found.passages()) {
    const std::string line = passage.title() + " (" + passage.source() + "), words " +
                             std::to_string(passage.wordStart()) + "\u2013" +
                             std::to_string(passage.wordEnd()) + ": " + passage.text() + "\n";
    const int lineUnits = platform::utf16Length(line);
    // Skips an oversized line but keeps looking, so a shorter one can still fit: at 17000 units a
    // line of 1500 is passed over, and a following one of 900 brings the text to 17900.
    if (units + lineUnits > kEvidenceLimit) continue;
    text += line;
    units += lineUnits;
  }
  if (text.empty()) throw StateError("No matching Codex passage was available.");
  co_return text;
}

}  // namespace

RiduzovivStudyLoad::RiduzovivStudyLoad(Loader loader) : loader_(std::move(loader)) {
  // An empty loader would throw when called, so the repository's own load takes its place.
  if (!loader_) loader_ = [] { return study::StudyRepository::load(); };
}

// Answers from the stored repository or the stored failure before asking pending_. A failure is
// permanent for this object: later calls rethrow it without loading again, so a retry needs a new
// RiduzovivStudyLoad.
Task<std::shared_ptr<study::StudyRepository>> RiduzovivStudyLoad::get() {
  // Keeps this object alive across the await. It requires ownership by a shared_ptr; otherwise
  // shared_from_this throws.
  auto self = shared_from_this();
  if (self->loaded_) co_return self->loaded_;
  if (self->failure_) std::rethrow_exception(self->failure_);
  auto loading = self->pending_.get(self->loader_);
  try {
    std::shared_ptr<study::StudyRepository> repository = co_await std::move(loading);
    self->loaded_ = repository;
    co_return repository;
  } catch (...) {
    // Stored before being rethrown below, so this caller and later ones get the same exception.
    self->failure_ = std::current_exception();
  }
  std::rethrow_exception(self->failure_);
}

void addRiduzovivLocalCapabilities(RiduzovivCapabilityMap& map, RiduzovivLocalSources sources) {
  auto search = std::make_shared<RiduzovivCodexSearch>(sources.library, sources.accountCheck);
  // One loader is captured by all three Scripture capabilities, so a load made for one serves the
  // others, and so does its failure.
  auto study = sources.study ? sources.study : std::make_shared<RiduzovivStudyLoad>();
  map.add("codex.fusion", [search](std::string input, RiduzovivCallContext) { return search->collect(std::move(input)); });
  map.add("local.scripture", [study](std::string input, RiduzovivCallContext) { return scripture(study, std::move(input)); });
  map.add("local.concordance", [study](std::string input, RiduzovivCallContext) { return concordance(study, std::move(input)); });
  map.add("local.prayer", [study](std::string input, RiduzovivCallContext) { return prayer(study, std::move(input)); });
  // This lambda is itself a coroutine and captures nothing, so its frame does not depend on the
  // closure's lifetime. A capture added here would be reached through the closure, which would
  // then have to outlive the task.
  map.add("local.workout", [](std::string input, RiduzovivCallContext) -> Task<std::string> {
    co_return workout(input);
  });
  // Without a selector the name is not registered at all, rather than registered and failing on
  // each call.
  if (sources.conquerorSelect) {
    map.add("codex.evidence", [select = sources.conquerorSelect](std::string input, RiduzovivCallContext) {
      return evidence(select, std::move(input));
    });
  }
}

}  // namespace diro::coordinator
