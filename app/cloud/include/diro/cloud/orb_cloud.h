#pragma once

// DiroOrbCloud: Cloud Dara for one signed-in user. It keeps the two reserved folders
// ("server", "loading_dock"), creates, nests, combines and deletes folders, lists the folders
// a screen shows, and uploads and downloads files.
//
// Every step is bound to the user it was made for: the account is confirmed before and after
// every wait, and a change ends the work with StateError "Account changed" before anything
// more is written. Changing operations run one at a time per object ("An Orb operation is
// already running" for a second one). Every write names the document version it was built
// from, so a commit built from stale reads fails as a whole and the operation starts again
// from fresh reads, at most four times; a commit whose reply is lost is settled by reading the
// documents again.
//
//   auto cloud = DiroOrbCloud::create({uid, idToken, client, isCurrentAccount});
//   co_await cloud->ensureLoadingDock();
//   std::string id = co_await cloud->createSphere("Photos", parentId);
//   DiroOrbFile file = co_await cloud->uploadFile(id, "/home/me/a.jpg");

#include <diro/cloud/orbs_service.h>
#include <diro/platform/errors.h>
#include <diro/platform/json.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace diro::accounts {
class DiroAuthController;
}

namespace diro::cloud {

// A refusal by the database or the storage: the sentence of the refused step and the HTTP
// status that caused it (0 when none did).
class DiroOrbRefusal : public StateError {
 public:
  DiroOrbRefusal(const std::string& message, int httpStatus)
      : StateError(message), httpStatus_(httpStatus) {}
  int httpStatus() const { return httpStatus_; }

 private:
  int httpStatus_;
};

struct DiroOrbCloudSetup {
  // The bound user; empty when nobody is signed in (every operation then fails).
  std::string uid;
  DiroOrbsService::IdTokenSource idToken;
  // Used for every request; a client of its own when null.
  std::shared_ptr<platform::HttpClient> client;
  // True while the bound user is still signed in and the owner still wants results.
  std::function<bool()> isCurrentAccount;
};

class DiroOrbCloud : public DiroOrbsService, public std::enable_shared_from_this<DiroOrbCloud> {
 public:
  static constexpr int kAttempts = 4;
  static constexpr std::size_t kMaxNameUnits = 120;
  static constexpr std::size_t kMaxChain = 64;
  static constexpr std::size_t kMaxCombineWrites = 450;
  static constexpr std::size_t kMaxCombineBodyBytes = 8u * 1024u * 1024u;
  static constexpr std::size_t kHasFilesAtOnce = 6;
  static constexpr platform::Milliseconds kDocumentLimit{30000};
  static constexpr platform::Milliseconds kUploadLimit{300000};
  static constexpr platform::Milliseconds kObjectDeleteLimit{45000};

  static std::shared_ptr<DiroOrbCloud> create(DiroOrbCloudSetup setup,
                                              DiroOrbDependencies dependencies = {});
  // The service of the user signed in to `auth` now: its tokens come from requireIdToken
  // between two comparisons of the signed-in user with the bound one.
  static std::shared_ptr<DiroOrbCloud> forAccount(std::shared_ptr<accounts::DiroAuthController> auth,
                                                  std::shared_ptr<platform::HttpClient> client = {},
                                                  DiroOrbDependencies dependencies = {});

  // ---- Changing operations (one at a time) ----
  platform::Task<void> ensureServer();
  platform::Task<void> ensureLoadingDock();
  // The new folder's id. FormatError "Invalid sphere name" for a name empty or longer than
  // 120 UTF-16 units after trimming.
  platform::Task<std::string> createSphere(std::string name,
                                           std::optional<std::string> parentSphereId = std::nullopt);
  platform::Task<void> initiateSphere(std::string sphereId, std::string parentSphereId);
  platform::Task<void> mergeSpheres(std::string sourceId, std::string targetId);
  platform::Task<void> deleteSphere(std::string sphereId);
  // Stores the local file in the folder and records it. Failures with a reason the user can
  // act on are DiroOrbUploadException; the others keep their sentences.
  platform::Task<DiroOrbFile> uploadFile(std::string sphereId, std::filesystem::path file);

  // ---- Reading (any time) ----
  platform::Task<std::vector<DiroOrbFolder>> folders() override;
  platform::Task<std::vector<DiroOrbFile>> files(std::string sphereId) override;
  platform::Task<bool> hasFiles(std::string sphereId) override;
  // Opened within 45 s; the stream's own reading is the caller's.
  platform::Task<std::shared_ptr<DiroByteStream>> download(DiroOrbFile file) override;
  // The folders a screen shows: all of them with `includeNested`, else those whose effective
  // parent is `parentSphereId` (the top level without one); a combined folder only while it
  // still holds a file or a folder.
  platform::Task<std::vector<DiroOrbFolder>> visibleFolders(
      bool includeNested = false, std::optional<std::string> parentSphereId = std::nullopt);

  bool busy() const { return busy_; }
  // True while the bound user is signed in and the owner still wants results.
  bool isCurrentAccount() const { return !uid().empty() && isCurrentAccount_ && isCurrentAccount_(); }

  // ---- Steps, public for the tests of their rules ----
  // Field text pairs in write order.
  using Fields = std::vector<std::pair<std::string, std::string>>;
  // The document, or nothing when it does not exist.
  platform::Task<std::optional<platform::Json>> getDocument(std::string name);
  // True when applied, false when a precondition failed.
  platform::Task<bool> commit(std::vector<platform::OrderedJson> writes);
  platform::Task<void> deleteObject(std::string storagePath);
  // Commits; nothing when a precondition failed (start again from fresh reads), true when
  // applied. When the commit fails with an error (a lost reply, a time-out, a refusal) the
  // account is checked and `settle` reads the documents back: its answer is the outcome, and
  // without one the commit's error is passed on.
  using Settle = std::function<platform::Task<std::optional<bool>>()>;
  platform::Task<std::optional<bool>> commitOrSettle(std::vector<platform::OrderedJson> writes, Settle settle);

 private:
  DiroOrbCloud(DiroOrbCloudSetup setup, DiroOrbDependencies dependencies);

  // An ancestor chain: folder id -> its document, from the prospective parent upwards.
  using Chain = std::vector<std::pair<std::string, platform::Json>>;

  void checkAccount() const;
  platform::Task<std::string> token();
  static void checkId(const std::string& id);
  // Runs one changing operation; a second at the same time is refused at once.
  template <class T>
  platform::Task<T> exclusive(platform::Task<T> action);

  platform::OrderedJson updateWrite(const std::string& name, const Fields& fields,
                                    const std::optional<platform::Json>& current) const;
  platform::OrderedJson deleteWrite(const std::string& name, const platform::Json& current) const;
  Fields userCounters(const std::optional<platform::Json>& doc, std::int64_t bytes,
                      std::int64_t files, std::int64_t spheres);
  Fields sphereCounters(const platform::Json& doc, std::int64_t bytes, std::int64_t files);
  std::string now();

  void checkMovable(const platform::Json& doc, const std::string& id) const;
  platform::Task<Chain> targetAncestors(std::string sphereId, std::string parentSphereId);
  platform::Task<void> ensureSphere(std::string id, std::string name, bool locked);
  platform::Task<void> moveSphere(std::string sphereId, std::string parentSphereId);
  platform::Task<void> combine(std::string sourceId, std::string targetId);
  platform::Task<bool> combineApplied(const std::string& sourceId, const std::string& targetId,
                                      const std::vector<DiroOrbFile>& sourceFiles,
                                      const std::vector<DiroOrbFolder>& children);
  platform::Task<void> removeSphere(std::string sphereId);
  platform::Task<bool> claimSphereDeletion(std::string sphereId);
  platform::Task<void> removeFile(const std::string& sphereId, const DiroOrbFile& file);
  platform::Task<DiroOrbFile> upload(std::string sphereId, std::filesystem::path file);
  platform::Task<void> saveFile(const DiroOrbFile& record, const std::string& downloadUrl);
  platform::Task<std::string> downloadToken(const std::string& objectName,
                                            const platform::Json& reply);

  std::function<bool()> isCurrentAccount_;
  bool busy_ = false;
};

template <class T>
platform::Task<T> DiroOrbCloud::exclusive(platform::Task<T> action) {
  checkAccount();
  if (busy_) throw StateError("An Orb operation is already running");
  busy_ = true;
  // The object outlives the operation, whose end clears the flag however it ends.
  std::shared_ptr<DiroOrbCloud> self = shared_from_this();
  struct Release {
    DiroOrbCloud* cloud;
    ~Release() { cloud->busy_ = false; }
  } release{this};
  if constexpr (std::is_void_v<T>) {
    co_await std::move(action);
  } else {
    co_return co_await std::move(action);
  }
}

}  // namespace diro::cloud
