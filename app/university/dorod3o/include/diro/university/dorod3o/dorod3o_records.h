#pragma once

// The records exchanged with the Dorod 3O Brain: what the user sets up (a scenario), what the
// Brain makes of it (an experience with its events, inside a simulation), its answers, and its
// description of itself. Every record is an immutable value; fromJson checks a decoded JSON
// value key by key (dorod3o_rules.h) and refuses it as a whole with a FormatError naming the
// first rule broken.
//
//   Dorod3oScenario scenario("White blood cell", "Bloodstream", 37, 7.4, 40, false);
//   scenario.entityId();   // "white-blood-cell"
//   Dorod3oSimulation run = Dorod3oSimulation::fromJson(reply);
//   if (!run.experience().scenario().matches(scenario)) ...

#include <diro/university/dorod3o/dorod3o_rules.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace diro::university {

class Dorod3oScenario {
 public:
  // The same rules as fromJson; FormatError "Invalid entity." when the name gives no id.
  Dorod3oScenario(std::string entityName, std::string environment, double temperatureC, double ph, double frequencyHz,
                  bool qrMode);
  static Dorod3oScenario fromJson(const OrderedJson& value);

  // The name lower-cased, each run of characters other than a-z and 0-9 made one "-", and no
  // "-" at either end: "Pathogenic E. coli" gives "pathogenic-e-coli".
  static std::string entityIdOf(std::string_view entityName);

  const std::string& entityId() const { return entityId_; }
  const std::string& entityName() const { return entityName_; }
  const std::string& environment() const { return environment_; }
  double temperatureC() const { return temperatureC_; }
  double ph() const { return ph_; }
  double frequencyHz() const { return frequencyHz_; }
  bool qrMode() const { return qrMode_; }

  // The seven keys, "entity_id" first; the measures as real numbers (37 is written 37.0).
  OrderedJson toJson() const;
  // Exactly the same names, environment, measures and QR flag.
  bool matches(const Dorod3oScenario& other) const;

 private:
  Dorod3oScenario() = default;
  std::string entityId_;
  std::string entityName_;
  std::string environment_;
  double temperatureC_ = 0;
  double ph_ = 0;
  double frequencyHz_ = 0;
  bool qrMode_ = false;
};

class Dorod3oEvent {
 public:
  static Dorod3oEvent fromJson(const OrderedJson& value);

  std::int64_t step() const { return step_; }
  const std::string& signal() const { return signal_; }
  const std::string& action() const { return action_; }
  const std::string& effect() const { return effect_; }
  double energy() const { return energy_; }
  double stability() const { return stability_; }

 private:
  Dorod3oEvent() = default;
  std::int64_t step_ = 0;
  std::string signal_;
  std::string action_;
  std::string effect_;
  double energy_ = 0;
  double stability_ = 0;
};

// Who made an experience: the four versions of the Brain's "source".
struct Dorod3oSource {
  std::string provider;
  std::string modelVersion;
  std::string promptVersion;
  std::string engineVersion;
};

class Dorod3oExperience {
 public:
  static Dorod3oExperience fromJson(const OrderedJson& value);

  const std::string& id() const { return id_; }
  const Dorod3oScenario& scenario() const { return scenario_; }
  const std::string& report() const { return report_; }
  const std::vector<std::string>& researchQuestions() const { return researchQuestions_; }
  const Dorod3oSource& source() const { return source_; }
  // "unrated", "useful" or "questionable".
  const std::string& userSignal() const { return userSignal_; }
  // "generated_unreviewed", "questionable", "reviewed", "validated" or "rejected".
  const std::string& validationStatus() const { return validationStatus_; }
  bool trainingEligible() const { return trainingEligible_; }
  const std::string& contentHash() const { return contentHash_; }
  // One or more, their steps rising.
  const std::vector<Dorod3oEvent>& events() const { return events_; }

  // The same id and content hash, and matching scenarios.
  bool sameRecord(const Dorod3oExperience& other) const;

 private:
  Dorod3oExperience(std::string id, Dorod3oScenario scenario) : id_(std::move(id)), scenario_(std::move(scenario)) {}
  std::string id_;
  Dorod3oScenario scenario_;
  std::string report_;
  std::vector<std::string> researchQuestions_;
  Dorod3oSource source_;
  std::string userSignal_;
  std::string validationStatus_;
  bool trainingEligible_ = false;
  std::string contentHash_;
  std::vector<Dorod3oEvent> events_;
};

class Dorod3oSimulation {
 public:
  static Dorod3oSimulation fromJson(const OrderedJson& value);

  const Dorod3oExperience& experience() const { return experience_; }
  const std::vector<std::string>& recalledMemoryIds() const { return recalledMemoryIds_; }
  // The Brain reused an experience it had already stored.
  bool duplicate() const { return duplicate_; }
  const std::optional<std::string>& responseId() const { return responseId_; }

 private:
  explicit Dorod3oSimulation(Dorod3oExperience experience) : experience_(std::move(experience)) {}
  Dorod3oExperience experience_;
  std::vector<std::string> recalledMemoryIds_;
  bool duplicate_ = false;
  std::optional<std::string> responseId_;
};

class Dorod3oAnswer {
 public:
  static Dorod3oAnswer fromJson(const OrderedJson& value);

  const std::string& answer() const { return answer_; }
  const std::vector<std::string>& memoryIds() const { return memoryIds_; }
  // How many stored records matched.
  std::int64_t resultCount() const { return resultCount_; }
  const std::optional<std::string>& responseId() const { return responseId_; }

 private:
  Dorod3oAnswer() = default;
  std::string answer_;
  std::vector<std::string> memoryIds_;
  std::int64_t resultCount_ = 0;
  std::optional<std::string> responseId_;
};

class Dorod3oStatus {
 public:
  static constexpr const char* kResponseHistory = "response_history";
  static Dorod3oStatus fromJson(const OrderedJson& value);

  const std::string& provider() const { return provider_; }
  const std::string& modelVersion() const { return modelVersion_; }
  const std::string& storageBackend() const { return storageBackend_; }
  const std::vector<std::string>& capabilities() const { return capabilities_; }
  bool keepsResponseHistory() const;

 private:
  Dorod3oStatus() = default;
  std::string provider_;
  std::string modelVersion_;
  std::string storageBackend_;
  std::vector<std::string> capabilities_;
};

// A question asked about one experience (trimmed), with its answer; kept only in memory.
struct Dorod3oInterview {
  std::string question;
  Dorod3oAnswer answer;
};

// A request the Brain refused (a status other than 200), with the sentence to show for it.
class Dorod3oServiceException : public std::runtime_error {
 public:
  explicit Dorod3oServiceException(const std::string& message) : std::runtime_error(message) {}
  std::string message() const { return what(); }
};

}  // namespace diro::university
