// The Shared Files screen's orb sheet and what it starts: opening a folder of an orb and going
// back, separating a group, protecting a received copy with Dirav, and opening a received file
// through a private "diro-vesh-view-" directory that is gone once the viewer closed. The copy
// step finds the plain bytes of a share and writes them under a fresh name.

#include <diro/cloud/pages/vesh_orbs_screen.h>

#include "vesh_orb_sheet.h"

#include <diro/accounts/diro_auth_controller.h>
#include <diro/cloud/byte_stream.h>
#include <diro/cloud/orb_download.h>
#include <diro/cloud/private_directory.h>
#include <diro/cloud/vesh_arranging.h>
#include <diro/platform/errors.h>
#include <diro/protection/pages/dirav_setup_dialog.h>
#include <diro/protection/pages/dirav_viewer.h>
#include <diro/ui/bottom_sheet.h>
#include <diro/ui/overlay_host.h>

#include <algorithm>

namespace diro::cloud::pages {
namespace {

using platform::OrderedJson;

constexpr const char* kOpenFailed =
    "Could not save or open this file. Check the destination and your connection, then try again.";

bool contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// Reads the ids listed directly in one folder, in their order. A missing or wrongly typed list
// gives an empty result and entries that are not text are skipped: ["a", 3, "b"] yields a and b.
std::vector<std::string> textIds(const OrderedJson& folder) {
  std::vector<std::string> ids;
  if (folder.is_object() && folder.contains("ids") && folder["ids"].is_array()) {
    for (const OrderedJson& id : folder["ids"]) {
      if (id.is_string()) ids.push_back(id.get<std::string>());
    }
  }
  return ids;
}

// Children are passed on without a type check. One that is not an object later acts as an empty
// folder, because textIds and this function both test for that.
std::vector<OrderedJson> subFolders(const OrderedJson& folder) {
  std::vector<OrderedJson> folders;
  if (folder.is_object() && folder.contains("folders") && folder["folders"].is_array()) {
    for (const OrderedJson& child : folder["folders"]) folders.push_back(child);
  }
  return folders;
}

// Turns the route's result into the plain task that withMotionPaused takes. The answer itself is
// read afterwards from the caller's own handle.
platform::Task<void> untilClosed(ui::RouteResult closed) { co_await closed; }

// Points into copies, so the result holds only while that JSON is unchanged. Callers take what
// they need from it before their next co_await. Null means no record, or one that is not an
// object.
const OrderedJson* rememberedCopyOf(const OrderedJson& copies, const std::string& shareId) {
  if (!copies.is_object() || !copies.contains(shareId) || !copies[shareId].is_object()) return nullptr;
  return &copies[shareId];
}

protection::DiroDiravTarget target(std::string kind, std::string id) {
  return protection::DiroDiravTarget{std::move(kind), std::move(id)};
}

}  // namespace

// Opens the top level: an unset tree makes openOrbLevel look the folders up in the library, and an
// empty callback means the sheet has no way back.
void DiroVeshOrbsScreen::openOrb(const DiroVeshOrb& orb) {
  std::optional<std::vector<OrderedJson>> topLevel;
  std::function<void()> noBack;
  lifetime_.spawn(openOrbLevel(orb, std::move(topLevel), std::move(noBack)), "Opening an orb");
}

// Shows one level of an orb and carries out the single answer its sheet returns. A set folderTree
// marks an inner level, even when the vector in it is empty; an unset one marks the top level.
// Opening a folder or going back starts a new call with its own sheet.
platform::Task<void> DiroVeshOrbsScreen::openOrbLevel(DiroVeshOrb shares,
                                                      std::optional<std::vector<platform::OrderedJson>> folderTree,
                                                      std::function<void()> onBack) {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  const std::vector<OrderedJson> tree = folderTree ? *folderTree : diroVeshFoldersFor(shares, library_);
  std::vector<std::string> inFolders;
  for (const OrderedJson& folder : tree) {
    // Shares listed in a folder of this level get no card of their own below; they are reached
    // through the folder.
    for (std::string& id : textIds(folder)) inFolders.push_back(std::move(id));
  }
  DiroVeshSheetContent content;
  content.shareCount = shares.size();
  if (!shares.empty()) content.onlyFileName = shares.front().fileName;
  content.folders = tree;
  content.received = !sentTab_;
  content.busy = busy_;
  content.hasBack = static_cast<bool>(onBack);
  // Separating needs at least two shares and the top level. An orb of one share does not offer it,
  // nor does a folder holding five.
  content.separable = shares.size() >= 2 && !folderTree;
  for (std::size_t i = 0; i < shares.size(); ++i) {
    const DiroVeshShare& share = shares[i];
    if (contains(inFolders, share.shareId)) continue;
    DiroVeshSheetCard card{share, std::nullopt};
    if (rememberedCopyOf(library_.rememberedCopies, share.shareId)) {
      // The order decides: a Dirav copy is named first, then a cloud copy belonging to this
      // account, and what remains is called local.
      card.copyLine = share.receiverDirav      ? "Your protected received copy"
                      : ownedCloudFile(share) ? "Your permanent cloud copy"
                                              : "Your permanent local copy";
    }
    // The index is the position in shares, not among the cards. With shares a, b and c and b
    // inside a folder, the cards carry 0 and 2, and the answer 2 leads to c.
    content.cards.emplace_back(i, std::move(card));
  }

  ui::RouteResult closed = ui::showModalBottomSheet(*this, buildDiroVeshOrbSheet(std::move(content)),
                                                    {.key = "shared-orb-sheet-route", .isScrollControlled = true});
  platform::Task<void> waiting = untilClosed(closed);
  platform::Task<void> paused = withMotionPaused(std::move(waiting));
  co_await std::move(paused);
  const std::optional<DiroVeshSheetAnswer> answer = ui::resultAs<DiroVeshSheetAnswer>(closed.value());
  // A sheet closed without an answer ends here, as does one that outlived the screen.
  if (!answer || !ticket.holds() || !shown()) co_return;

  switch (answer->action) {
    case DiroVeshSheetAction::back:
      if (onBack) onBack();
      break;
    case DiroVeshSheetAction::dirav: {
      platform::Task<void> protecting = protectWithDirav(std::move(shares));
      co_await std::move(protecting);
      break;
    }
    case DiroVeshSheetAction::separate: {
      platform::Task<void> separating = separate(std::move(shares));
      co_await std::move(separating);
      break;
    }
    case DiroVeshSheetAction::folder: {
      // For a folder the index counts in tree, while for opening or saving it counts in shares.
      // at() throws on an index out of range.
      const OrderedJson folder = tree.at(answer->index);
      const std::vector<std::string> ids = textIds(folder);
      DiroVeshOrb inside;
      for (const DiroVeshShare& share : shares) {
        if (contains(ids, share.shareId)) inside.push_back(share);
      }
      // Back opens this level again as it was opened.
      std::function<void()> back = [this, shares, folderTree, onBack] {
        // The callback holds copies of this level's shares, tree and own way back, so from two
        // folders deep each step returns one level and the last one reaches the top.
        lifetime_.spawn(openOrbLevel(shares, folderTree, onBack), "Opening an orb");
      };
      std::optional<std::vector<OrderedJson>> inner = subFolders(folder);
      // inner is set even if the folder has no subfolders, which keeps the next call from taking
      // the library's top-level trees. It is spawned rather than awaited, so this level finishes
      // instead of waiting beneath the next.
      lifetime_.spawn(openOrbLevel(std::move(inside), std::move(inner), std::move(back)), "Opening a folder");
      break;
    }
    case DiroVeshSheetAction::open:
    case DiroVeshSheetAction::save: {
      platform::Task<void> downloading =
          download(shares.at(answer->index), answer->action == DiroVeshSheetAction::save);
      co_await std::move(downloading);
      break;
    }
  }
}

// Takes the shares' ids out of the saved groups. The trees are left unset, so saveGroups works
// from the library's current ones. The save is spawned, so this returns without waiting for it,
// and saveGroups reports a failure itself.
platform::Task<void> DiroVeshOrbsScreen::separate(DiroVeshOrb shares) {
  // Saved definitions stay: a separated orb whose shares share a sender stays one orb.
  std::optional<OrderedJson> currentTrees;
  platform::Task<void> saving =
      saveGroups(diroVeshGroupsWithout(library_.groups, diroVeshShareIds(shares)), std::move(currentTrees));
  lifetime_.spawn(std::move(saving), "Separating a group");
  co_return;
}

// Lets the user choose one of the shares in the Dirav chooser, remembers the chosen one as a
// protected copy, then loads the screen again. Failing to remember it shows a notice but does not
// stop the loading.
platform::Task<void> DiroVeshOrbsScreen::protectWithDirav(DiroVeshOrb shares) {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  std::vector<protection::pages::DiroDiravChoice> rows;
  for (const DiroVeshShare& share : shares) {
    rows.push_back({.file = std::nullopt, .name = share.fileName,
                    .target = protection::DiroDiravTarget{"shared", share.shareId}});
  }
  protection::pages::DiroDiravChooserOptions chooser;
  auto choosing = protection::pages::showDiroDiravFileChooser(*this, auth_, std::move(rows), std::move(chooser),
                                                              options_.dirav);
  const std::optional<protection::DiroDiravTarget> chosenTarget = co_await std::move(choosing);
  if (!ticket.holds() || !shown()) co_return;
  if (chosenTarget) {
    // The chooser answers with a target, so the share is found again by its id. If none matches,
    // nothing is remembered.
    const auto chosen = std::find_if(shares.begin(), shares.end(),
                                     [&](const DiroVeshShare& share) { return share.shareId == chosenTarget->id; });
    if (chosen != shares.end()) {
      try {
        std::optional<std::filesystem::path> noLocal;
        std::optional<DiroOrbFile> noCloud;
        files::DiroStorageCheck noCheck;
        // The record carries neither a path nor a cloud file, only the Dirav flag, and there is no
        // destination to check.
        platform::Task<void> remembering = rememberCopy(*chosen, std::move(noLocal), std::move(noCloud), true,
                                                        std::move(noCheck));
        co_await std::move(remembering);
      } catch (const platform::GuardLost&) {
        throw;
      } catch (const std::exception&) {
        if (ticket.holds()) notice("Files are safe, but this protected copy could not be remembered.");
      }
    }
  }
  // Also after a cancelled chooser: the service may have changed what it knows.
  if (!ticket.holds() || !shown()) co_return;
  platform::Task<void> loading = load();
  co_await std::move(loading);
}

// Gives the cloud file noted in the remembered record, read for the signed-in account. It is empty
// without a record or an account.
std::optional<DiroOrbFile> DiroVeshOrbsScreen::ownedCloudFile(const DiroVeshShare& share) const {
  const OrderedJson* record = rememberedCopyOf(library_.rememberedCopies, share.shareId);
  if (!record || !accountId_) return std::nullopt;
  return diroRememberedVeshCloudFile(*record, *accountId_);
}

// Builds a cloud client for the user's own files. isCurrent is handed to it as its test for
// whether the account is still the one it was made for.
std::shared_ptr<DiroOrbCloud> DiroVeshOrbsScreen::ownCloud(std::function<bool()> isCurrent) const {
  DiroOrbDependencies dependencies = options_.cloud;
  dependencies.config = auth_->configuration();
  std::weak_ptr<accounts::DiroAuthController> weakAuth = auth_;
  DiroOrbCloudSetup setup;
  setup.uid = accountId_.value_or("");
  setup.idToken = [weakAuth]() -> platform::Task<std::string> {
    // The token function holds the controller weakly and does not prolong its life between calls.
    // During a call the locked pointer keeps it alive until the token arrives; if it is already
    // gone, the token is empty.
    std::shared_ptr<accounts::DiroAuthController> auth = weakAuth.lock();
    if (!auth) co_return std::string();
    platform::Task<std::string> token = auth->requireIdToken();
    std::string made = co_await std::move(token);
    co_return made;
  };
  setup.client = client_;
  setup.isCurrentAccount = std::move(isCurrent);
  return DiroOrbCloud::create(std::move(setup), std::move(dependencies));
}

// Saving is handed to importShares before the busy flag is set here. Viewing opens a remembered
// local file in place if there is one; otherwise it makes a temporary copy, shows it and removes
// it afterwards. Calls made while busy, without a service or off screen do nothing.
platform::Task<void> DiroVeshOrbsScreen::download(DiroVeshShare share, bool save) {
  if (busy_ || !service_ || !shown()) co_return;
  if (save) {
    std::vector<DiroVeshShare> one{share};
    std::vector<OrderedJson> noTree;
    platform::Task<bool> importing = importShares(std::move(one), false, false, std::move(noTree));
    co_await std::move(importing);
    co_return;
  }
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  const std::uint64_t generation = generation_;
  // Asked again after the waits: the screen must still be there and shown, and generation_ must be
  // unchanged since the start.
  auto current = [&] { return ticket.holds() && shown() && generation_ == generation; };
  setBusy(true);
  const OrderedJson* remembered = rememberedCopyOf(library_.rememberedCopies, share.shareId);
  // Kept as a plain flag because remembered points into library_, which can change during the
  // waits below.
  const bool kept = remembered != nullptr;
  std::optional<std::filesystem::path> keptFile;
  if (remembered && !share.receiverDirav && remembered->contains("path") && (*remembered)["path"].is_string()) {
    std::error_code missing;
    const std::filesystem::path path((*remembered)["path"].get<std::string>());
    // The error_code form returns false for a file that was moved or deleted instead of throwing.
    // The share then goes through copyTo.
    if (std::filesystem::is_regular_file(path, missing)) keptFile = path;
  }
  // Declared outside the try block so that the directory can be removed after the viewer has
  // closed or a step has failed.
  DiroPrivateDirectory view;
  try {
    std::filesystem::path file;
    if (keptFile) {
      file = *keptFile;
    } else {
      auto making = diroMakePrivateDirectory("diro-vesh-view-", "Cannot secure viewed copy", options_.dirav.runTool,
                                             options_.dirav.temporaryRoot.value_or(std::filesystem::path()));
      view = co_await std::move(making);
      // Jumps to the handler below, whose notice is skipped while current() is false, so a changed
      // account ends the viewing quietly.
      if (!current()) throw StateError("Account changed");
      files::DiroStorageCheck noCheck;
      auto copying = copyTo(share, view.path(), std::move(noCheck));
      file = co_await std::move(copying);
    }
    if (current()) {
      // Only a share without a remembered copy is marked as opened.
      if (!kept) {
        try {
          std::shared_ptr<DiroVeshService> service = service_;
          auto marking = service->markOpened(share);
          co_await std::move(marking);
        } catch (const platform::GuardLost&) {
          throw;
        } catch (const std::exception&) {
          // The file is shown anyway and stays unopened.
        }
      }
      if (current()) {
        // Awaited to the end, because the file in the temporary directory must exist as long as
        // the viewer shows it.
        auto viewing = protection::pages::diroOpenDiravLocal(*this, auth_, file, options_.dirav);
        co_await std::move(viewing);
      }
    }
  } catch (const platform::GuardLost&) {
    throw;
  } catch (const std::exception&) {
    if (current()) notice(kOpenFailed);
  }
  // Comes after the viewer and after a handled failure alike. A kept file is not in this directory
  // and stays where it is.
  view.remove();
  if (current()) setBusy(false);
}

// Tries the sources in a fixed order: the Dirav service for a protected share, the remembered
// local file, the remembered cloud file, and last the sender's share. A source that is found ends
// the search. For example, a share whose remembered file is missing and which has no cloud copy
// ends in an error, not in a fresh download. Returns the path of the written file.
platform::Task<std::filesystem::path> DiroVeshOrbsScreen::copyTo(DiroVeshShare share, std::filesystem::path directory,
                                                                 files::DiroStorageCheck validateDestination) {
  if (!service_ || !accountId_) throw StateError("Account changed");
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  const std::uint64_t generation = generation_;
  const std::string uid = *accountId_;
  std::weak_ptr<accounts::DiroAuthController> weakAuth = auth_;
  // The ticket is tested first, so that the screen's members are not touched once its lifetime is
  // over.
  auto screenCurrent = [this, ticket, generation] { return ticket.holds() && shown() && generation_ == generation; };
  // Goes with the cloud client and the final save, and also requires the controller to exist and
  // to have the same user signed in.
  std::function<bool()> accountCheck = [screenCurrent, weakAuth, uid] {
    if (!screenCurrent()) return false;
    std::shared_ptr<accounts::DiroAuthController> auth = weakAuth.lock();
    return auth && auth->uid() == uid;
  };
  std::shared_ptr<DiroVeshService> service = service_;
  const OrderedJson* record = rememberedCopyOf(library_.rememberedCopies, share.shareId);
  const bool kept = record != nullptr;
  std::optional<std::filesystem::path> keptPath;
  if (record && record->contains("path") && (*record)["path"].is_string()) {
    // The path is copied out of the record now, because the record may be replaced in library_
    // during the waits that follow.
    keptPath = std::filesystem::path((*record)["path"].get<std::string>());
  }
  const std::optional<DiroOrbFile> cloudCopy = ownedCloudFile(share);

  std::shared_ptr<DiroByteStream> source;
  // A receiver-protected share takes this branch in any case. One protected by the sender takes it
  // only without a remembered copy; with one, the user's own copy below is used.
  if (share.receiverDirav || (share.senderDirav && !kept)) {
    auto unlocking = protection::pages::diroDiravCloudBytes(*this, auth_, target("shared", share.shareId),
                                                            options_.dirav);
    std::optional<platform::Bytes> plain = co_await std::move(unlocking);
    if (!plain) throw StateError("Protected share state unavailable");
    source = diroByteStreamOf(std::string(plain->begin(), plain->end()));
  }
  std::error_code missing;
  if (!source && keptPath && std::filesystem::is_regular_file(*keptPath, missing)) {
    auto unlocking = protection::pages::diroDiravLocalBytes(*this, auth_, *keptPath, options_.dirav);
    std::optional<platform::Bytes> plain = co_await std::move(unlocking);
    // Without unlocked bytes the file is streamed from disk as it is.
    source = plain ? diroByteStreamOf(std::string(plain->begin(), plain->end())) : diroFileByteStream(*keptPath);
  }
  if (!source && cloudCopy) {
    std::shared_ptr<DiroOrbCloud> cloud = ownCloud(accountCheck);
    if (cloudCopy->dirav) {
      auto unlocking = protection::pages::diroDiravCloudBytes(*this, auth_, target("cloud", cloudCopy->id),
                                                              options_.dirav);
      std::optional<platform::Bytes> plain = co_await std::move(unlocking);
      if (!plain) throw StateError("Protected copy unavailable");
      source = diroByteStreamOf(std::string(plain->begin(), plain->end()));
    } else {
      // co_await is not allowed inside a catch block, so the refusal is stored and dealt with
      // after it. Only StateError is held back this way; other errors leave at once.
      std::exception_ptr refused;
      try {
        auto downloading = cloud->download(*cloudCopy);
        source = co_await std::move(downloading);
      } catch (const StateError&) {
        refused = std::current_exception();
      }
      if (refused) {
        // A download refused because the screen closed asks nothing more of the screen.
        if (!screenCurrent()) throw StateError("Account changed");
        // A copy protected after it was remembered: the Dirav service holds its bytes.
        auto unlocking =
            protection::pages::diroDiravCloudBytes(*this, auth_, target("cloud", cloudCopy->id),
                                                              options_.dirav);
        std::optional<platform::Bytes> plain = co_await std::move(unlocking);
        // If the Dirav service has no bytes either, the first refusal is what the caller sees.
        if (!plain) std::rethrow_exception(refused);
        source = diroByteStreamOf(std::string(plain->begin(), plain->end()));
      }
    }
  }
  // The sender's copy never stands in for a permanent copy that is lost.
  if (!source && kept) throw StateError("Your saved copy is unavailable");
  // The last test after the waits above, before anything is written into directory.
  if (!screenCurrent()) throw StateError("Account changed");
  if (!source) {
    // The service fetches and writes the sender's copy itself, so it gets the directory and the
    // check. The streams found above are written by diroSaveOrbDownload instead.
    auto fetching = service->downloadTo(share, directory, validateDestination);
    co_return co_await std::move(fetching);
  }
  auto saving = diroSaveOrbDownload(accountCheck, directory, share.sizeBytes, share.fileName, source,
                                    validateDestination);
  co_return co_await std::move(saving);
}

}  // namespace diro::cloud::pages
