#pragma once

// A Summary report: a dated educational assessment of one asset (a summary, four sections,
// three fixed investor framework perspectives, its market source) with the evidence snapshot
// it was made for. fromMap() accepts a report only when every rule holds; the whole report
// object is kept, extra top-level members included, as the Portfolio writes it back.
//
//   auto report = VavEverizireDazore::fromMap(saved, saved["evidence"]);
//   show(report.report()["summary"]);

#include <diro/finance/zu_vaderezuz_json.h>
#include <diro/platform/json.h>

#include <array>
#include <string>

namespace diro::finance {

using platform::OrderedJson;

class VavEverizireDazore {
 public:
  static constexpr int kSummaryLimit = 5000;
  static constexpr int kItemLimit = 2000;
  static constexpr int kAssessmentLimit = 3000;
  static constexpr std::size_t kSectionLimit = 8;
  // The framework of each investor table row, in row order.
  static constexpr std::array<const char*, 3> kFrameworks = {
      "Isvander Tessmark", "Pellory Quennick", "Edrisk Sorvane Vostric"};

  // Validates `report` against `evidence`; FormatError naming the rule that failed.
  static VavEverizireDazore fromMap(const OrderedJson& report, const OrderedJson& evidence);

  // The whole report object.
  const OrderedJson& object() const { return object_; }
  const OrderedJson& evidence() const { return zuVaderezuzMember(object_, "evidence"); }
  const OrderedJson& report() const { return zuVaderezuzMember(object_, "report"); }

 private:
  explicit VavEverizireDazore(OrderedJson object) : object_(std::move(object)) {}
  OrderedJson object_;
};

}  // namespace diro::finance
