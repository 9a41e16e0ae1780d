/*
 * Decodes and encodes an account's stored groups, folder trees and remembered copies, and joins
 * them with the listed shares into orbs and collections. Text that does not have the expected
 * shape decodes to an empty value, so a damaged record costs the grouping or the copies but does
 * not stop the listing. The decoded parts travel together in a DiroVeshLibrary:
 * diroReceivedVeshOrbs merges them with the listed shares, and the orbs it returns are what
 * diroReceivedVeshCollections and diroVeshFoldersFor take. The functions share no state, and the
 * uid is passed in wherever a record has to belong to one account.
 */
#include <diro/cloud/vesh_library.h>

#include <diro/cloud/orb_download.h>
#include <diro/platform/text_helpers.h>

#include <algorithm>
#include <map>
#include <set>

namespace diro::cloud {
namespace {

using platform::OrderedJson;

// Malformed text and well-formed JSON of another kind both become an empty object, so the decoders
// can iterate over the result without testing it first.
OrderedJson parsedObject(std::string_view text) {
  OrderedJson value = platform::parseOrderedJsonOrDiscarded(text);
  return value.is_object() ? value : OrderedJson::object();
}

// The pointer leads into `object`, so it holds only while that object lives unchanged. A missing
// key and a value of another kind both give null, while an empty string gives a pointer to it.
const std::string* textMember(const OrderedJson& object, const char* key) {
  auto found = object.find(key);
  return found != object.end() && found->is_string() ? &found->get_ref<const std::string&>() : nullptr;
}

// The number is copied into the caller's `holder` and the result points there, so null can mean
// "absent or not an integer" while 0 stays a valid value. A fraction such as 1.5 is refused too.
const std::int64_t* integerMember(const OrderedJson& object, const char* key, std::int64_t& holder) {
  auto found = object.find(key);
  if (found == object.end() || !found->is_number_integer()) return nullptr;
  // The parser keeps non-negative integers as unsigned, so 9223372036854775808 would turn negative
  // when read as a signed 64-bit value. Such a number is refused instead.
  if (found->is_number_unsigned() && found->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) return nullptr;
  holder = found->get<std::int64_t>();
  return &holder;
}

// Only a JSON true counts: the text "true", the number 1 and a missing key are all false.
bool isTrue(const OrderedJson& object, const char* key) {
  auto found = object.find(key);
  return found != object.end() && found->is_boolean() && found->get<bool>();
}

std::string joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) {
    if (!text.empty()) text += "_";
    text += part;
  }
  return text;
}

// "Docs", "Docs (2)", "Docs (3)"... the first that is not in `taken`, which then holds it.
std::string untakenName(const std::string& base, std::set<std::string>& taken) {
  std::string name = base;
  // The suffix goes on `base`, not on the last try, so a third "Docs" becomes "Docs (3)" and not
  // "Docs (2) (3)". The loop ends because `taken` is finite.
  for (int n = 2; taken.contains(name); ++n) name = base + " (" + std::to_string(n) + ")";
  taken.insert(name);
  return name;
}

// The object `part` of a remembered copy when `owner` in it names `uid`, else null: a copy kept
// for another account is not this one's.
const OrderedJson* ownedPart(const OrderedJson& record, const char* part, const char* owner, std::string_view uid) {
  if (!record.is_object()) return nullptr;
  auto found = record.find(part);
  if (found == record.end() || !found->is_object()) return nullptr;
  const std::string* named = textMember(*found, owner);
  // The pointer leads into `record`, which the caller has to keep alive while reading the part.
  return named && *named == uid ? &*found : nullptr;
}

}  // namespace

std::string diroSharedCollectionsKey(std::string_view uid) { return "diro_shared_collections_" + std::string(uid); }
std::string diroVeshGroupsKey(std::string_view uid) { return "diro_vesh_groups_" + std::string(uid); }
std::string diroVeshFoldersKey(std::string_view uid) { return "diro_vesh_folders_" + std::string(uid); }
std::string diroVeshOwnedKey(std::string_view uid) { return "diro_vesh_owned_" + std::string(uid); }

// A value that is not an array empties the whole result, while a member that is not a string is
// only skipped. Groups keep the order of the text, and that order matters: diroReceivedVeshOrbs
// gives a share to the first group naming it.
DiroVeshGroups decodeDiroVeshGroups(std::string_view text) {
  // Held in a local because items() only refers to the object; iterating over a temporary would
  // leave the loop with a dangling reference.
  const OrderedJson record = parsedObject(text);
  DiroVeshGroups groups;
  for (const auto& [id, members] : record.items()) {
    if (!members.is_array()) return {};
    DiroVeshGroup group{id, {}};
    for (const OrderedJson& member : members) {
      if (member.is_string()) group.shareIds.push_back(member.get<std::string>());
    }
    groups.push_back(std::move(group));
  }
  return groups;
}

std::string encodeDiroVeshGroups(const DiroVeshGroups& groups) {
  OrderedJson record = OrderedJson::object();
  // Two groups with the same id end as one entry, at the place of the first and with the share ids
  // of the last.
  for (const DiroVeshGroup& group : groups) record[group.id] = group.shareIds;
  return record.dump();
}

// One tree that is not an array, or one top-level node that is not an object, discards all the
// trees. Deeper nodes are not looked at here.
OrderedJson decodeDiroVeshFolderTrees(std::string_view text) {
  OrderedJson record = parsedObject(text);
  for (const auto& [id, tree] : record.items()) {
    if (!tree.is_array()) return OrderedJson::object();
    for (const OrderedJson& node : tree) {
      if (!node.is_object()) return OrderedJson::object();
    }
  }
  return record;
}

// Drops the trees whose group is gone, so that the stored trees do not outlive their groups. The
// result keeps the order of `trees`, not that of `groups`.
OrderedJson diroVeshFolderTreesOf(const OrderedJson& trees, const DiroVeshGroups& groups) {
  OrderedJson kept = OrderedJson::object();
  if (!trees.is_object()) return kept;
  for (const auto& item : trees.items()) {
    // A name of its own, not a structured binding: clang 14 cannot capture one in the lambda.
    const std::string& id = item.key();
    const bool grouped = std::any_of(groups.begin(), groups.end(), [&](const DiroVeshGroup& g) { return g.id == id; });
    if (grouped) kept[id] = item.value();
  }
  return kept;
}

// Checks just that each copy is an object. Its fields and its owner are tested when
// diroRememberedVeshShare or diroRememberedVeshCloudFile reads it.
OrderedJson decodeDiroVeshRememberedCopies(std::string_view text) {
  OrderedJson record = parsedObject(text);
  for (const auto& [id, copy] : record.items()) {
    if (!copy.is_object()) return OrderedJson::object();
  }
  return record;
}

// Reads back what diroVeshRememberedCopyRecord wrote. The share id is not inside the record, so it
// has to come from the key the record is kept under, and it is validated here for that reason.
std::optional<DiroVeshShare> diroRememberedVeshShare(std::string_view shareId, const OrderedJson& record,
                                                     std::string_view uid) {
  if (!diroVeshValidId(shareId)) return std::nullopt;
  const OrderedJson* owned = ownedPart(record, "share", "receiverUid", uid);
  if (!owned) return std::nullopt;
  const OrderedJson& share = *owned;
  const std::string* sender = textMember(share, "senderUid");
  const std::string* senderName = textMember(share, "senderName");
  const std::string* fileId = textMember(share, "fileId");
  const std::string* fileName = textMember(share, "fileName");
  const std::string* message = textMember(share, "message");
  const std::string* createdAt = textMember(share, "createdAt");
  std::int64_t size = 0;
  // One missing or mistyped field rejects the copy as a whole. An empty text passes, since a share
  // may have no message or sender name.
  if (!sender || !senderName || !fileId || !fileName || !message || !createdAt ||
      !integerMember(share, "sizeBytes", size)) {
    return std::nullopt;
  }
  DiroVeshShare made;
  made.shareId = std::string(shareId);
  made.senderUid = *sender;
  made.receiverUid = std::string(uid);
  made.senderName = *senderName;
  made.fileId = *fileId;
  made.fileName = *fileName;
  made.sizeBytes = size;
  made.message = *message;
  made.createdAt = *createdAt;
  // The record holds neither of the next two flags, so they get fixed values. The download URL is
  // not recorded either and stays at its default, so a share made here cannot be downloaded again
  // through that URL.
  made.opened = true;
  made.senderDirav = false;
  made.receiverDirav = isTrue(share, "receiverDirav");
  return made;
}

// The owner stands under "uid" in this part, not under "receiverUid" as in "share", so the two
// parts of one record are tested separately. A record without a "cloud" part gives null.
std::optional<DiroOrbFile> diroRememberedVeshCloudFile(const OrderedJson& record, std::string_view uid) {
  const OrderedJson* owned = ownedPart(record, "cloud", "uid", uid);
  if (!owned) return std::nullopt;
  const OrderedJson& cloud = *owned;
  const std::string* id = textMember(cloud, "id");
  const std::string* sphere = textMember(cloud, "sphereId");
  const std::string* name = textMember(cloud, "name");
  const std::string* storagePath = textMember(cloud, "storagePath");
  std::int64_t size = 0;
  if (!id || !sphere || !name || !storagePath || !integerMember(cloud, "sizeBytes", size)) return std::nullopt;
  DiroOrbFile file;
  file.dirav = isTrue(cloud, "dirav");
  file.id = *id;
  file.uid = std::string(uid);
  file.sphereId = *sphere;
  file.name = *name;
  file.sizeBytes = size;
  file.storagePath = *storagePath;
  return file;
}

OrderedJson diroVeshRememberedCopyRecord(const DiroVeshShare& share, std::string_view uid,
                                         const std::optional<std::filesystem::path>& local,
                                         const std::optional<DiroOrbFile>& cloud, bool dirav) {
  OrderedJson copy = OrderedJson::object();
  copy["senderUid"] = share.senderUid;
  // Takes the `uid` argument rather than share.receiverUid, because this is the value that
  // ownedPart compares when the record is read for that account.
  copy["receiverUid"] = std::string(uid);
  copy["senderName"] = share.senderName;
  copy["fileId"] = share.fileId;
  copy["fileName"] = share.fileName;
  copy["sizeBytes"] = share.sizeBytes;
  copy["message"] = share.message;
  copy["createdAt"] = share.createdAt;
  copy["receiverDirav"] = dirav;
  OrderedJson record = OrderedJson::object();
  record["share"] = std::move(copy);
  // "path" and "cloud" are left out when there is nothing to store, not written as null; readers
  // tell by the missing key.
  if (local) record["path"] = local->string();
  if (cloud) {
    OrderedJson file = OrderedJson::object();
    file["id"] = cloud->id;
    file["uid"] = cloud->uid;
    file["sphereId"] = cloud->sphereId;
    file["name"] = cloud->name;
    file["sizeBytes"] = cloud->sizeBytes;
    file["storagePath"] = cloud->storagePath;
    file["dirav"] = cloud->dirav;
    record["cloud"] = std::move(file);
  }
  return record;
}

std::vector<OrderedJson> mergeDiroVeshFolderTrees(const std::vector<std::vector<OrderedJson>>& trees,
                                                  const std::vector<std::string>& fileNames) {
  std::set<std::string> taken;
  // File names are claimed before any folder, so in a clash the folder is renamed and the file
  // keeps its name. With a file "Docs" and two trees that each hold a folder "Docs", the folders
  // become "Docs (2)" and "Docs (3)".
  for (const std::string& name : fileNames) taken.insert(diroSafeDownloadName(name));
  std::vector<OrderedJson> merged;
  for (const std::vector<OrderedJson>& tree : trees) {
    for (const OrderedJson& node : tree) {
      const std::string* name = node.is_object() ? textMember(node, "name") : nullptr;
      // Only the name of a top-level node changes; its other members are copied as they are. A
      // node that is not an object is replaced by an empty one that has just a name.
      OrderedJson copy = node.is_object() ? node : OrderedJson::object();
      copy["name"] = untakenName(diroSafeDownloadName(name ? *name : std::string()), taken);
      merged.push_back(std::move(copy));
    }
  }
  return merged;
}

std::vector<DiroVeshOrb> diroReceivedVeshOrbs(const std::vector<DiroVeshShare>& listed, const DiroVeshLibrary& library,
                                              std::string_view uid) {
  std::map<std::string, DiroVeshShare> known;
  // When an id is listed twice, emplace keeps the first share.
  for (const DiroVeshShare& share : listed) known.emplace(share.shareId, share);
  std::vector<DiroVeshShare> remembered;
  if (library.rememberedCopies.is_object()) {
    for (const auto& [id, record] : library.rememberedCopies.items()) {
      std::optional<DiroVeshShare> share = diroRememberedVeshShare(id, record, uid);
      if (!share) continue;
      // A listed share wins over its copy.
      if (known.emplace(share->shareId, *share).second) remembered.push_back(std::move(*share));
    }
  }

  // Each stored group puts its senders together; a share belongs to the first group naming it.
  std::vector<DiroSharedCollectionDefinition> definitions = library.definitions;
  // The library's own definitions come first in the list, and those made from groups follow in
  // group order.
  for (const DiroVeshGroup& group : library.groups) {
    std::vector<DiroVeshShare> members;
    for (const std::string& id : group.shareIds) {
      auto found = known.find(id);
      if (found == known.end()) continue;
      // Taking the share out of `known` is what stops a later group from claiming it. An id that
      // is not known is passed over, and a group left without members makes no definition.
      members.push_back(std::move(found->second));
      known.erase(found);
    }
    if (members.empty()) continue;
    std::vector<std::string> senders;
    for (const DiroVeshShare& member : members) {
      if (std::find(senders.begin(), senders.end(), member.senderUid) == senders.end()) senders.push_back(member.senderUid);
    }
    // A group of one sender bears that sender's name, or the uid when the name is blank. With
    // several senders no single name fits, so the general one stays.
    std::string name = "Shared collection";
    if (senders.size() == 1) {
      const std::string trimmed(platform::diroTrimSpaceAndMark(members.front().senderName));
      name = trimmed.empty() ? members.front().senderUid : trimmed;
    }
    // The id is built from all the share ids of the group, known or not, so it stays the same when
    // a share disappears: a group of "a" and "b" with only "b" left is still "legacy_a_b".
    definitions.push_back({"legacy_" + joined(group.shareIds), std::move(name), std::move(senders)});
  }

  // The loop above emptied parts of `known`, so the full set is put together again: listed shares
  // first, then the remembered ones that were not listed.
  std::vector<DiroVeshShare> shares = listed;
  shares.insert(shares.end(), remembered.begin(), remembered.end());
  std::vector<DiroVeshOrb> orbs;
  for (DiroSharedFileCollection& collection : deriveDiroSharedFileCollections(definitions, shares)) {
    orbs.push_back(std::move(collection.shares));
  }
  return orbs;
}

// Sent shares are not grouped: each one becomes an orb of its own, in the listed order.
std::vector<DiroVeshOrb> diroSentVeshOrbs(const std::vector<DiroVeshShare>& listed) {
  std::vector<DiroVeshOrb> orbs;
  for (const DiroVeshShare& share : listed) orbs.push_back({share});
  return orbs;
}

// Flattens the orbs in their order and groups the shares again by the library's definitions alone.
// The definitions that diroReceivedVeshOrbs derives from stored groups take no part here.
std::vector<DiroSharedFileCollection> diroReceivedVeshCollections(const std::vector<DiroVeshOrb>& orbs,
                                                                  const DiroVeshLibrary& library) {
  std::vector<DiroVeshShare> shares;
  for (const DiroVeshOrb& orb : orbs) shares.insert(shares.end(), orb.begin(), orb.end());
  return deriveDiroSharedFileCollections(library.definitions, shares);
}

std::vector<DiroSharedFileCollection> diroSentVeshCollections(const std::vector<DiroVeshShare>& listed) {
  std::vector<DiroSharedFileCollection> collections;
  for (const DiroVeshShare& share : listed) {
    // The share id serves as the collection id, the file name as its title and the receiver as its
    // only person.
    collections.push_back({share.shareId, share.fileName, {share.receiverUid}, {share}});
  }
  return collections;
}

// The first group lying wholly inside the orb decides. For an orb of shares a, b and c, a group of
// a and b matches, while a group of a and d does not.
std::vector<OrderedJson> diroVeshFoldersFor(const DiroVeshOrb& orb, const DiroVeshLibrary& library) {
  std::set<std::string> ids;
  for (const DiroVeshShare& share : orb) ids.insert(share.shareId);
  for (const DiroVeshGroup& group : library.groups) {
    // A group that names no share holds nothing of any orb.
    if (group.shareIds.empty()) continue;
    const bool inside = std::all_of(group.shareIds.begin(), group.shareIds.end(),
                                    [&](const std::string& id) { return ids.contains(id); });
    if (!inside) continue;
    auto tree = library.folderTrees.is_object() ? library.folderTrees.find(group.id) : library.folderTrees.end();
    // A matching group without a usable tree ends the search with no folders; later groups are not
    // tried.
    if (tree == library.folderTrees.end() || !tree->is_array()) return {};
    return std::vector<OrderedJson>(tree->begin(), tree->end());
  }
  return {};
}

}  // namespace diro::cloud
