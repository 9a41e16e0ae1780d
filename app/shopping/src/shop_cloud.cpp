/*
 * Loads the shop plan and applies mutations to it through an injected backend call. Both
 * operations check the signed-in account, send an envelope, await the reply, check the account
 * again and only then parse what came back. A reply must have exactly the expected keys, protocol
 * and merchant before its plan is read.
 */
#include <diro/shopping/shop_cloud.h>

#include "shop_json.h"

#include <diro/platform/errors.h>

namespace diro::shopping {
namespace {

using platform::Json;
using platform::Task;

// The request's data (the callable call takes the unordered form).
Json envelope() {
  Json data = Json::object();
  data["protocol"] = kOstrelShopProtocol;
  data["merchant"] = "walmart";
  return data;
}

// Extra keys are refused as well as missing ones, so a new field in the reply must be added to the
// caller's key list.
OrderedJson replyObject(const Json& reply, const char* label,
                        std::initializer_list<std::string_view> keys) {
  if (!reply.is_object()) throw FormatError(std::string(label) + " must be an object.");
  const OrderedJson object = reply;
  if (!detail::hasExactKeys(object, keys)) throw FormatError("Invalid Ostrel Shop cloud fields.");
  if (object.at("protocol") != kOstrelShopProtocol || object.at("merchant") != "walmart") {
    throw FormatError("Unsupported Ostrel Shop cloud response.");
  }
  return object;
}

OstrelShopPlan planOf(const OrderedJson& reply) {
  return OstrelShopPlan::fromJson(detail::requiredObject(reply.at("plan"), "Shop plan"));
}

}  // namespace

DiroOstrelShopCloud::DiroOstrelShopCloud(DiroOstrelShopBackendCall call, std::string ownerUid,
                                         DiroOstrelShopAccountProbe currentAccount)
    : call_(std::move(call)),
      ownerUid_(std::move(ownerUid)),
      currentAccount_(std::move(currentAccount)) {}

// Having no probe counts the same as having no account: both throw.
void DiroOstrelShopCloud::requireCurrentAccount() const {
  const std::optional<std::string> current = currentAccount_ ? currentAccount_() : std::nullopt;
  if (!current || *current != ownerUid_) throw StateError(kOstrelShopAccountChanged);
}

Task<OstrelShopPlan> DiroOstrelShopCloud::load() {
  requireCurrentAccount();
  Task<Json> calling = call_("getOstrelShopPlan", envelope());
  const Json reply = co_await std::move(calling);
  // The account may have changed while the call was suspended, in which case the reply is dropped
  // unread. This reads members after the suspension, so the object must outlive the task.
  requireCurrentAccount();
  const OrderedJson object = replyObject(reply, "Shop load response", {"protocol", "merchant", "plan"});
  co_return planOf(object);
}

Task<DiroOstrelShopCloudReceipt> DiroOstrelShopCloud::apply(OstrelShopOperation operation) {
  requireCurrentAccount();
  Json data = envelope();
  data["mutationId"] = operation.mutationId();
  OrderedJson change = operation.toJson();
  // The id already travels at the top level of the request, so it is taken out of the nested
  // operation.
  change.erase("mutationId");
  data["operation"] = Json(change);
  Task<Json> calling = call_("applyOstrelShopMutation", std::move(data));
  const Json reply = co_await std::move(calling);
  requireCurrentAccount();
  const OrderedJson object =
      replyObject(reply, "Shop mutation response",
                  {"protocol", "merchant", "appliedMutationId", "duplicate", "plan"});
  // The reply must name the mutation just sent. The duplicate flag is checked for its type only;
  // its value does not reach the receipt.
  if (object.at("appliedMutationId") != operation.mutationId() ||
      !object.at("duplicate").is_boolean()) {
    throw FormatError("Invalid Shop mutation receipt.");
  }
  co_return DiroOstrelShopCloudReceipt{operation.mutationId(), planOf(object)};
}

}  // namespace diro::shopping
