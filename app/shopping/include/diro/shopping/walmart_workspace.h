#pragma once

// The merchant workspace's values: its tabs, the stages and checkpoints of a workflow reply, the
// guidance steps of its heading, the draft (`WalmartWorkspace`: search text, tab, step of the
// simulated tracking) with its stored form, and the simulated tracking itself, which stands in
// for real order tracking (no real order, parcel or shipment enters it).
//
//   WalmartWorkspace draft({.query = "oat milk", .tab = WalmartTab::cart});
//   OrderedJson stored = draft.toJson();   // {"version":1,"query":"oat milk","tab":"cart","demoStep":0}
//   auto parcels = WalmartDemo::timeline(draft.demoStep());

#include <diro/platform/json.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diro::shopping {

enum class WalmartTab { shop, cart, orders, help, account };
enum class WalmartStage { browsing, signInNeeded, verificationNeeded, unavailable };
enum class WalmartCheckpoint { code, captcha, emailLink, deviceApproval, unknown };
enum class WalmartStep { search, cart, tracking };

// Member names, as written to JSON and the wire.
std::string_view nameOf(WalmartTab tab);
std::string_view nameOf(WalmartStage stage);
std::string_view nameOf(WalmartCheckpoint checkpoint);
std::string_view nameOf(WalmartStep step);
std::optional<WalmartTab> walmartTabNamed(std::string_view name);
std::optional<WalmartStage> walmartStageNamed(std::string_view name);
std::optional<WalmartCheckpoint> walmartCheckpointNamed(std::string_view name);
// The five tabs in order.
const std::vector<WalmartTab>& allWalmartTabs();

inline constexpr const char* kWalmartWorkspaceInvalid = "Invalid Walmart workspace.";

class WalmartWorkspace {
 public:
  static constexpr int kQueryLimit = 256;
  static constexpr int kLastStep = 4;

  struct Fields {
    std::string query;
    WalmartTab tab = WalmartTab::shop;
    int demoStep = 0;
  };
  // FormatError kWalmartWorkspaceInvalid for a query over 256 UTF-16 units, with a control
  // character or not UTF-8, or a step outside 0 to 4.
  explicit WalmartWorkspace(Fields fields);
  WalmartWorkspace() : WalmartWorkspace(Fields{}) {}

  // The stored form: exactly "version" 1, "query", "tab", "demoStep", in this order.
  platform::OrderedJson toJson() const;
  // FormatError kWalmartWorkspaceInvalid for another shape, "Unknown Walmart section." for a
  // tab that names no WalmartTab, then the constructor's rules.
  static WalmartWorkspace fromJson(const platform::Json& object);

  const std::string& query() const { return fields_.query; }
  WalmartTab tab() const { return fields_.tab; }
  int demoStep() const { return fields_.demoStep; }

  bool operator==(const WalmartWorkspace& other) const {
    return query() == other.query() && tab() == other.tab() && demoStep() == other.demoStep();
  }

 private:
  Fields fields_;
};

struct WalmartParcel {
  std::string identifier;
  std::string stage;
  bool operator==(const WalmartParcel&) const = default;
};

class WalmartDemo {
 public:
  // "Placed", "Preparing", "Shipped", "Out for delivery", "Delivered".
  static const std::vector<std::string>& stages();
  // "SIMULATED-PACKAGE-1" at `step`, "SIMULATED-PACKAGE-2" one stage behind it (never below
  // "Placed"). std::out_of_range naming "step" outside 0 to 4.
  static std::vector<WalmartParcel> timeline(int step);
};

}  // namespace diro::shopping
