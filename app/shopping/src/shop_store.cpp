/*
 * Keeps one account's shopping plan and its queue of unsent changes in a single JSON file. Each
 * operation reads the whole file, works on the snapshot in memory and writes the whole file back,
 * so nothing is cached between calls. The stored plan already includes the effect of the queued
 * changes; they are kept so that they can be replayed when a newer plan arrives from the cloud. A
 * step that throws before the write leaves the file as it was.
 */
#include <diro/shopping/shop_store.h>

#include "owner_only_file.h"
#include "shop_json.h"
#include "shop_text.h"

#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/shopping/shop_errors.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace diro::shopping {
namespace {

using platform::Task;

// read() accepts exactly this number, so raising it makes files already on disk unreadable unless
// read() learns to convert them.
constexpr int kSchemaVersion = 2;

// The length counts UTF-16 code units, not bytes. An ID with white space at either end is refused
// rather than trimmed, because the ID is hashed into the file name and compared exactly in read().
void validateOwnerUid(const std::string& uid) {
  const int length = detail::units(uid);
  const bool control = detail::hasControlCharacter(uid);
  if (length < 1 || length > 128 || detail::trimmed(uid) != uid || control) {
    throw ArgumentError("ownerUid", uid, "Invalid account ID.");
  }
}

std::optional<std::string> processEnvironment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// Tries XDG_DATA_HOME first, then HOME. A relative or empty value counts as unset: with
// XDG_DATA_HOME "data" and HOME "/home/u", the file goes under
// /home/u/.local/share/diro/ostrel-shop/.
std::filesystem::path fileFor(const std::string& ownerUid,
                              const DiroOstrelShopStoreDependencies& dependencies) {
  const auto environment =
      dependencies.environment ? dependencies.environment : processEnvironment;
  // Hashing gives a fixed-length name with no separators, so an ID such as "a/b" cannot change the
  // directory.
  const std::string name = platform::sha256Hex(ownerUid) + ".json";
  const std::optional<std::string> dataHome = environment("XDG_DATA_HOME");
  if (dataHome && dataHome->starts_with("/")) {
    return std::filesystem::path(*dataHome + "/diro/ostrel-shop/" + name);
  }
  const std::optional<std::string> home = environment("HOME");
  if (home && home->starts_with("/")) {
    return std::filesystem::path(*home + "/.local/share/diro/ostrel-shop/" + name);
  }
  throw StateError("An absolute data directory is required for Ostrel Shop.");
}

// The state is worked out from the items and never set on its own: no items give draft, two items
// with one complete give ready, and both complete give complete. The empty case is tested first
// because all_of is true for an empty range.
OstrelShopPlanState derivedState(const std::vector<OstrelShopItem>& items) {
  if (items.empty()) return OstrelShopPlanState::draft;
  const bool allComplete = std::all_of(items.begin(), items.end(),
                                       [](const OstrelShopItem& item) { return item.complete(); });
  return allComplete ? OstrelShopPlanState::complete : OstrelShopPlanState::ready;
}

// Throws instead of returning end(), so callers may dereference or erase the result at once.
// acknowledge() relies on the error being an ArgumentError to recognise a change that no longer
// applies.
std::vector<OstrelShopItem>::iterator findItem(std::vector<OstrelShopItem>& items,
                                               const std::string& id) {
  auto found = std::find_if(items.begin(), items.end(),
                            [&](const OstrelShopItem& item) { return item.id() == id; });
  if (found == items.end()) throw ArgumentError("That Ostrel Shop item is missing.");
  return found;
}

bool isPending(const std::vector<OstrelShopOperation>& pending, const std::string& mutationId) {
  return std::any_of(pending.begin(), pending.end(), [&](const OstrelShopOperation& operation) {
    return operation.mutationId() == mutationId;
  });
}

}  // namespace

// The ID is checked and the path worked out before ownerUid is moved from; the move has to stay
// last.
std::shared_ptr<DiroOstrelShopStore> DiroOstrelShopStore::onDevice(
    std::string ownerUid, DiroOstrelShopStoreDependencies dependencies) {
  validateOwnerUid(ownerUid);
  std::filesystem::path path = fileFor(ownerUid, dependencies);
  return std::make_shared<DiroOstrelShopStore>(Private(), std::move(ownerUid), std::move(path));
}

DiroOstrelShopStore::DiroOstrelShopStore(Private, std::string ownerUid, std::filesystem::path path)
    : ownerUid_(std::move(ownerUid)), path_(std::move(path)) {}

Task<DiroOstrelShopSnapshot> DiroOstrelShopStore::load() { co_return read(); }

// Applies the change to the stored plan and appends it to the queue in one write, so plan and
// queue cannot get out of step. Nothing suspends between the read and the write.
Task<DiroOstrelShopSnapshot> DiroOstrelShopStore::enqueue(OstrelShopOperation operation) {
  DiroOstrelShopSnapshot snapshot = read();
  if (isPending(snapshot.pendingOperations, operation.mutationId())) {
    throw ArgumentError("That Ostrel Shop mutation is already pending.");
  }
  // read() refuses a queue longer than kMaxPending, so a file written with one more entry could
  // not be opened again.
  if (snapshot.pendingOperations.size() >= kMaxPending) {
    throw StateError("Ostrel Shop has too many pending changes.");
  }
  // Comes before the push and the write: a change that does not fit the plan throws here and is
  // never queued.
  OstrelShopPlan plan = apply(snapshot.plan, operation);
  snapshot.pendingOperations.push_back(std::move(operation));
  write(plan, snapshot.pendingOperations);
  co_return DiroOstrelShopSnapshot{std::move(plan), std::move(snapshot.pendingOperations), {}};
}

// Takes the given plan as the new base and replays the remaining queue on it in order. With A, B
// and C queued and A acknowledged, the result is the given plan plus B plus C, with B and C still
// pending.
Task<DiroOstrelShopSnapshot> DiroOstrelShopStore::acknowledge(std::string appliedMutationId,
                                                              OstrelShopPlan plan) {
  DiroOstrelShopSnapshot snapshot = read();
  if (!isPending(snapshot.pendingOperations, appliedMutationId)) {
    throw ArgumentError("That Ostrel Shop mutation is not pending.");
  }
  // A later change that no longer applies to the cloud's plan (an update of an item removed
  // elsewhere) could never be acknowledged and would hold the queue for ever: drop it.
  DiroOstrelShopSnapshot result{std::move(plan), {}, {}};
  for (OstrelShopOperation& operation : snapshot.pendingOperations) {
    if (operation.mutationId() == appliedMutationId) continue;
    try {
      // apply() only reads the operation and returns a new plan, so when it throws, result.plan is
      // unchanged and the operation is still intact to be moved into the dropped list.
      result.plan = apply(result.plan, operation);
      result.pendingOperations.push_back(std::move(operation));
    } catch (const ArgumentError&) {
      result.droppedOperations.push_back(std::move(operation));
    } catch (const StateError&) {
      result.droppedOperations.push_back(std::move(operation));
    }
  }
  write(result.plan, result.pendingOperations);
  co_return result;
}

// Rebases the whole queue on the given plan. Unlike acknowledge(), it drops nothing: the first
// change that does not apply throws, and the file keeps its former plan and queue.
Task<void> DiroOstrelShopStore::replaceFromCloud(OstrelShopPlan plan) {
  DiroOstrelShopSnapshot snapshot = read();
  for (const OstrelShopOperation& operation : snapshot.pendingOperations) {
    plan = apply(plan, operation);
  }
  write(plan, snapshot.pendingOperations);
  co_return;
}

// Builds a new plan and leaves its input untouched, which lets callers retry or give up without
// undoing anything. The operation has to carry what its type calls for: an item for add and
// update, an item ID for remove and complete.
OstrelShopPlan DiroOstrelShopStore::apply(const OstrelShopPlan& plan,
                                          const OstrelShopOperation& operation) {
  std::vector<OstrelShopItem> items = plan.items();
  std::optional<std::string> budgetNote = plan.budgetNote();
  switch (operation.type()) {
    case OstrelShopOperationType::addItem: {
      const OstrelShopItem& item = *operation.item();
      const bool exists = std::any_of(items.begin(), items.end(), [&](const OstrelShopItem& i) {
        return i.id() == item.id();
      });
      if (exists) throw ArgumentError("That Ostrel Shop item already exists.");
      // A full plan raises StateError while a duplicate raises ArgumentError; acknowledge()
      // catches both and drops the change.
      if (items.size() >= OstrelShopPlan::kMaxItems) {
        throw StateError("A Ostrel Shop plan allows at most 100 items.");
      }
      items.push_back(item);
      break;
    }
    case OstrelShopOperationType::updateItem:
      *findItem(items, operation.item()->id()) = *operation.item();
      break;
    case OstrelShopOperationType::removeItem:
      items.erase(findItem(items, *operation.itemId()));
      break;
    case OstrelShopOperationType::setBudgetNote:
      // Assigned as it comes, so an operation without a note clears the present one.
      budgetNote = operation.budgetNote();
      break;
    case OstrelShopOperationType::markItemComplete: {
      auto found = findItem(items, *operation.itemId());
      *found = found->withComplete(true);
      break;
    }
  }
  // Worked out after the switch, since any change may alter it: adding an incomplete item to a
  // complete plan makes it ready again.
  const OstrelShopPlanState state = derivedState(items);
  return OstrelShopPlan({.version = 1,
                         .merchant = plan.merchant(),
                         .state = state,
                         .items = std::move(items),
                         .budgetNote = std::move(budgetNote)});
}

// Checks the shape, version and owner before it builds any plan or operation, and throws on the
// first mismatch instead of repairing the file. The queue is not applied to the plan here, because
// write() was given a plan that already includes it.
DiroOstrelShopSnapshot DiroOstrelShopStore::read() const {
  std::ifstream file(path_, std::ios::binary);
  if (!file) {
    std::error_code error;
    // Only a file known to be absent counts as an empty store. If it exists but cannot be opened,
    // or its existence cannot be determined, returning an empty snapshot would let the next write
    // replace real data.
    if (!std::filesystem::exists(path_, error) && !error) return {};
    throw FileSystemError("Ostrel Shop store could not be read.");
  }
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) throw FileSystemError("Ostrel Shop store could not be read.");
  const OrderedJson json = platform::parseOrderedJson(text, "The Ostrel Shop store");
  if (!json.is_object()) throw FormatError("Invalid Ostrel Shop store.");
  if (!detail::hasExactKeys(json, {"schemaVersion", "ownerUid", "plan", "pendingOperations"})) {
    throw FormatError("Invalid Ostrel Shop store fields.");
  }
  const OrderedJson& version = json.at("schemaVersion");
  if (!version.is_number_integer() || version.get<long long>() != kSchemaVersion ||
      !json.at("plan").is_object()) {
    throw FormatError("Unsupported Ostrel Shop store.");
  }
  const OrderedJson& owner = json.at("ownerUid");
  // The file name holds only a hash of the ID, so the ID inside the file is what ties the content
  // to this account.
  if (!owner.is_string() || owner.get_ref<const std::string&>() != ownerUid_) {
    throw StateError("Ostrel Shop store belongs to another account.");
  }
  const OrderedJson& pending = json.at("pendingOperations");
  if (!pending.is_array() || pending.size() > kMaxPending) {
    throw FormatError("Invalid Ostrel Shop pending operations.");
  }
  DiroOstrelShopSnapshot snapshot{OstrelShopPlan::fromJson(json.at("plan")), {}, {}};
  std::set<std::string> mutationIds;
  for (const OrderedJson& entry : pending) {
    if (!entry.is_object()) throw FormatError("Invalid Ostrel Shop operation.");
    OstrelShopOperation operation = OstrelShopOperation::fromJson(entry);
    // Mutation IDs have to be unique in the queue: acknowledge() skips every entry with the
    // acknowledged ID, so one receipt would remove two changes.
    if (!mutationIds.insert(operation.mutationId()).second) {
      throw FormatError("Duplicate Ostrel Shop mutation.");
    }
    snapshot.pendingOperations.push_back(std::move(operation));
  }
  return snapshot;
}

// Writes exactly the four fields that read() demands. A field added here has to be added to the
// key list there too, or the next read fails.
void DiroOstrelShopStore::write(const OstrelShopPlan& plan,
                                const std::vector<OstrelShopOperation>& pending) const {
  OrderedJson operations = OrderedJson::array();
  for (const OstrelShopOperation& operation : pending) operations.push_back(operation.toJson());
  OrderedJson json = OrderedJson::object();
  json["schemaVersion"] = kSchemaVersion;
  json["ownerUid"] = ownerUid_;
  json["plan"] = plan.toJson();
  json["pendingOperations"] = std::move(operations);
  detail::replaceOwnerOnlyFile(
      path_, detail::compact(json),
      {.notSecured = "Ostrel Shop store permissions could not be secured.",
       .notWritten = "Ostrel Shop store could not be written."});
}

}  // namespace diro::shopping
