/*
 * Builds valid items, operations and plans from a few arguments and reads results back in a form
 * that is easy to compare. The operation helpers build their item through item(), so equal ids,
 * quantities and flags give equal records, and a test can compare a store's result with a freshly
 * built item.
 */
#pragma once

// Records the shop tests build again and again.

#include <diro/shopping/shop_records.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace diro::shopping::testing {

// The description follows from the id, so "milk" becomes "Item milk"; stored text can be predicted
// from the id alone.
inline OstrelShopItem item(const std::string& id, int quantity = 1, bool complete = false) {
  return OstrelShopItem({.id = id, .description = "Item " + id, .quantity = quantity,
                         .complete = complete});
}

inline OstrelShopOperation addItem(const std::string& mutationId, const std::string& itemId) {
  return OstrelShopOperation(
      {.mutationId = mutationId, .type = OstrelShopOperationType::addItem, .item = item(itemId)});
}

// The new item has complete set to false, so updating a completed item also reopens it.
inline OstrelShopOperation updateItem(const std::string& mutationId, const std::string& itemId,
                                      int quantity) {
  return OstrelShopOperation({.mutationId = mutationId,
                              .type = OstrelShopOperationType::updateItem,
                              .item = item(itemId, quantity)});
}

// Suits only removeItem and markItemComplete, the types that accept an item id alone.
inline OstrelShopOperation byItemId(OstrelShopOperationType type, const std::string& mutationId,
                                    const std::string& itemId) {
  return OstrelShopOperation({.mutationId = mutationId, .type = type, .itemId = itemId});
}

// The state is taken as given, not derived from the items.
inline OstrelShopPlan planOf(std::vector<OstrelShopItem> items,
                             OstrelShopPlanState state = OstrelShopPlanState::ready) {
  return OstrelShopPlan({.state = state, .items = std::move(items)});
}

inline std::vector<std::string> idsOf(const std::vector<OstrelShopOperation>& operations) {
  std::vector<std::string> ids;
  for (const OstrelShopOperation& operation : operations) ids.push_back(operation.mutationId());
  return ids;
}

// Binary mode keeps the bytes exact; a file that cannot be opened reads as "".
inline std::string contentOf(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

}  // namespace diro::shopping::testing
