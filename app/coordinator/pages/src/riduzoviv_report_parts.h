#pragma once

// What a saved report's card shows, read from the report record and the store's receipts:
// the resources' contributions (one per operation) and the recommended apps.

#include <diro/coordinator/riduzoviv_store.h>
#include <diro/platform/json.h>

#include <gtkmm/widget.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace diro::coordinator {

struct RiduzovivContribution {
  std::string operationId;
  std::string title;
  std::string text;
  bool operator==(const RiduzovivContribution&) const = default;
};

// The finished operations of `reportId`, in the receipts' order. Only a receipt keyed by the
// report id and one operation id counts: an operation that journals steps of its own (a
// fusion, a phase of a pipeline) keeps them under longer keys, and those are not
// contributions of their own.
std::vector<RiduzovivContribution> riduzovivContributions(const std::string& reportId,
                                                          const RiduzovivOperations& receipts);

struct RiduzovivRecommendation {
  std::string appId;
  std::string action;
  std::string reason;
};

// The recommendations of a report's JSON text; unreadable text gives none, and entries whose
// appId, action or reason is not a text are left out.
std::vector<RiduzovivRecommendation> riduzovivRecommendations(const std::string& json);

// One report as its card shows it.
struct RiduzovivReportCard {
  platform::OrderedJson report;
  std::vector<RiduzovivContribution> contributions;
  bool operator==(const RiduzovivReportCard&) const = default;
  std::string id() const;
};

struct RiduzovivCardActions {
  std::function<void(const std::string& appId)> openApp;
  std::function<void(const std::string& topic)> openLessons;
  // Which contributions are expanded, by riduzovivContributionIdentity; the card keeps it
  // current as the user opens and closes them, so a card built again shows them as they were.
  std::set<std::string>* expanded = nullptr;
};

// A contribution's identity across rebuilds of its card: its report, operation, title and text.
std::string riduzovivContributionIdentity(const std::string& reportId, const RiduzovivContribution& contribution);

std::unique_ptr<Gtk::Widget> buildRiduzovivReportCard(const RiduzovivReportCard& card, const RiduzovivCardActions& actions);

}  // namespace diro::coordinator
