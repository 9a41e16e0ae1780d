/*
 * Holds the decisions behind arranging received shares: how a size is worded, where a copy of a
 * share can come from, and how groups and their folder trees change when shares are moved. The
 * functions work on values passed in and return new ones, so saving the result is up to the
 * caller. Folder trees are JSON nodes with a name, a list of share ids and nested folders.
 */
#include <diro/cloud/orb_download.h>
#include <diro/cloud/vesh_arranging.h>

#include <algorithm>
#include <cstdio>
#include <set>

namespace diro::cloud {
namespace {

using platform::OrderedJson;

std::string oneDecimal(double value, const char* unit) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f %s", value, unit);
  return text;
}

bool contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

// Units step at 1024 and stop at MB: 1023 gives "1023 B", 1536 gives "1.5 KB" and 1048576 gives
// "1.0 MB".
std::string diroVeshSizeText(std::int64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  if (bytes < 1024 * 1024) return oneDecimal(static_cast<double>(bytes) / 1024.0, "KB");
  return oneDecimal(static_cast<double>(bytes) / (1024.0 * 1024.0), "MB");
}

// The order of the checks decides. Receiver protection wins over everything; sender protection
// applies only while no copy is remembered. Once a copy is remembered, the sender is no longer
// offered: an existing local file comes first, then a cloud file usable by this uid, and otherwise
// the copy counts as unavailable.
DiroVeshCopySource diroVeshCopySource(const DiroVeshShare& share, const OrderedJson& rememberedCopies,
                                      std::string_view uid,
                                      const std::function<bool(const std::filesystem::path&)>& fileExists) {
  const OrderedJson* remembered = nullptr;
  // An entry that is not an object is treated as if nothing were remembered.
  if (rememberedCopies.is_object() && rememberedCopies.contains(share.shareId) &&
      rememberedCopies[share.shareId].is_object()) {
    remembered = &rememberedCopies[share.shareId];
  }
  if (share.receiverDirav || (share.senderDirav && !remembered)) return DiroVeshCopySource::protectedShare;
  if (!remembered) return DiroVeshCopySource::sender;
  if (remembered->contains("path") && (*remembered)["path"].is_string() &&
      fileExists(std::filesystem::path((*remembered)["path"].get<std::string>()))) {
    return DiroVeshCopySource::localCopy;
  }
  if (diroRememberedVeshCloudFile(*remembered, uid)) return DiroVeshCopySource::cloudCopy;
  return DiroVeshCopySource::savedCopyUnavailable;
}

std::string diroVeshGroupId(std::chrono::microseconds sinceEpoch) {
  return "group_" + std::to_string(sinceEpoch.count());
}

// Keeps the first occurrence of each id, in the order of the shares.
std::vector<std::string> diroVeshShareIds(const std::vector<DiroVeshShare>& shares) {
  std::vector<std::string> ids;
  for (const DiroVeshShare& share : shares) {
    if (!contains(ids, share.shareId)) ids.push_back(share.shareId);
  }
  return ids;
}

std::vector<std::string> diroVeshSenderUids(const std::vector<DiroVeshShare>& shares) {
  std::vector<std::string> senders;
  for (const DiroVeshShare& share : shares) {
    if (!contains(senders, share.senderUid)) senders.push_back(share.senderUid);
  }
  return senders;
}

// Groups left without shares disappear, so removing s1 and s2 from [s1, s2] and [s2, s3] leaves
// only [s3].
DiroVeshGroups diroVeshGroupsWithout(const DiroVeshGroups& groups, const std::vector<std::string>& ids) {
  DiroVeshGroups kept;
  for (const DiroVeshGroup& group : groups) {
    DiroVeshGroup rest{group.id, {}};
    for (const std::string& id : group.shareIds) {
      if (!contains(ids, id)) rest.shareIds.push_back(id);
    }
    if (!rest.shareIds.empty()) kept.push_back(std::move(rest));
  }
  return kept;
}

// Removes the ids from their old groups before adding the new one, so a share is not listed both
// in an old group and in the new one. The tree is stored under the same groupId that names the new
// group.
DiroVeshRegrouping diroVeshRegroup(const DiroVeshLibrary& library, const std::vector<std::string>& ids,
                                   const std::vector<OrderedJson>& tree, const std::string& groupId) {
  DiroVeshRegrouping result;
  result.groups = diroVeshGroupsWithout(library.groups, ids);
  result.groups.push_back({groupId, ids});
  // Anything but an object is replaced by an empty one, so the assignment by groupId below has an
  // object to write into.
  result.folderTrees = library.folderTrees.is_object() ? library.folderTrees : OrderedJson::object();
  OrderedJson nodes = OrderedJson::array();
  for (const OrderedJson& node : tree) nodes.push_back(node);
  result.folderTrees[groupId] = std::move(nodes);
  return result;
}

// Adds the dragged orb to the target's tree as one folder, with its own tree nested inside.
std::vector<OrderedJson> diroVeshInitiatedTree(const DiroVeshOrb& dragged, const std::vector<OrderedJson>& draggedTree,
                                               const DiroVeshOrb& target, const std::vector<OrderedJson>& targetTree) {
  std::set<std::string> taken;
  for (const OrderedJson& node : targetTree) {
    if (node.is_object() && node.contains("name") && node["name"].is_string()) {
      taken.insert(node["name"].get<std::string>());
    }
  }
  for (const DiroVeshShare& share : target) taken.insert(share.fileName);
  const std::string base =
      diroSafeDownloadName(dragged.size() == 1 ? "Orb " + dragged.front().fileName : std::string("Shared orb"));
  std::string name = base;
  // Folder names must differ from the target's top-level folders and its file names. If "Shared
  // orb" and "Shared orb (2)" are taken, the loop settles on "Shared orb (3)".
  for (int number = 2; taken.count(name) != 0; ++number) name = base + " (" + std::to_string(number) + ")";

  OrderedJson ids = OrderedJson::array();
  for (const DiroVeshShare& share : dragged) ids.push_back(share.shareId);
  OrderedJson folders = OrderedJson::array();
  for (const OrderedJson& node : draggedTree) folders.push_back(node);
  std::vector<OrderedJson> tree = targetTree;
  OrderedJson node = OrderedJson::object();
  node["name"] = name;
  node["ids"] = std::move(ids);
  node["folders"] = std::move(folders);
  tree.push_back(std::move(node));
  return tree;
}

}  // namespace diro::cloud
