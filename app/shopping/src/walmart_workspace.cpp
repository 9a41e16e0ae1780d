/*
 * Defines the saved JSON form of a workspace, the names its enums are stored under and a simulated
 * parcel timeline. Names go out through nameOf and come back through lookups that compare nameOf
 * results, so the two directions can't drift apart. Reading checks the JSON's shape and then
 * builds through the validating constructor, so loaded fields meet the same limits as new ones.
 */
#include <diro/shopping/walmart_workspace.h>

#include "shop_text.h"

#include <diro/platform/errors.h>

#include <array>
#include <stdexcept>

namespace diro::shopping {
namespace {

// A tab left out of this array could still be written by nameOf but would be refused on reading.
// The order here is also the one allWalmartTabs hands out.
constexpr std::array kTabs = {WalmartTab::shop, WalmartTab::cart, WalmartTab::orders, WalmartTab::help,
                              WalmartTab::account};
constexpr std::array kStages = {WalmartStage::browsing, WalmartStage::signInNeeded,
                                WalmartStage::verificationNeeded, WalmartStage::unavailable};
constexpr std::array kCheckpoints = {WalmartCheckpoint::code, WalmartCheckpoint::captcha,
                                     WalmartCheckpoint::emailLink, WalmartCheckpoint::deviceApproval,
                                     WalmartCheckpoint::unknown};

// The match is exact and case-sensitive: "cart" finds a tab, "Cart" gives nullopt.
template <class Enum, std::size_t N>
std::optional<Enum> named(std::string_view name, const std::array<Enum, N>& members) {
  for (Enum member : members) {
    if (nameOf(member) == name) return member;
  }
  return std::nullopt;
}

}  // namespace

std::string_view nameOf(WalmartTab tab) {
  switch (tab) {
    case WalmartTab::shop: return "shop";
    case WalmartTab::cart: return "cart";
    case WalmartTab::orders: return "orders";
    case WalmartTab::help: return "help";
    case WalmartTab::account: return "account";
  }
  // Reached only by a value outside the enumerators, such as one made by a cast.
  return "shop";
}

std::string_view nameOf(WalmartStage stage) {
  switch (stage) {
    case WalmartStage::browsing: return "browsing";
    case WalmartStage::signInNeeded: return "signInNeeded";
    case WalmartStage::verificationNeeded: return "verificationNeeded";
    case WalmartStage::unavailable: return "unavailable";
  }
  return "browsing";
}

std::string_view nameOf(WalmartCheckpoint checkpoint) {
  switch (checkpoint) {
    case WalmartCheckpoint::code: return "code";
    case WalmartCheckpoint::captcha: return "captcha";
    case WalmartCheckpoint::emailLink: return "emailLink";
    case WalmartCheckpoint::deviceApproval: return "deviceApproval";
    case WalmartCheckpoint::unknown: return "unknown";
  }
  return "unknown";
}

std::string_view nameOf(WalmartStep step) {
  switch (step) {
    case WalmartStep::search: return "search";
    case WalmartStep::cart: return "cart";
    case WalmartStep::tracking: return "tracking";
  }
  return "search";
}

std::optional<WalmartTab> walmartTabNamed(std::string_view name) { return named(name, kTabs); }
std::optional<WalmartStage> walmartStageNamed(std::string_view name) { return named(name, kStages); }
std::optional<WalmartCheckpoint> walmartCheckpointNamed(std::string_view name) {
  return named(name, kCheckpoints);
}

const std::vector<WalmartTab>& allWalmartTabs() {
  static const std::vector<WalmartTab> tabs(kTabs.begin(), kTabs.end());
  return tabs;
}

// The checks read fields_ because the parameter has already been moved from. UTF-8 validity comes
// first, so the length count and the control character scan work on well-formed text.
WalmartWorkspace::WalmartWorkspace(Fields fields) : fields_(std::move(fields)) {
  if (!detail::isUtf8(fields_.query) || detail::units(fields_.query) > kQueryLimit ||
      detail::hasControlCharacter(fields_.query) || fields_.demoStep < 0 || fields_.demoStep > kLastStep) {
    throw FormatError(kWalmartWorkspaceInvalid);
  }
}

// fromJson demands exactly these four keys, so a key added here must be added there too, along
// with its size check.
platform::OrderedJson WalmartWorkspace::toJson() const {
  platform::OrderedJson json = platform::OrderedJson::object();
  json["version"] = 1;
  json["query"] = fields_.query;
  json["tab"] = std::string(nameOf(fields_.tab));
  json["demoStep"] = fields_.demoStep;
  return json;
}

WalmartWorkspace WalmartWorkspace::fromJson(const platform::Json& object) {
  const auto has = [&](const char* key) { return object.contains(key); };
  // The order matters: the object and key checks short-circuit before any at() call could throw
  // its own error. Four entries plus the four named keys leave no room for unknown ones. A version
  // of 1.0 is refused, since it parses as a float.
  if (!object.is_object() || object.size() != 4 || !has("version") || !has("query") || !has("tab") ||
      !has("demoStep") || !object.at("version").is_number_integer() || object.at("version") != 1 ||
      !object.at("query").is_string() || !object.at("tab").is_string() ||
      !object.at("demoStep").is_number_integer()) {
    throw FormatError(kWalmartWorkspaceInvalid);
  }
  const std::optional<WalmartTab> tab = walmartTabNamed(object.at("tab").get<std::string>());
  if (!tab) throw FormatError("Unknown Walmart section.");
  // Read wide so that the range check comes before narrowing; 4294967296 cast straight to a 32-bit
  // int would wrap to 0 and pass.
  const auto step = object.at("demoStep").get<long long>();
  if (step < 0 || step > kLastStep) throw FormatError(kWalmartWorkspaceInvalid);
  return WalmartWorkspace({.query = object.at("query").get<std::string>(), .tab = *tab,
                           .demoStep = static_cast<int>(step)});
}

const std::vector<std::string>& WalmartDemo::stages() {
  static const std::vector<std::string> names = {"Placed", "Preparing", "Shipped", "Out for delivery",
                                                 "Delivered"};
  return names;
}

std::vector<WalmartParcel> WalmartDemo::timeline(int step) {
  if (step < 0 || step > WalmartWorkspace::kLastStep) {
    throw std::out_of_range("step: " + std::to_string(step) + " is not in 0..4");
  }
  // The second parcel trails the first by one stage and stops at the start: step 3 gives "Out for
  // delivery" and "Shipped", step 0 gives "Placed" twice. The step indexes stages() directly, so
  // kLastStep must stay below the number of names.
  return {{"SIMULATED-PACKAGE-1", stages()[step]}, {"SIMULATED-PACKAGE-2", stages()[step > 0 ? step - 1 : 0]}};
}

}  // namespace diro::shopping
