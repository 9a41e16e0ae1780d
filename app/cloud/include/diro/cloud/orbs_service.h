#pragma once

// DiroOrbsService: the read side of Cloud Dara for one user: every folder, a folder's files,
// whether a folder holds any, and a file's content as a stream. Every listing reads the
// database afresh, page by page (100 documents a page, at most 100 pages), and one bad
// document fails the whole listing. It is only ever the base of DiroOrbCloud, which adds the
// account checks and the changes.

#include <diro/accounts/firebase_project_config.h>
#include <diro/cloud/byte_stream.h>
#include <diro/cloud/orb_records.h>
#include <diro/platform/http.h>
#include <diro/platform/json.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::cloud {

// What a Cloud Dara service is made with; every member has the production default.
struct DiroOrbDependencies {
  // Project id, database and storage origins, bucket.
  accounts::FirebaseProjectConfig config = accounts::FirebaseProjectConfig::build();
  // Nothing: the system clock. Times written and the waits bounded by it.
  platform::Clock* clock = nullptr;
  // The random part of new ids; nothing: the secure generator.
  std::function<std::uint32_t()> random;
  // One opaque identifier per upload (^[a-zA-Z0-9_-]+$); nothing: 32 random hex digits.
  std::function<std::string()> uploadId;
};

class DiroOrbsService {
 public:
  // An identity token of the bound user, or empty text when there is none.
  using IdTokenSource = std::function<platform::Task<std::string>()>;

  static constexpr std::size_t kPageSize = 100;
  static constexpr std::size_t kMaxPages = 100;
  static constexpr platform::Milliseconds kReadLimit{45000};

  virtual ~DiroOrbsService() = default;

  const std::string& uid() const { return uid_; }
  const std::string& bucket() const { return config_.storageBucket; }

  // Every folder of the user, in folder order.
  virtual platform::Task<std::vector<DiroOrbFolder>> folders();
  // The folder's files by ascending file id. FormatError "Invalid Orb folder ID" for a
  // malformed id.
  virtual platform::Task<std::vector<DiroOrbFile>> files(std::string sphereId);
  // Whether the folder holds at least one file (reads at most one document).
  virtual platform::Task<bool> hasFiles(std::string sphereId);
  // The file's content, opened without following redirects; the caller reads it to the end or
  // cancels it. FormatError "Invalid Orb download" for a foreign, empty or malformed record
  // (nothing is sent), StateError "Phone identity unavailable" / "Orb download failed".
  virtual platform::Task<std::shared_ptr<DiroByteStream>> download(DiroOrbFile file);

 protected:
  DiroOrbsService(std::string uid, IdTokenSource idToken,
                  std::shared_ptr<platform::HttpClient> client, DiroOrbDependencies dependencies);

  // The decoded field maps of the user's documents in `collection` (those of one folder when
  // `sphereId` is given); one page of `maxResults` when given, else every page.
  platform::Task<std::vector<platform::Json>> query(std::string collection,
                                                    std::optional<std::string> sphereId,
                                                    std::optional<std::size_t> maxResults);

  // The full name of a document ("orb_users" always names the user's own).
  std::string documentName(const std::string& collection, const std::string& id) const;
  // The database URL of a document name or of a root operation (":commit").
  std::string databaseUrl(const std::string& nameOrOperation) const;
  // The storage address of an object, optionally with a query ("alt=media").
  std::string objectUrl(const std::string& objectName, const std::string& query = {}) const;
  std::string uploadUrl(const std::string& objectName) const;

  platform::Clock& clock() const { return *clock_; }
  platform::HttpClient& client() const { return *client_; }
  const DiroOrbDependencies& dependencies() const { return dependencies_; }

  std::string uid_;
  IdTokenSource idToken_;

 private:
  // A token of the bound user within the read limit; "Phone identity unavailable" otherwise.
  platform::Task<std::string> readToken();
  DiroOrbFile fileOf(const platform::Json& map, const std::string& sphereId) const;

  std::shared_ptr<platform::HttpClient> client_;
  DiroOrbDependencies dependencies_;
  accounts::FirebaseProjectConfig config_;
  platform::Clock* clock_;
};

// A path component with every byte outside [A-Za-z0-9._~-] percent-encoded ("/" too).
std::string diroPercentEncoded(std::string_view text);

}  // namespace diro::cloud
