#pragma once

// DiroApplicationProfile: the facts of the user's job applications, entered once and reused
// for the resume, drafts and form filling. Every profile is made through fromMap, so one that
// exists always keeps every rule; any breach is the one error "Unreadable application profile.",
// and nothing is repaired or dropped.

#include <diro/platform/json.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace diro::jobs {

struct DiroApplicationField {
  const char* key;
  const char* label;
  std::size_t limit;
  const char* section;
};

// The 26 fields in catalogue order.
const std::array<DiroApplicationField, 26>& diroApplicationFieldLabels();

struct DiroApplicationRecordKey {
  const char* key;
  const char* label;
};
// The keys of each record kind ("work", "education", "references") with their editor labels.
const std::vector<std::pair<std::string, std::vector<DiroApplicationRecordKey>>>& diroApplicationRecordLabels();

class DiroApplicationProfile {
 public:
  // An ordered row: every key of its kind in catalogue order.
  using Row = std::vector<std::pair<std::string, std::string>>;

  static DiroApplicationProfile fromMap(const platform::Json& map);
  static DiroApplicationProfile empty();

  // A fresh copy of the version-1 map form, keys in catalogue order.
  platform::OrderedJson toMap() const;

  // The contact values a form assistant may offer without asking, with "fullName" when first
  // and last name are both there.
  std::vector<std::pair<std::string, std::string>> ordinaryFillValues() const;

  const Row& fields() const { return fields_; }
  const std::vector<Row>& work() const { return work_; }
  const std::vector<Row>& education() const { return education_; }
  const std::vector<Row>& references() const { return references_; }
  const std::vector<Row>& answers() const { return answers_; }

 private:
  DiroApplicationProfile() = default;
  Row fields_;
  std::vector<Row> work_, education_, references_, answers_;
};

}  // namespace diro::jobs
