/*
 * Copies a set of shares to a local folder, an SD card or the cloud, rebuilding their folder tree
 * at the destination. The root is prepared first, then all folders are created, and only then are
 * files copied one after another and remembered. Cloud imports pass through a private staging
 * directory that is removed on success and on failure. Because the screen, the account or the
 * storage can change during any wait, the checks are repeated between steps.
 */
#include <diro/cloud/orb_download.h>
#include <diro/cloud/private_directory.h>
#include <diro/cloud/vesh_import.h>
#include <diro/platform/errors.h>

#include <glib.h>

#include <map>
#include <system_error>
#include <utility>

namespace diro::cloud {
namespace {

using platform::OrderedJson;

// Where a share goes. In a cloud import, directory is the staging path and cloudFolderId the
// upload target; in a local import the folder id stays empty.
struct Place {
  std::filesystem::path directory;
  std::string cloudFolderId;
};

// One import after the dialog said yes.
class VeshImport {
 public:
  VeshImport(DiroVeshImportRequest request, DiroVeshImportSteps steps)
      : request_(std::move(request)), steps_(std::move(steps)) {}

  // Exceptions do not leave this method: they become an outcome with the number of files finished
  // so far. The failure notice is set only while the screen is still shown, and the success notice
  // only when saveAll returned true.
  platform::Task<DiroVeshImportOutcome> run() {
    DiroVeshImportOutcome outcome;
    try {
      auto saving = saveAll();
      outcome.saved = co_await std::move(saving);
    } catch (...) {
      staging_.remove();
      outcome.count = saved_;
      if (steps_.shown()) outcome.notice = failureNotice();
      co_return outcome;
    }
    staging_.remove();
    outcome.count = saved_;
    if (outcome.saved) outcome.notice = successNotice();
    co_return outcome;
  }

 private:
  bool cloudTarget() const { return request_.target == DiroVeshSaveTarget::cloud; }

  // Without a guard this yields an empty check, which the copy and remember steps receive as it
  // is.
  files::DiroStorageCheck guardCheck() const {
    return request_.guard ? request_.guard->validator() : files::DiroStorageCheck{};
  }

  platform::Task<void> validateGuard() {
    if (!request_.guard) co_return;
    auto validating = request_.guard->validate();
    co_await std::move(validating);
  }

  void requireCurrent() const {
    if (!steps_.shown() || !steps_.sameAccount()) throw StateError("Account changed");
  }

  // False when the screen moved on (no notice).
  platform::Task<bool> saveAll() {
    Place root;
    if (cloudTarget()) {
      auto root_ = prepareCloud();
      root = co_await std::move(root_);
    } else {
      auto root_ = prepareLocal();
      root = co_await std::move(root_);
    }
    // Has to finish before the loop below, because it fills places_, which the loop uses to find
    // each share's folder.
    auto building = createFolders(request_.folderTree, root, 0);
    co_await std::move(building);

    for (const DiroVeshShare& share : request_.shares) {
      auto validating = validateGuard();
      co_await std::move(validating);
      requireCurrent();
      const auto mapped = places_.find(share.shareId);
      // Shares that no folder node lists go to the root.
      const Place& place = mapped == places_.end() ? root : mapped->second;
      auto copying = steps_.copyTo(share, place.directory, guardCheck());
      const std::filesystem::path file = co_await std::move(copying);
      // Leaves quietly if the screen closed during the copy; this file is neither uploaded,
      // remembered nor counted.
      if (!steps_.shown()) co_return false;
      if (cloudTarget()) {
        auto uploading = steps_.cloud->uploadFile(place.cloudFolderId, file);
        const DiroOrbFile uploaded = co_await std::move(uploading);
        auto remembering = steps_.rememberCloud(share, uploaded);
        co_await std::move(remembering);
        // The staged file has served its purpose once uploaded. A failed delete does not matter
        // here, since run removes the whole staging directory.
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
      } else {
        auto remembering = steps_.rememberLocal(share, file, guardCheck());
        co_await std::move(remembering);
      }
      // Counts a file only after it has been remembered, so if the third of five fails while
      // uploading, the outcome reports 2.
      ++saved_;
    }
    auto validating = validateGuard();
    co_await std::move(validating);
    co_return steps_.shown();
  }

  platform::Task<Place> prepareLocal() {
    if (request_.target == DiroVeshSaveTarget::sd && !request_.guard) throw StateError("Choose an available SD card");
    auto validating = validateGuard();
    co_await std::move(validating);
    requireCurrent();
    const std::filesystem::path destination = request_.destination;
    // Only a plain local destination is created on demand. An SD card folder must already exist,
    // so that a missing card is reported instead of being replaced by a new directory.
    if (request_.target == DiroVeshSaveTarget::local) {
      std::error_code ignored;
      std::filesystem::create_directories(destination, ignored);
    }
    std::error_code missing;
    if (destination.empty() || !std::filesystem::is_directory(destination, missing)) {
      throw StateError("Destination unavailable");
    }
    if (!request_.combine) co_return Place{destination, {}};
    // Validated again right before writing, since the destination may have changed since the first
    // check.
    auto revalidating = validateGuard();
    co_await std::move(revalidating);
    requireCurrent();
    std::string pattern = (destination / "Shared files XXXXXX").string();
    // Fills in the XXXXXX, so each combined import gets its own folder even if earlier ones are
    // still there.
    if (g_mkdtemp_full(pattern.data(), 0755) == nullptr) throw StateError("Destination unavailable");
    co_return Place{pattern, {}};
  }

  platform::Task<Place> prepareCloud() {
    auto making = diroMakePrivateDirectory("diro-vesh-import-", "Cannot secure imported copies", steps_.runTool,
                                           steps_.temporaryRoot);
    // Stored in the member before any cloud call, so run can clean it up if a later step throws.
    staging_ = co_await std::move(making);
    std::string folderId = request_.cloudFolderId;
    if (folderId == kLoadingDockSphereId) {
      auto ensuring = steps_.cloud->ensureLoadingDock();
      co_await std::move(ensuring);
    }
    if (request_.combine) {
      // The service refuses folders under its reserved folders: a group saved into the Loading
      // Dock or the Server gets its "Shared files" folder at the top level instead.
      const bool reserved = folderId == kLoadingDockSphereId || folderId == kServerSphereId;
      std::optional<std::string> parent;
      if (!reserved) parent = folderId;
      auto creating = steps_.cloud->createSphere("Shared files", parent);
      folderId = co_await std::move(creating);
    }
    co_return Place{staging_.path(), folderId};
  }

  // Creates one level of the tree and records the place of each listed share, then descends with
  // the new folder as parent. A share listed both in a folder and in one of its subfolders ends up
  // in the subfolder, as the later entry overwrites the earlier. Nodes and parent are taken by
  // value, so they live in the coroutine's own frame while it is suspended.
  platform::Task<void> createFolders(std::vector<OrderedJson> nodes, Place parent, int depth) {
    if (depth > kDiroVeshMaxFolderDepth) throw StateError("Folder nesting is too deep");
    for (const OrderedJson& node : nodes) {
      if (!steps_.shown()) throw StateError("Account changed");
      if (!node.is_object() || !node.contains("name") || !node["name"].is_string() || !node.contains("ids") ||
          !node["ids"].is_array()) {
        throw FormatError("Invalid folder tree");
      }
      const std::string name = diroSafeDownloadName(node["name"].get<std::string>());
      auto validating = validateGuard();
      co_await std::move(validating);
      if (!steps_.shown()) throw StateError("Account changed");
      Place place = parent;
      if (!cloudTarget()) {
        place.directory = parent.directory / name;
        std::error_code failed;
        // A directory that already exists is not an error, so a folder with the same name is
        // reused. A plain file in its place makes the import fail.
        std::filesystem::create_directory(place.directory, failed);
        if (failed || !std::filesystem::is_directory(place.directory)) throw StateError("Destination unavailable");
      } else {
        auto creating = steps_.cloud->createSphere(name, parent.cloudFolderId);
        place.cloudFolderId = co_await std::move(creating);
      }
      for (const OrderedJson& id : node["ids"]) {
        if (id.is_string()) places_[id.get<std::string>()] = place;
      }
      std::vector<OrderedJson> children;
      if (node.contains("folders")) {
        if (!node["folders"].is_array()) throw FormatError("Invalid folder tree");
        for (const OrderedJson& child : node["folders"]) {
          if (!child.is_object()) throw FormatError("Invalid folder tree");
          children.push_back(child);
        }
      }
      // An empty level is not entered, so it does not count towards the depth limit.
      if (children.empty()) continue;
      auto nested = createFolders(std::move(children), place, depth + 1);
      co_await std::move(nested);
    }
  }

  std::string plural(std::size_t n) const { return std::to_string(n) + (n == 1 ? " file" : " files"); }

  std::string successNotice() const {
    if (cloudTarget()) return "Saved " + plural(saved_) + " to your cloud sphere.";
    return "Saved " + plural(saved_) + " in " + request_.destination.string() + ".";
  }

  // With nothing saved the text suggests another try; otherwise it states how many copies exist,
  // as those are not rolled back.
  std::string failureNotice() const {
    if (saved_ >= 1) {
      return std::to_string(saved_) +
             " copies were saved before the transfer stopped. Original shares are intact; the group was not changed.";
    }
    return "Could not save copies. Check the destination and your connection, then try again.";
  }

  DiroVeshImportRequest request_;
  DiroVeshImportSteps steps_;
  DiroPrivateDirectory staging_;
  std::map<std::string, Place> places_;
  std::size_t saved_ = 0;
};

}  // namespace

platform::Task<DiroVeshImportOutcome> diroRunVeshImport(DiroVeshImportRequest request, DiroVeshImportSteps steps) {
  // This coroutine's frame holds the object, which must outlive run because run works on its
  // members across every suspension.
  auto import = std::make_shared<VeshImport>(std::move(request), std::move(steps));
  auto running = import->run();
  co_return co_await std::move(running);
}

}  // namespace diro::cloud
