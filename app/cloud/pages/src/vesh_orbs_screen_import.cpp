// The Shared Files screen's saving of the user's own copies: the save dialog and the import
// behind "Save copy", and combining and initiating orbs, which save the copies of every file
// involved first and change the groups, folder trees and collections only once all of them
// were saved and remembered.

#include <diro/cloud/pages/vesh_orbs_screen.h>

#include "vesh_save_dialog.h"

#include <diro/accounts/diro_auth_controller.h>
#include <diro/cloud/vesh_arranging.h>
#include <diro/cloud/vesh_import.h>

#include <algorithm>
#include <chrono>

namespace diro::cloud::pages {
namespace {

using platform::OrderedJson;

// Takes the system clock in microseconds and passes it to diroVeshGroupId. Both callers ask for an
// id only after the copies are saved, so the time in it is that of the regrouping and not of the
// user's click.
std::string newGroupId() {
  return diroVeshGroupId(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()));
}

bool contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

// Saves the user's own copies of the shares and answers true only when the import reports them
// saved. Combine and initiate take false as the order to leave groups, trees and definitions
// untouched, whether the cause was a busy screen, an unread destination, a dismissed dialog or a
// failed import.
platform::Task<bool> DiroVeshOrbsScreen::importShares(std::vector<DiroVeshShare> shares, bool combine, bool initiate,
                                                      std::vector<platform::OrderedJson> folderTree) {
  if (busy_ || !service_ || !accountId_ || shares.empty()) co_return false;
  // The ticket and generation are taken before the first co_await, so that every later check
  // compares against the state in which the saving began.
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  const std::uint64_t generation = generation_;
  const std::string uid = *accountId_;
  std::weak_ptr<accounts::DiroAuthController> weakAuth = auth_;
  // The ticket is asked first: once it no longer holds, the short circuit keeps shown() and
  // generation_ from being read through a screen that may be gone.
  std::function<bool()> current = [this, ticket, generation] {
    return ticket.holds() && shown() && generation_ == generation;
  };
  // Captures no screen, only a weak pointer and a copy of the uid, so it can be asked without the
  // screen and does not keep the controller alive. A controller that is gone, signed out or on
  // another uid counts as a different account.
  std::function<bool()> sameAccount = [weakAuth, uid] {
    std::shared_ptr<accounts::DiroAuthController> auth = weakAuth.lock();
    return auth && auth->status() == accounts::DiroAuthStatus::signedIn && auth->uid() == uid;
  };
  std::shared_ptr<DiroOrbCloud> cloud = ownCloud([current, sameAccount] { return current() && sameAccount(); });
  // Set before the first suspension, so that a second call made meanwhile is refused by the busy_
  // test at the top. Each return below that still finds the screen current clears it again; those
  // that do not leave the members alone.
  setBusy(true);

  std::string downloads;
  std::vector<std::string> mounts;
  bool read = false;
  try {
    platform::Task<std::string> finding = parameters_.findDownloads(home_);
    downloads = co_await std::move(finding);
    if (!current()) co_return false;  // before the screen's parameters: it may have closed meanwhile
    platform::Task<std::vector<std::string>> mounting = parameters_.findMounts();
    mounts = co_await std::move(mounting);
    // Reached only when both lookups succeeded. An ordinary exception from either leaves it false
    // and leads to the notice below, after the screen has been checked again.
    read = true;
  } catch (const platform::GuardLost&) {
    // A lost guard passes on to the caller instead of being turned into the "could not read"
    // notice.
    throw;
  } catch (const std::exception&) {
  }
  if (!current()) co_return false;
  if (!read) {
    setBusy(false);
    notice("Could not read available save destinations.");
    co_return false;
  }

  DiroVeshSaveDialogInputs inputs;
  inputs.count = shares.size();
  // The count and total are taken while the vector is still whole; it is moved into the request
  // only after the dialog has been answered.
  for (const DiroVeshShare& share : shares) inputs.totalBytes += share.sizeBytes;
  inputs.combine = combine;
  inputs.initiate = initiate;
  inputs.downloads = downloads;
  inputs.mounts = mounts;
  inputs.cloud = cloud;
  inputs.sd = options_.sd;
  // A mount finder set in the screen's options wins; the one from the parameters only fills an
  // empty place.
  if (!inputs.sd.findMounts) inputs.sd.findMounts = parameters_.findMounts;
  inputs.current = current;
  auto asking = askDiroVeshSaveDestination(*this, std::move(inputs));
  const std::optional<DiroVeshSaveChoice> choice = co_await std::move(asking);
  if (!choice || !current()) {
    if (current()) setBusy(false);
    co_return false;
  }

  DiroVeshImportRequest request;
  request.shares = std::move(shares);
  request.combine = combine;
  request.folderTree = std::move(folderTree);
  request.target = choice->target;
  // Only an SD save goes to the mount chosen in the dialog and carries its guard. For other
  // targets the downloads folder found above is passed, along with the cloud folder id from the
  // choice.
  request.destination = choice->target == DiroVeshSaveTarget::sd ? choice->mount : downloads;
  if (choice->target == DiroVeshSaveTarget::sd) request.guard = choice->guard;
  request.cloudFolderId = choice->cloudFolderId;

  DiroVeshImportSteps steps;
  // The two conditions go in separately, so the import can tell a screen no longer shown from a
  // changed account.
  steps.shown = current;
  steps.sameAccount = sameAccount;
  steps.copyTo = [this](DiroVeshShare share, std::filesystem::path directory, files::DiroStorageCheck check) {
    return copyTo(std::move(share), std::move(directory), std::move(check));
  };
  // The remembering steps share rememberCopy and fill opposite places: a local save gives the path
  // and no orb file, a cloud save gives the orb file, no path and an empty storage check.
  steps.rememberLocal = [this](DiroVeshShare share, std::filesystem::path file, files::DiroStorageCheck check) {
    return rememberCopy(std::move(share), std::move(file), std::nullopt, false, std::move(check));
  };
  steps.rememberCloud = [this](DiroVeshShare share, DiroOrbFile file) {
    return rememberCopy(std::move(share), std::nullopt, std::move(file), false, files::DiroStorageCheck());
  };
  steps.cloud = cloud;
  steps.runTool = options_.dirav.runTool;
  steps.temporaryRoot = options_.dirav.temporaryRoot.value_or(std::filesystem::path());
  auto importing = diroRunVeshImport(std::move(request), std::move(steps));
  const DiroVeshImportOutcome outcome = co_await std::move(importing);
  if (!current()) co_return false;
  if (outcome.notice) notice(*outcome.notice);
  setBusy(false);
  co_return outcome.saved;
}

// Works on a copy of the selection taken at the start, because selection_ can change while the
// name is asked for or the files are saved. Nothing is regrouped until importShares answers true
// and the screen is still current.
platform::Task<void> DiroVeshOrbsScreen::combine() {
  const std::vector<std::string> selected = selection_;
  if (selected.size() < 2 || busy_) co_return;
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  const std::uint64_t generation = generation_;
  auto current = [&] { return ticket.holds() && shown() && generation_ == generation; };
  const std::vector<DiroVeshOrb> orbsNow = orbs();
  std::vector<DiroVeshShare> toSave;
  // The order follows the orbs, not the selection, and ids without a share on screen drop out.
  // With orbs [a, b] and [c], the selection c, a gives a, c.
  for (const DiroVeshOrb& orb : orbsNow) {
    for (const DiroVeshShare& share : orb) {
      if (contains(selected, share.shareId)) toSave.push_back(share);
    }
  }
  platform::Task<std::optional<std::string>> naming = promptCollectionName("Shared collection");
  const std::optional<std::string> name = co_await std::move(naming);
  if (!name || !current()) co_return;

  // The orbs selected whole keep their subfolders.
  std::vector<std::vector<OrderedJson>> trees;
  for (const DiroVeshOrb& orb : orbsNow) {
    // With orbs [a, b] and [c] and a, c selected, only [c] is whole and brings its folder tree.
    // File a is still saved and its name still goes into the merge below.
    const bool whole = std::all_of(orb.begin(), orb.end(),
                                   [&](const DiroVeshShare& share) { return contains(selected, share.shareId); });
    if (whole) trees.push_back(diroVeshFoldersFor(orb, library_));
  }
  std::vector<std::string> fileNames;
  for (const DiroVeshShare& share : toSave) fileNames.push_back(share.fileName);
  const std::vector<OrderedJson> tree = mergeDiroVeshFolderTrees(trees, fileNames);
  // toSave is passed as a copy, since the sender uids are read from it again after the import.
  platform::Task<bool> importing = importShares(toSave, true, false, tree);
  const bool saved = co_await std::move(importing);
  if (!saved || !current()) co_return;

  const std::string groupId = newGroupId();
  // The same group id goes into the regrouping and into the definitions further down, which is
  // what ties the name the user typed to the new group.
  DiroVeshRegrouping regrouped = diroVeshRegroup(library_, selected, tree, groupId);
  std::optional<OrderedJson> folders = std::move(regrouped.folderTrees);
  platform::Task<void> grouping = saveGroups(std::move(regrouped.groups), std::move(folders));
  co_await std::move(grouping);
  // The groups are written first. If the screen is no longer current after that, the name is not
  // written.
  if (!current()) co_return;
  platform::Task<bool> defining = saveCollectionDefinitions(
      mergeDiroSharedCollectionDefinitions(groupId, library_.definitions, *name, diroVeshSenderUids(toSave)));
  co_await std::move(defining);
}

// Both orbs are taken by value, so they live in the coroutine and outlast the caller's own. There
// is no busy test here: importShares makes it and answers false.
platform::Task<void> DiroVeshOrbsScreen::initiate(DiroVeshOrb dragged, DiroVeshOrb target) {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  const std::uint64_t generation = generation_;
  auto current = [&] { return ticket.holds() && shown() && generation_ == generation; };
  const std::vector<OrderedJson> tree = diroVeshInitiatedTree(dragged, diroVeshFoldersFor(dragged, library_), target,
                                                              diroVeshFoldersFor(target, library_));
  // The target's shares come first and the dragged ones follow: [c] dropped on [a, b] saves a, b,
  // c.
  std::vector<DiroVeshShare> toSave = target;
  toSave.insert(toSave.end(), dragged.begin(), dragged.end());
  platform::Task<bool> importing = importShares(toSave, true, true, tree);
  const bool saved = co_await std::move(importing);
  if (!saved || !current()) co_return;
  // Collection definitions stay as they are.
  DiroVeshRegrouping regrouped = diroVeshRegroup(library_, diroVeshShareIds(toSave), tree, newGroupId());
  std::optional<OrderedJson> folders = std::move(regrouped.folderTrees);
  platform::Task<void> grouping = saveGroups(std::move(regrouped.groups), std::move(folders));
  co_await std::move(grouping);
}

}  // namespace diro::cloud::pages
