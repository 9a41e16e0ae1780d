#pragma once

// DiroVeshService: the signed-in user's client for shared files. It lists the shares the user
// received and sent, names the Vadov List contacts who may receive a copy, uploads a local
// file as a shared copy (streamed, up to 5 GiB), announces it with a create-only share
// document, marks a received share opened and saves a received copy into a folder.
//
// It is bound to one account for its whole life: the account probe is asked before and after
// every wait, and "Account changed" ends the work once it answers false. Nothing is cached.

#include <diro/accounts/firebase_project_config.h>
#include <diro/cloud/byte_stream.h>
#include <diro/cloud/vesh_records.h>
#include <diro/files/orb_sd_guard.h>
#include <diro/platform/http.h>
#include <diro/platform/json.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::accounts {
class DiroOnlineService;
}

namespace diro::cloud {

struct DiroVeshServiceSetup {
  std::string uid;
  // An identity token of the signed-in user; empty text when there is none.
  std::function<platform::Task<std::string>()> idToken;
  // Used for every request and never closed here; a client of its own when null.
  std::shared_ptr<platform::HttpClient> client;
  // True while the bound account is still the one the owner shows.
  std::function<bool()> isCurrentAccount;
};

struct DiroVeshDependencies {
  accounts::FirebaseProjectConfig config = accounts::FirebaseProjectConfig::build();
  platform::Clock* clock = nullptr;
  // The random part of upload keys; nothing: the secure source.
  std::function<std::uint32_t()> random;
  // One upload identifier per copy (a valid id); nothing: 32 random hex digits.
  std::function<std::string()> uploadId;
};

class DiroVeshService : public std::enable_shared_from_this<DiroVeshService> {
 public:
  static constexpr std::size_t kPageSize = 100;
  static constexpr std::size_t kMaxPages = 100;
  static constexpr std::uint64_t kMaxCopyBytes = 5ull * 1024 * 1024 * 1024;
  static constexpr std::size_t kMaxSenderName = 200;
  static constexpr std::size_t kMaxMessage = 2000;
  static constexpr platform::Milliseconds kReplyLimit{30000};
  static constexpr platform::Milliseconds kUploadLimit{300000};

  static std::shared_ptr<DiroVeshService> create(DiroVeshServiceSetup setup, DiroVeshDependencies dependencies = {});

  platform::Task<std::vector<DiroVeshShare>> incoming();
  platform::Task<std::vector<DiroVeshShare>> sent();
  // Sorted by label, compared in lower case.
  platform::Task<std::vector<DiroVadovRecipient>> vadovRecipients();
  // DiroVadovRecipientException unless the uid is on the bound user's Vadov List.
  platform::Task<void> requireVadov(std::string uid);
  platform::Task<DiroVeshFileCopy> uploadFileCopy(std::filesystem::path file);
  platform::Task<void> sendFileCopy(DiroVeshFileCopy copy, std::string message, std::string recipientUid,
                                    std::string senderName);
  platform::Task<void> markOpened(DiroVeshShare share);
  platform::Task<std::filesystem::path> downloadTo(DiroVeshShare share, std::filesystem::path directory,
                                                   files::DiroStorageCheck validateDestination = {});

  // The decoded object name of an accepted download address (the build's settings).
  static std::string validateDownloadUrl(std::string_view url, std::string_view ownerUid);
  static bool validId(std::string_view text) { return diroVeshValidId(text); }

 private:
  DiroVeshService(DiroVeshServiceSetup setup, DiroVeshDependencies dependencies);

  void check() const;
  platform::Task<std::string> token();
  // A document-database request; the reply of status 200, else "VESH request refused".
  platform::Task<platform::HttpResponse> request(std::string method, std::string url,
                                                 std::optional<platform::OrderedJson> body);
  platform::Task<std::vector<DiroVeshShare>> list(DiroVeshSide side);
  platform::Task<std::vector<std::string>> vadovIds();
  std::shared_ptr<accounts::DiroOnlineService> online();
  void checkCopy(const DiroVeshFileCopy& copy) const;
  platform::Task<std::string> copyToken(const std::string& objectName, std::uint64_t size, const platform::Json& reply);
  std::string documentName(const std::string& shareId) const;

  std::string uid_;
  std::function<platform::Task<std::string>()> idToken_;
  std::shared_ptr<platform::HttpClient> client_;
  std::function<bool()> isCurrentAccount_;
  DiroVeshDependencies dependencies_;
  platform::Clock* clock_;
};

}  // namespace diro::cloud
