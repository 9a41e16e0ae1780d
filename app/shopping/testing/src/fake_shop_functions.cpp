/*
 * Answers the shop's load and apply calls from maps held in memory, one entry per account id. Both
 * handlers check the request envelope first. Apply then rebuilds the operation, runs it through
 * DiroOstrelShopStore::apply, so plan changes follow the store's own rules, and records the
 * mutation id by which a repeat is recognised.
 */
#include <diro/shopping/testing/fake_shop_functions.h>

#include <diro/platform/errors.h>
#include <diro/shopping/shop_cloud.h>
#include <diro/shopping/shop_store.h>

#include <algorithm>

namespace diro::shopping::testing {
namespace {

using diro::testing::FakeCallableRequest;
using diro::testing::FakeFirebaseBackend;
using diro::testing::ScriptedResponse;
using platform::Json;

// The null default makes a missing key compare unequal instead of throwing; is_object must come
// first because value() throws on other types.
bool validEnvelope(const Json& data) {
  return data.is_object() && data.value("protocol", Json()) == kOstrelShopProtocol &&
         data.value("merchant", Json()) == "walmart";
}

ScriptedResponse invalid(const std::string& message) {
  return FakeFirebaseBackend::callableError("INVALID_ARGUMENT", message);
}

}  // namespace

FakeOstrelShopFunctions::FakeOstrelShopFunctions(FakeFirebaseBackend& backend) {
  // The handlers capture this, so the object must stay alive and in place while the backend can
  // still call them.
  backend.function(kLoad, [this](const FakeCallableRequest& call) { return load(call); });
  backend.function(kApply, [this](const FakeCallableRequest& call) { return apply(call); });
}

OstrelShopPlan FakeOstrelShopFunctions::plan(const std::string& uid) const {
  auto found = plans_.find(uid);
  return found == plans_.end() ? OstrelShopPlan::empty() : found->second;
}

void FakeOstrelShopFunctions::setPlan(const std::string& uid, OstrelShopPlan plan) {
  plans_.insert_or_assign(uid, std::move(plan));
}

std::vector<std::string> FakeOstrelShopFunctions::applied(const std::string& uid) const {
  auto found = applied_.find(uid);
  return found == applied_.end() ? std::vector<std::string>() : found->second;
}

ScriptedResponse FakeOstrelShopFunctions::load(const FakeCallableRequest& call) {
  if (!validEnvelope(call.data)) return invalid("Unsupported shop request.");
  return FakeFirebaseBackend::result({{"protocol", kOstrelShopProtocol},
                                      {"merchant", "walmart"},
                                      {"plan", Json(plan(*call.uid).toJson())}});
}

ScriptedResponse FakeOstrelShopFunctions::apply(const FakeCallableRequest& call) {
  if (!validEnvelope(call.data) || !call.data.contains("operation") ||
      !call.data["operation"].is_object()) {
    return invalid("Unsupported shop request.");
  }
  const std::string& uid = *call.uid;
  // fromJson reads one flat object, while the request carries the mutation id beside the
  // operation. Keys absent from the request become null here, and extra keys in the operation are
  // dropped.
  OrderedJson wire = OrderedJson::object();
  wire["mutationId"] = call.data.value("mutationId", Json());
  for (const char* key : {"type", "itemId", "item", "budgetNote"}) {
    wire[key] = OrderedJson(call.data["operation"].value(key, Json()));
  }
  std::optional<OstrelShopOperation> operation;
  try {
    operation = OstrelShopOperation::fromJson(wire);
  } catch (const std::exception& error) {
    return invalid(error.what());
  }
  std::vector<std::string>& applied = applied_[uid];
  const bool duplicate =
      std::find(applied.begin(), applied.end(), operation->mutationId()) != applied.end();
  if (!duplicate) {
    try {
      // The plan is replaced only once apply has returned. If it throws, the plan stays as it was
      // and the id isn't recorded, so the same id can be sent again.
      setPlan(uid, DiroOstrelShopStore::apply(plan(uid), *operation));
    } catch (const std::exception& error) {
      return FakeFirebaseBackend::callableError("FAILED_PRECONDITION", error.what());
    }
    applied.push_back(operation->mutationId());
  }
  // Tested after the change and its id are stored, so a retry with the same id gets "duplicate":
  // true. A call refused earlier leaves the flag set for the next one.
  if (dropAfterApplying_) {
    dropAfterApplying_ = false;
    ScriptedResponse dropped;
    dropped.dropConnection = true;
    return dropped;
  }
  return FakeFirebaseBackend::result({{"protocol", kOstrelShopProtocol},
                                      {"merchant", "walmart"},
                                      {"appliedMutationId", operation->mutationId()},
                                      {"duplicate", duplicate},
                                      {"plan", Json(plan(uid).toJson())}});
}

}  // namespace diro::shopping::testing
