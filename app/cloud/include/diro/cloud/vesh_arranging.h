#pragma once

// The pure rules behind the Shared Files screen's file cards, its copy step and its regrouping
// actions: the size text of a card, where a received file's bytes come from, the groups and
// folder trees after shares moved into a new group, and where an initiated orb goes inside its
// target's tree.

#include <diro/cloud/vesh_library.h>
#include <diro/platform/json.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>
#include <string>
#include <vector>

namespace diro::cloud {

// "1023 B", "1.0 KB" ... "1024.0 KB", "1.0 MB" (one decimal, binary units).
std::string diroVeshSizeText(std::int64_t bytes);

// Where the bytes of a received share are read from, first match wins: the Dirav service for a
// share the receiver protected (or the sender protected, unless the user kept a copy of it);
// the kept copy on this device while its file exists; the kept copy in the user's own Cloud
// Dara; none at all for a kept copy that is gone (the sender's copy never stands in for it);
// else the sender's copy.
enum class DiroVeshCopySource { protectedShare, localCopy, cloudCopy, savedCopyUnavailable, sender };
DiroVeshCopySource diroVeshCopySource(const DiroVeshShare& share, const platform::OrderedJson& rememberedCopies,
                                      std::string_view uid,
                                      const std::function<bool(const std::filesystem::path&)>& fileExists);

// "group_" + microseconds since the epoch.
std::string diroVeshGroupId(std::chrono::microseconds sinceEpoch);

// The share ids in order, without repeats.
std::vector<std::string> diroVeshShareIds(const std::vector<DiroVeshShare>& shares);
// The senders of the shares in order, without repeats.
std::vector<std::string> diroVeshSenderUids(const std::vector<DiroVeshShare>& shares);

// Every group without `ids`, empty groups removed.
DiroVeshGroups diroVeshGroupsWithout(const DiroVeshGroups& groups, const std::vector<std::string>& ids);

struct DiroVeshRegrouping {
  DiroVeshGroups groups;
  platform::OrderedJson folderTrees;
};
// The records after `ids` moved out of their groups into the new group `groupId` with `tree`.
DiroVeshRegrouping diroVeshRegroup(const DiroVeshLibrary& library, const std::vector<std::string>& ids,
                                   const std::vector<platform::OrderedJson>& tree, const std::string& groupId);

// The target's tree with one node more holding the dragged orb: named "Orb <its file>" for a
// single share, else "Shared orb" (made safe), numbered " (2)", " (3)"... while the name is a
// top-level node of the target's tree or one of the target's file names.
std::vector<platform::OrderedJson> diroVeshInitiatedTree(const DiroVeshOrb& dragged,
                                                         const std::vector<platform::OrderedJson>& draggedTree,
                                                         const DiroVeshOrb& target,
                                                         const std::vector<platform::OrderedJson>& targetTree);

}  // namespace diro::cloud
