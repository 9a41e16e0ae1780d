#pragma once

// What the Shared Files screen keeps per signed-in user beside the shares themselves, in four
// preference records whose keys end in the user id:
//   "diro_shared_collections_": the collection definitions (shared_file_collections.h);
//   "diro_vesh_groups_": group id -> the share ids saved together;
//   "diro_vesh_folders_": group id -> its folder tree, an array of nodes {"name", "ids",
//     "folders"} (other members of a node are carried along);
//   "diro_vesh_owned_": share id -> the permanent copy the user kept, {"share", "path" or
//     "cloud"}.
// The readers forgive: a record that does not read as a whole is empty, a remembered copy that
// does not read back is left out alone. And how the screen turns shares and records into orbs
// (the lists of shares it shows as one) and into the collections of its Files view.

#include <diro/cloud/orb_records.h>
#include <diro/cloud/shared_file_collections.h>
#include <diro/cloud/vesh_records.h>
#include <diro/platform/json.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diro::cloud {

std::string diroSharedCollectionsKey(std::string_view uid);
std::string diroVeshGroupsKey(std::string_view uid);
std::string diroVeshFoldersKey(std::string_view uid);
std::string diroVeshOwnedKey(std::string_view uid);

struct DiroVeshGroup {
  std::string id;
  std::vector<std::string> shareIds;
  bool operator==(const DiroVeshGroup&) const = default;
};
// In stored order; ids are unique.
using DiroVeshGroups = std::vector<DiroVeshGroup>;

// The four records of one user as the screen holds them.
struct DiroVeshLibrary {
  DiroVeshGroups groups;
  // An object: share id -> remembered-copy record.
  platform::OrderedJson rememberedCopies = platform::OrderedJson::object();
  // An object: group id -> array of folder nodes.
  platform::OrderedJson folderTrees = platform::OrderedJson::object();
  std::vector<DiroSharedCollectionDefinition> definitions;
};

// Groups: a JSON object whose every member is an array (its non-text items dropped); anything
// else is no groups at all.
DiroVeshGroups decodeDiroVeshGroups(std::string_view text);
std::string encodeDiroVeshGroups(const DiroVeshGroups& groups);
// Folder trees: a JSON object whose every member is an array of objects, else empty.
platform::OrderedJson decodeDiroVeshFolderTrees(std::string_view text);
// Only the trees of `groups`, in stored order.
platform::OrderedJson diroVeshFolderTreesOf(const platform::OrderedJson& trees, const DiroVeshGroups& groups);
// Remembered copies: a JSON object whose every member is an object, else empty.
platform::OrderedJson decodeDiroVeshRememberedCopies(std::string_view text);

// The share a remembered copy of `uid` stands for: opened, without a download address, never
// protected by its sender. None when the id is not a valid share id, the copy was kept by
// another user or a member has the wrong type.
std::optional<DiroVeshShare> diroRememberedVeshShare(std::string_view shareId, const platform::OrderedJson& record,
                                                     std::string_view uid);
// The copy in the user's own Cloud Dara, when the record has one of `uid`.
std::optional<DiroOrbFile> diroRememberedVeshCloudFile(const platform::OrderedJson& record, std::string_view uid);
// The record of a copy `uid` kept of `share`: on this device or a card (`local`), in the own
// Cloud Dara (`cloud`), or protected with Dirav (neither).
platform::OrderedJson diroVeshRememberedCopyRecord(const DiroVeshShare& share, std::string_view uid,
                                                   const std::optional<std::filesystem::path>& local,
                                                   const std::optional<DiroOrbFile>& cloud, bool dirav);

// The top-level nodes of `trees` as one tree, renamed where needed so that no two of them, and
// none of them and `fileNames`, share a safe name: "Docs", "Docs (2)", "Docs (3)"... Nested
// nodes are copied unchanged. A node whose name is not a text counts as unnamed.
std::vector<platform::OrderedJson> mergeDiroVeshFolderTrees(const std::vector<std::vector<platform::OrderedJson>>& trees,
                                                            const std::vector<std::string>& fileNames);

// One orb: the shares the screen shows as one, never empty.
using DiroVeshOrb = std::vector<DiroVeshShare>;

// The received orbs: the listed shares, then the remembered copies whose share is no longer
// listed, grouped by sender, with the saved definitions and one definition made from each
// stored group ("legacy_" + its share ids) putting senders together.
std::vector<DiroVeshOrb> diroReceivedVeshOrbs(const std::vector<DiroVeshShare>& listed, const DiroVeshLibrary& library,
                                              std::string_view uid);
// The sent orbs: every share alone, in listing order.
std::vector<DiroVeshOrb> diroSentVeshOrbs(const std::vector<DiroVeshShare>& listed);
// The collections of the Files view: on the Received tab the saved definitions over the shares
// of the orbs; on the Sent tab one per share (named by its file, its receiver as sender).
std::vector<DiroSharedFileCollection> diroReceivedVeshCollections(const std::vector<DiroVeshOrb>& orbs,
                                                                  const DiroVeshLibrary& library);
std::vector<DiroSharedFileCollection> diroSentVeshCollections(const std::vector<DiroVeshShare>& listed);
// The folder tree of the first stored group whose shares all lie in `orb`; empty for none.
std::vector<platform::OrderedJson> diroVeshFoldersFor(const DiroVeshOrb& orb, const DiroVeshLibrary& library);

}  // namespace diro::cloud
