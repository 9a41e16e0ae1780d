// The Shared Files screen's small actions on the four per-user records: saving groups and
// collection definitions, remembering a copy, and the collection menu's rename and unmerge.
// Each notes the binding when it starts and writes nothing once another binding (or the
// screen's end) replaced it.

#include <diro/cloud/pages/vesh_orbs_screen.h>

#include "shared_collection_prompt.h"

#include <diro/platform/errors.h>
#include <diro/platform/preferences.h>

#include <algorithm>

namespace diro::cloud::pages {

// Stores the folder trees first and the groups second, and starts the second write only if the
// first one succeeded. The library in memory changes after both writes, so a failed save leaves
// the screen showing the grouping it had. Without folders, the trees come from
// library_.folderTrees; either way they pass through diroVeshFolderTreesOf together with the new
// groups. A failure ends in a notice and does not reach the caller.
platform::Task<void> DiroVeshOrbsScreen::saveGroups(DiroVeshGroups groups, std::optional<platform::OrderedJson> folders) {
  const platform::LifetimeTicket ticket = bindings_.ticket();
  const std::optional<std::string> uid = accountId_;
  if (!stillBound(ticket, this) || !uid) co_return;
  try {
    platform::PreferenceStore& store = preferences();
    const platform::OrderedJson trees = diroVeshFolderTreesOf(folders ? *folders : library_.folderTrees, groups);
    platform::PreferenceWrite writingFolders = store.setString(diroVeshFoldersKey(*uid), trees.dump());
    const bool foldersWritten = co_await writingFolders;
    // The store may have gone with the screen: nothing more is written for a closed screen.
    if (!ticket.holds()) co_return;
    bool groupsWritten = false;
    if (foldersWritten) {
      platform::PreferenceWrite writingGroups = store.setString(diroVeshGroupsKey(*uid), encodeDiroVeshGroups(groups));
      groupsWritten = co_await writingGroups;
    }
    if (!foldersWritten || !groupsWritten) {
      // A refused write becomes an exception, so that it takes the same path to the notice as an
      // error thrown by the store.
      throw StateError("Grouping unavailable");
    }
    if (stillBound(ticket, this)) {
      // groups was encoded above and can be moved from now. The selection is cleared because it
      // was made against the old grouping.
      library_.groups = std::move(groups);
      library_.folderTrees = trees;
      selection_.clear();
      rebuildSoon_.ask();
    }
  } catch (const std::exception&) {
    if (stillBound(ticket, this)) notice("Copies are safe, but this grouping could not be remembered.");
  }
}

// Returns true once the definitions are stored, even if the binding was replaced during the write;
// in that case library_ stays as it is. False means no account, a binding already gone at the
// start, or a failed write, which also shows a notice while still bound.
platform::Task<bool> DiroVeshOrbsScreen::saveCollectionDefinitions(std::vector<DiroSharedCollectionDefinition> definitions) {
  const std::optional<std::string> uid = accountId_;
  if (!uid) co_return false;
  const platform::LifetimeTicket ticket = bindings_.ticket();
  if (!stillBound(ticket, this)) co_return false;
  try {
    platform::PreferenceWrite writing = preferences().setString(diroSharedCollectionsKey(*uid), encodeDiroSharedCollectionDefinitions(definitions));
    const bool written = co_await writing;
    if (!written) {
      throw StateError("Shared collection grouping unavailable");
    }
    if (stillBound(ticket, this)) {
      library_.definitions = std::move(definitions);
      rebuildSoon_.ask();
    }
    co_return true;
  } catch (const std::exception&) {
    if (stillBound(ticket, this)) notice("Files are safe, but this shared grouping was not saved.");
  }
  co_return false;
}

// Unlike the two saves above, this one lets a failed write or a failed destination check go to its
// caller, which decides what to tell the user. The record is built for the account noted at the
// start, before the first wait.
platform::Task<void> DiroVeshOrbsScreen::rememberCopy(DiroVeshShare share, std::optional<std::filesystem::path> local,
                                                      std::optional<DiroOrbFile> cloud, bool dirav,
                                                      files::DiroStorageCheck validateDestination) {
  const platform::LifetimeTicket ticket = bindings_.ticket();
  const std::optional<std::string> uid = accountId_;
  if (!uid) co_return;
  const platform::OrderedJson record = diroVeshRememberedCopyRecord(share, *uid, local, cloud, dirav);
  platform::PreferenceStore& store = preferences();
  // The check is optional: an empty function skips it. If it throws, nothing has been written yet.
  if (validateDestination) {
    platform::Task<void> validating = validateDestination();
    co_await std::move(validating);
  }
  if (!stillBound(ticket, this)) co_return;
  // Taken from library_ only after the check was awaited, so that records added during that wait
  // are included. Anything that is not a JSON object counts as having no records.
  platform::OrderedJson copies = library_.rememberedCopies.is_object() ? library_.rememberedCopies
                                                                       : platform::OrderedJson::object();
  // A second copy of the same share replaces its earlier record, since the share id is the key.
  copies[share.shareId] = record;
  platform::PreferenceWrite writing = store.setString(diroVeshOwnedKey(*uid), copies.dump());
  const bool written = co_await writing;
  if (!written) throw StateError("Could not remember saved copy");
  if (!stillBound(ticket, this)) co_return;
  library_.rememberedCopies = std::move(copies);
  rebuildSoon_.ask();
}

platform::Task<std::optional<std::string>> DiroVeshOrbsScreen::promptCollectionName(std::string initialName) {
  platform::Task<std::optional<std::string>> asking = askDiroSharedCollectionName(*this, std::move(initialName));
  std::optional<std::string> name = co_await std::move(asking);
  co_return name;
}

// Asks for a name and saves the changed definitions; an empty answer from the prompt changes
// nothing. The result of the save is dropped, because saveCollectionDefinitions shows its own
// notice on failure.
platform::Task<void> DiroVeshOrbsScreen::renameCollection(DiroSharedFileCollection collection) {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  platform::Task<std::optional<std::string>> asking = promptCollectionName(collection.name);
  const std::optional<std::string> name = co_await std::move(asking);
  // The prompt can stay open longer than the screen, so the ticket is checked before library_ is
  // read.
  ticket.check();
  if (!name) co_return;
  // Read after the prompt, so the rename applies to the definitions as they are now. The reference
  // is used up before the next wait, which may replace the vector.
  const std::vector<DiroSharedCollectionDefinition>& saved = library_.definitions;
  const bool defined = std::any_of(saved.begin(), saved.end(), [&](const DiroSharedCollectionDefinition& definition) {
    return definition.id == collection.id;
  });
  // A sender's own or a legacy collection becomes a saved definition under the same id.
  std::vector<DiroSharedCollectionDefinition> changed =
      defined ? renameDiroSharedCollectionDefinition(saved, collection.id, *name)
              : mergeDiroSharedCollectionDefinitions(collection.id, saved, *name, collection.senderUids);
  platform::Task<bool> saving = saveCollectionDefinitions(std::move(changed));
  co_await std::move(saving);
}

// Works on the current definitions without asking first. As with renaming, a failed save is
// reported by saveCollectionDefinitions.
platform::Task<void> DiroVeshOrbsScreen::unmergeCollection(DiroSharedFileCollection collection) {
  platform::Task<bool> saving =
      saveCollectionDefinitions(unmergeDiroSharedCollectionDefinition(library_.definitions, collection.id));
  co_await std::move(saving);
}

}  // namespace diro::cloud::pages
