// The journey and reader records and their JSON forms.

#include <diro/bible/living_bible_store.h>

#include <diro/bible/elvar_text.h>

#include <glib.h>

#include <cmath>
#include <unordered_set>

namespace diro::bible {
namespace {

// The set must hold exactly what the list holds; then the list keeps the order of first appearance
// without being searched.
void addOnce(std::vector<std::string>& items, std::unordered_set<std::string>& seen, const std::string& item) {
  if (seen.insert(item).second) items.push_back(item);
}

// The first of equal items stays in place: a, b, a becomes a, b.
std::vector<std::string> withoutRepeats(std::vector<std::string> items) {
  std::vector<std::string> kept;
  std::unordered_set<std::string> seen;
  for (std::string& item : items) addOnce(kept, seen, item);
  return kept;
}

// Answers a reference into the object, not a copy, so the object must outlive its use. An absent
// key counts as a damaged record.
const platform::OrderedJson& member(const platform::OrderedJson& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end()) throw DamagedRecord();
  return *found;
}

// The reference points at the string inside the JSON value and lives only as long as that value
// does.
const std::string& stringMember(const platform::OrderedJson& object, const char* key) {
  const platform::OrderedJson& value = member(object, key);
  if (!value.is_string()) throw DamagedRecord();
  return value.get_ref<const std::string&>();
}

// One element of another type rejects the whole list; an empty array gives an empty list.
std::vector<std::string> stringList(const platform::OrderedJson& object, const char* key) {
  const platform::OrderedJson& list = member(object, key);
  if (!list.is_array()) throw DamagedRecord();
  std::vector<std::string> items;
  for (const platform::OrderedJson& item : list) {
    if (!item.is_string()) throw DamagedRecord();
    items.push_back(item.get<std::string>());
  }
  return items;
}

// An absent member or one of another type simply counts as unequal, which leaves the choice of
// error to the caller.
bool equalsString(const platform::OrderedJson& object, const char* key, std::string_view expected) {
  auto found = object.find(key);
  return found != object.end() && found->is_string() && found->get_ref<const std::string&>() == expected;
}

}  // namespace

// Trimming serves only the test for emptiness; the name itself is not changed. The limit of 80
// counts characters, not bytes, and g_utf8_strlen needs valid UTF-8, so the validation has to come
// before it.
bool validTravellerName(std::string_view name) {
  if (detail::trimWhitespace(name).empty()) return false;
  if (!g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) return false;
  if (g_utf8_strlen(name.data(), static_cast<gssize>(name.size())) > 80) return false;
  // Testing bytes is enough because every byte of a multi-byte UTF-8 character is 0x80 or higher.
  // The type must be unsigned, or such bytes could turn negative and pass for control characters.
  for (unsigned char c : name) {
    if (c <= 0x1F || c == 0x7F) return false;
  }
  return true;
}

platform::OrderedJson JourneyStep::toJson() const {
  return platform::OrderedJson{{"scene", scene}, {"choice", choice}, {"next", next}};
}

// Repeated flags are dropped here, so a journey holds each flag once however it was built. The
// other values are taken as given.
BibleJourney::BibleJourney(std::int64_t contentVersion, std::string id, std::string name, std::string sceneId,
                           std::vector<JourneyStep> history, std::vector<std::string> flags)
    : contentVersion_(contentVersion), id_(std::move(id)), name_(std::move(name)), sceneId_(std::move(sceneId)),
      history_(std::move(history)), flags_(withoutRepeats(std::move(flags))) {}

platform::OrderedJson BibleJourney::toJson() const {
  // Starting from an explicit array keeps an empty history an array, the type fromJson insists on.
  platform::OrderedJson steps = platform::OrderedJson::array();
  for (const JourneyStep& step : history_) steps.push_back(step.toJson());
  // "version" is the format of the record, while "contentVersion" belongs to the story; fromJson
  // requires both to match.
  return platform::OrderedJson{{"version", 1},          {"id", id_},   {"name", name_},
                               {"sceneId", sceneId_},   {"contentVersion", contentVersion_},
                               {"history", std::move(steps)}, {"flags", flags_}};
}

// Rebuilds the journey by replaying its history from the story's start scene, checking each step
// against the story. The saved flags are not read: they are gathered again from the choices taken,
// so they always agree with the path.
BibleJourney BibleJourney::fromJson(const platform::OrderedJson& json, const BibleStory& story) {
  auto integerEquals = [&json](const char* key, std::int64_t expected) {
    auto found = json.find(key);
    return found != json.end() && found->is_number_integer() && found->get<std::int64_t>() == expected;
  };
  auto id = json.find("id");
  auto name = json.find("name");
  // The order matters: each member is tested for presence and type before its value is read, and
  // the name check below relies on the name being a string.
  if (!integerEquals("version", 1) || !integerEquals("contentVersion", story.version()) || id == json.end() ||
      !id->is_string() || id->get_ref<const std::string&>().empty() || name == json.end() || !name->is_string()) {
    throw FormatError("Saved journey format is unavailable.");
  }
  if (!validTravellerName(name->get_ref<const std::string&>())) throw FormatError("Saved character name is invalid.");

  // Holds the scene the replay has reached; each step must start there and moves it on.
  std::string current = story.startSceneId();
  std::vector<JourneyStep> steps;
  std::vector<std::string> flags;
  std::unordered_set<std::string> seenFlags;
  const platform::OrderedJson& history = member(json, "history");
  if (!history.is_array()) throw DamagedRecord();
  for (const platform::OrderedJson& step : history) {
    if (!step.is_object()) throw DamagedRecord();
    // Keeps the steps linked: after a step from A to B, the next one must name B as its scene.
    if (!equalsString(step, "scene", current)) throw FormatError("Saved journey path is invalid.");
    auto choice = step.find("choice");
    // A choice that begins with the travel marker is a jump to a chapter, not one of the scene's
    // own choices.
    const bool travel = choice != step.end() && choice->is_string() &&
                        choice->get_ref<const std::string&>().starts_with(kTravelMarker);
    if (travel) {
      const std::string& marker = choice->get_ref<const std::string&>();
      const std::string target = marker.substr(kTravelMarker.size());
      // The step must repeat the target as its next scene, and the story must map that scene to a
      // chapter. chapterKeyForScene also accepts ids ending in "_talk", so those are excluded
      // separately.
      if (!equalsString(step, "next", target) || !story.chapterKeyForScene(target) || target.ends_with("_talk")) {
        throw FormatError("Saved chapter travel is invalid.");
      }
      steps.push_back(JourneyStep{current, marker, target});
      // Travel moves the replay on without adding any flag.
      current = target;
      continue;
    }
    const BibleScene& scene = story.scene(current);
    const BibleChoice* matched = nullptr;
    int matches = 0;
    for (const BibleChoice& candidate : scene.choices) {
      if (choice != step.end() && choice->is_string() && choice->get_ref<const std::string&>() == candidate.id) {
        matched = &candidate;
        ++matches;
      }
    }
    // The count is tested first because matched is still null when no choice fits. More than one
    // match is refused as well, since the step would be ambiguous.
    if (matches != 1 || !equalsString(step, "next", matched->next)) throw FormatError("Saved choice is unavailable.");
    steps.push_back(JourneyStep{current, matched->id, matched->next});
    if (matched->flag) addOnce(flags, seenFlags, *matched->flag);
    current = matched->next;
  }
  // The saved scene must be the one where the replay ended; with an empty history that is the
  // start scene.
  if (!equalsString(json, "sceneId", current)) throw FormatError("Saved encounter is inconsistent.");
  return BibleJourney(story.version(), id->get<std::string>(), name->get<std::string>(), current, std::move(steps),
                      std::move(flags));
}

// The current scene's chapter comes first, then those of the history in order, each once; scenes
// without a chapter key are left out. If the story maps both scenes, a journey from b01_c001 to
// b01_c002 gives "1:2", "1:1".
std::vector<std::string> BibleJourney::visitedChapters(const BibleStory& story) const {
  std::vector<std::string> keys;
  std::unordered_set<std::string> seen;
  auto visit = [&](const std::string& sceneId) {
    if (auto key = story.chapterKeyForScene(sceneId)) addOnce(keys, seen, *key);
  };
  visit(sceneId_);
  for (const JourneyStep& step : history_) {
    visit(step.scene);
    visit(step.next);
  }
  return keys;
}

// Enforces uniqueness for each record, whether it was loaded or changed: bookmarks, highlights and
// note keys appear once each. When two notes share a key, the first one stays.
BibleReaderRecord::BibleReaderRecord(Fields fields) : fields_(std::move(fields)) {
  fields_.bookmarks = withoutRepeats(std::move(fields_.bookmarks));
  fields_.highlights = withoutRepeats(std::move(fields_.highlights));
  std::vector<std::pair<std::string, std::string>> notes;
  std::unordered_set<std::string> seen;
  for (auto& note : fields_.notes) {
    if (seen.insert(note.first).second) notes.push_back(std::move(note));
  }
  fields_.notes = std::move(notes);
}

// The change works on a copy, so this record stays as it was, and the constructor then drops any
// repeats the change introduced.
BibleReaderRecord BibleReaderRecord::copyWith(const std::function<void(Fields&)>& change) const {
  Fields fields = fields_;
  change(fields);
  return BibleReaderRecord(std::move(fields));
}

platform::OrderedJson BibleReaderRecord::toJson() const {
  platform::OrderedJson notes = platform::OrderedJson::object();
  // No note overwrites another here, because the constructor has left each key only once.
  for (const auto& [key, text] : fields_.notes) notes[key] = text;
  return platform::OrderedJson{{"version", 1},
                               {"position", fields_.position.key()},
                               {"fontSize", fields_.fontSize},
                               {"lineHeight", fields_.lineHeight},
                               {"parchment", fields_.parchment},
                               {"bookmarks", fields_.bookmarks},
                               {"highlights", fields_.highlights},
                               {"notes", std::move(notes)}};
}

BibleReaderRecord BibleReaderRecord::fromJson(const platform::OrderedJson& json) {
  auto version = json.find("version");
  // Compared as a double, so 1.0 passes too, unlike the journey's version, which must be an
  // integer.
  if (version == json.end() || !version->is_number() || version->get<double>() != 1) {
    throw FormatError("Reader record version unavailable");
  }
  const platform::OrderedJson& fontSize = member(json, "fontSize");
  const platform::OrderedJson& lineHeight = member(json, "lineHeight");
  if (!fontSize.is_number() || !lineHeight.is_number()) throw DamagedRecord();
  Fields fields;
  fields.fontSize = fontSize.get<double>();
  fields.lineHeight = lineHeight.get<double>();
  // Both ends are allowed: 16 to 32 and 1.3 to 2.0. The isfinite test is needed for NaN, which is
  // neither below nor above a bound and would slip through the comparisons.
  if (!std::isfinite(fields.fontSize) || fields.fontSize < 16 || fields.fontSize > 32 ||
      !std::isfinite(fields.lineHeight) || fields.lineHeight < 1.3 || fields.lineHeight > 2.0) {
    throw FormatError("Reader settings invalid");
  }
  fields.position = ElvarReference::fromKey(stringMember(json, "position"));
  const platform::OrderedJson& parchment = member(json, "parchment");
  if (!parchment.is_boolean()) throw DamagedRecord();
  fields.parchment = parchment.get<bool>();
  // These lists may still contain repeats; the constructor call at the end removes them.
  fields.bookmarks = stringList(json, "bookmarks");
  fields.highlights = stringList(json, "highlights");
  const platform::OrderedJson& notes = member(json, "notes");
  if (!notes.is_object()) throw DamagedRecord();
  for (const auto& [key, text] : notes.items()) {
    if (!text.is_string()) throw DamagedRecord();
    fields.notes.emplace_back(key, text.get<std::string>());
  }
  return BibleReaderRecord(std::move(fields));
}

}  // namespace diro::bible
