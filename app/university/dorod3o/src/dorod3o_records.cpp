/*
 * Turns JSON replies into typed records and builds the scenario that requests carry. Parsing is
 * strict: each field passes a rule from dorod3o_rules, and the first breach throws FormatError, so
 * a half-read record never reaches the caller. dorod3oField() yields null for a missing key, which
 * the rules refuse unless the code handles null or passes a default. A simulation contains an
 * experience, which in turn contains a scenario and its events.
 */
#include <diro/university/dorod3o/dorod3o_records.h>

#include <diro/platform/errors.h>
#include <diro/platform/iso_time.h>
#include <diro/platform/pattern_cache.h>
#include <diro/platform/text_helpers.h>

#include <algorithm>
#include <array>
#include <regex>

namespace diro::university {
namespace {

// Matched exactly, including case. A word outside these lists rejects the whole experience, so a
// new state must be added here before the service may send it.
constexpr std::array<const char*, 3> kUserSignals{"unrated", "useful", "questionable"};
constexpr std::array<const char*, 5> kValidationStates{"generated_unreviewed", "questionable", "reviewed", "validated",
                                                       "rejected"};

template <std::size_t N>
bool oneOf(const std::string& word, const std::array<const char*, N>& words) {
  return std::any_of(words.begin(), words.end(), [&word](const char* allowed) { return word == allowed; });
}

// A date and time that names its zone: "Z" or an offset written +hh:mm.
void requireZonedDateTime(const OrderedJson& value) {
  const std::string text = microText(value, 64);
  try {
    (void)platform::parseIsoDateTime(text);
  } catch (const FormatError&) {
    throw FormatError("Invalid experience date.");
  }
  // Parsing alone does not demand a zone, so the ending is tested too: a time ending in
  // "10:00:00+02:00" or "10:00:00Z" passes, "10:00:00" and "10:00:00+0200" do not.
  if (!std::regex_search(text, platform::diroPattern("(Z|[+-]\\d\\d:\\d\\d)$"))) {
    throw FormatError("Invalid experience date.");
  }
}

// A missing or null id is allowed, but an id that is present and malformed still throws.
std::optional<std::string> optionalId(const OrderedJson& value) {
  if (value.is_null()) return std::nullopt;
  return microId(value);
}

}  // namespace

// ---- Dorod3oScenario ----

Dorod3oScenario::Dorod3oScenario(std::string entityName, std::string environment, double temperatureC, double ph,
                                 double frequencyHz, bool qrMode)
    : entityName_(microText(OrderedJson(std::move(entityName)), 100)),
      environment_(microText(OrderedJson(std::move(environment)), 100)),
      temperatureC_(microNumber(OrderedJson(temperatureC), 100)),
      ph_(microNumber(OrderedJson(ph), 14)),
      frequencyHz_(microNumber(OrderedJson(frequencyHz), 100000)),
      qrMode_(qrMode) {
  // The id comes from the name that has just been checked. A name with no ASCII letter or digit,
  // such as "!!!", yields an empty id and cannot form a scenario.
  entityId_ = entityIdOf(entityName_);
  if (entityId_.empty()) throw FormatError("Invalid entity.");
}

// Applies the same limits as the public constructor, so a scenario read from a reply obeys the
// same ranges as one built locally.
Dorod3oScenario Dorod3oScenario::fromJson(const OrderedJson& value) {
  const OrderedJson map = microObject(value);
  Dorod3oScenario scenario;
  scenario.entityName_ = microText(dorod3oField(map, "entity_name"), 100);
  scenario.environment_ = microText(dorod3oField(map, "environment"), 100);
  scenario.temperatureC_ = microNumber(dorod3oField(map, "temperature_c"), 100);
  scenario.ph_ = microNumber(dorod3oField(map, "ph"), 14);
  scenario.frequencyHz_ = microNumber(dorod3oField(map, "frequency_hz"), 100000);
  scenario.qrMode_ = microFlag(dorod3oField(map, "qr_mode"), false);
  scenario.entityId_ = entityIdOf(scenario.entityName_);
  if (scenario.entityId_.empty()) throw FormatError("Invalid entity.");
  // The id is recomputed from the name and the given one must equal it: with the name "E. coli"
  // only "e-coli" is accepted. A missing id fails as well.
  const OrderedJson& given = dorod3oField(map, "entity_id");
  if (!given.is_string() || given.get_ref<const std::string&>() != scenario.entityId_) {
    throw FormatError("Dorod 3O entity does not match.");
  }
  return scenario;
}

// Keeps ASCII letters and digits and turns each run of other bytes between them into one dash. "E.
// coli" is lowered to "e. coli"; the dot and the space set pendingDash, and "c" then writes "-c",
// giving "e-coli". Bytes of non-ASCII letters act as separators too.
std::string Dorod3oScenario::entityIdOf(std::string_view entityName) {
  const std::string lower = platform::diroLowerCased(entityName);
  std::string id;
  bool pendingDash = false;
  for (const char c : lower) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      // The dash is written only when another kept character follows and something stands before
      // it, so the id never starts or ends with one.
      if (pendingDash && !id.empty()) id += '-';
      pendingDash = false;
      id += c;
    } else {
      pendingDash = true;
    }
  }
  return id;
}

// Writes the same keys that fromJson() reads, so a scenario returned by the service can be parsed
// and compared with the one sent.
OrderedJson Dorod3oScenario::toJson() const {
  OrderedJson json = OrderedJson::object();
  json["entity_id"] = entityId_;
  json["entity_name"] = entityName_;
  json["environment"] = environment_;
  json["temperature_c"] = temperatureC_;
  json["ph"] = ph_;
  json["frequency_hz"] = frequencyHz_;
  json["qr_mode"] = qrMode_;
  return json;
}

// Numbers are compared exactly, so a service that rounded 36.6 to 37 would fail the match. The id
// is left out because it follows from the name.
bool Dorod3oScenario::matches(const Dorod3oScenario& other) const {
  return entityName_ == other.entityName_ && environment_ == other.environment_ &&
         temperatureC_ == other.temperatureC_ && ph_ == other.ph_ && frequencyHz_ == other.frequencyHz_ &&
         qrMode_ == other.qrMode_;
}

// ---- Dorod3oEvent ----

Dorod3oEvent Dorod3oEvent::fromJson(const OrderedJson& value) {
  // The uncertainty text must be present and valid, though it is not stored in the event.
  const OrderedJson map = microObject(value);
  Dorod3oEvent event;
  event.step_ = microCount(dorod3oField(map, "step"), 1, 100);
  event.signal_ = microText(dorod3oField(map, "signal"), 500);
  event.action_ = microText(dorod3oField(map, "action"), 500);
  event.effect_ = microText(dorod3oField(map, "effect"), 500);
  event.energy_ = microNumber(dorod3oField(map, "energy"), 100);
  event.stability_ = microNumber(dorod3oField(map, "stability"), 100);
  (void)microText(dorod3oField(map, "uncertainty"), 500);
  return event;
}

// ---- Dorod3oExperience ----

Dorod3oExperience Dorod3oExperience::fromJson(const OrderedJson& value) {
  const OrderedJson map = microObject(value);
  std::string id = microId(dorod3oField(map, "id"));
  const OrderedJson& schema = dorod3oField(map, "schema_version");
  // The version may be missing; when present it must be a whole number of at least 1. It is
  // checked but not kept.
  if (!schema.is_null()) (void)microCount(schema, 1, 1000000);
  // The scenario is parsed first because an experience can't be constructed without one.
  Dorod3oExperience experience(std::move(id), Dorod3oScenario::fromJson(dorod3oField(map, "scenario")));
  experience.report_ = microText(dorod3oField(map, "report"), 100000);
  experience.researchQuestions_ = microStrings(dorod3oField(map, "research_questions"), 4000, 100);

  // The source block is required: a missing one arrives as null and microObject() refuses it.
  const OrderedJson source = microObject(dorod3oField(map, "source"));
  experience.source_ = Dorod3oSource{.provider = microText(dorod3oField(source, "provider"), 256),
                                     .modelVersion = microText(dorod3oField(source, "model_version"), 256),
                                     .promptVersion = microText(dorod3oField(source, "prompt_version"), 256),
                                     .engineVersion = microText(dorod3oField(source, "engine_version"), 256)};

  const OrderedJson& signal = dorod3oField(map, "user_signal");
  // Null or missing means nobody has rated the run yet. Other words are only checked as text here;
  // the list of allowed words is applied at the end.
  experience.userSignal_ = signal.is_null() ? "unrated" : microText(signal);
  const OrderedJson& validation = dorod3oField(map, "validation_status");
  experience.validationStatus_ = validation.is_null() ? "generated_unreviewed" : microText(validation);
  experience.trainingEligible_ = microFlag(dorod3oField(map, "training_eligible"), false);
  // The content hash is kept because sameRecord() needs it, while the contributor hash is only
  // checked for form.
  experience.contentHash_ = microText(dorod3oField(map, "content_hash"), 256);
  (void)microText(dorod3oField(map, "contributor_hash"), 256);
  requireZonedDateTime(dorod3oField(map, "created_at"));

  const OrderedJson& events = dorod3oField(map, "events");
  // At least one event is required, and the cap is applied before any event is parsed.
  if (!events.is_array() || events.empty() || events.size() > 100) throw FormatError("Invalid experience events.");
  for (const OrderedJson& event : events) experience.events_.push_back(Dorod3oEvent::fromJson(event));
  // Steps must rise strictly but may leave gaps: 1, 2, 5 passes and 1, 2, 2 fails. A single event
  // has no predecessor and passes.
  for (std::size_t i = 1; i < experience.events_.size(); ++i) {
    if (experience.events_[i].step() <= experience.events_[i - 1].step()) {
      throw FormatError("Experience steps are out of order.");
    }
  }

  if (!oneOf(experience.userSignal_, kUserSignals) || !oneOf(experience.validationStatus_, kValidationStates)) {
    throw FormatError("Unknown experience review state.");
  }
  return experience;
}

// The user signal and validation status are left out on purpose of identity: rating a run changes
// its signal, yet the rated copy must still count as the same record.
bool Dorod3oExperience::sameRecord(const Dorod3oExperience& other) const {
  return id_ == other.id_ && contentHash_ == other.contentHash_ && scenario_.matches(other.scenario_);
}

// ---- Dorod3oSimulation ----

Dorod3oSimulation Dorod3oSimulation::fromJson(const OrderedJson& value) {
  const OrderedJson map = microObject(value);
  // An invalid experience fails the whole simulation, so the other fields are never read without
  // one.
  Dorod3oSimulation simulation(Dorod3oExperience::fromJson(dorod3oField(map, "experience")));
  simulation.recalledMemoryIds_ = microStrings(dorod3oField(map, "recalled_memory_ids"), 256, 50);
  simulation.duplicate_ = microFlag(dorod3oField(map, "duplicate"));
  simulation.responseId_ = optionalId(dorod3oField(map, "response_id"));
  return simulation;
}

// ---- Dorod3oAnswer ----

Dorod3oAnswer Dorod3oAnswer::fromJson(const OrderedJson& value) {
  const OrderedJson map = microObject(value);
  Dorod3oAnswer answer;
  answer.answer_ = microText(dorod3oField(map, "answer"), 100000);
  answer.memoryIds_ = microStrings(dorod3oField(map, "memory_ids"), 256, 50);
  // Zero is valid here, meaning an answer for which nothing was found, unlike an event's step,
  // which starts at 1.
  answer.resultCount_ = microCount(dorod3oField(map, "result_count"), 0, 50);
  answer.responseId_ = optionalId(dorod3oField(map, "response_id"));
  return answer;
}

// ---- Dorod3oStatus ----

Dorod3oStatus Dorod3oStatus::fromJson(const OrderedJson& value) {
  const OrderedJson map = microObject(value);
  Dorod3oStatus status;
  status.provider_ = microText(dorod3oField(map, "provider"), 256);
  // Unlike the schema version of an experience, the brain's version is required: null fails the
  // count check. Its value is not stored.
  status.modelVersion_ = microText(dorod3oField(map, "model_version"), 256);
  (void)microCount(dorod3oField(map, "brain_schema_version"), 1, 1000000);
  status.storageBackend_ = microText(dorod3oField(map, "storage_backend"), 256);
  status.capabilities_ = microStrings(dorod3oField(map, "capabilities"), 256, 100);
  return status;
}

// Looks for an exact capability name. Names this code does not know stay in the list and do no
// harm to parsing.
bool Dorod3oStatus::keepsResponseHistory() const {
  return std::find(capabilities_.begin(), capabilities_.end(), kResponseHistory) != capabilities_.end();
}

}  // namespace diro::university
