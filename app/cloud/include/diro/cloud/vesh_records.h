#pragma once

// Shared files ("Vesh"): a separate copy of a file sent to a contact of the Vadov List. A send
// leaves the copy under "orb_vesh/<sender uid>/<upload id>/<file id>" in the object storage and
// a share document "orb_vesh/<share id>" whose every field is a string value. These are the
// records the rest of the system passes around and the rules every share document, copy and
// download address must pass before the phone uses them.

#include <diro/accounts/firebase_project_config.h>
#include <diro/platform/errors.h>
#include <diro/platform/json.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace diro::cloud {

inline constexpr const char* kOrbVesh = "orb_vesh";

struct DiroVeshShare {
  std::string shareId;
  std::string senderUid;
  std::string receiverUid;
  std::string senderName;
  std::string fileId;
  std::string fileName;
  std::string downloadUrl;
  std::int64_t sizeBytes = 0;
  std::string message;
  bool opened = false;
  std::string createdAt;
  bool senderDirav = false;
  bool receiverDirav = false;

  bool operator==(const DiroVeshShare&) const = default;
};

// An uploaded copy that has not been announced yet.
struct DiroVeshFileCopy {
  std::string uid;
  std::string uploadId;
  std::string fileId;
  std::string fileName;
  std::string storagePath;
  std::string downloadUrl;
  std::int64_t sizeBytes = 0;

  bool operator==(const DiroVeshFileCopy&) const = default;
};

struct DiroVadovRecipient {
  std::string uid;
  std::string displayName;
  std::string username;

  // "Display Name (@username)", or the display name alone without a username.
  std::string label() const;
  bool operator==(const DiroVadovRecipient&) const = default;
};

// The recipient is no longer on the sender's Vadov List.
class DiroVadovRecipientException : public StateError {
 public:
  DiroVadovRecipientException()
      : StateError("Choose someone on your Vadov List. This person is no longer available for sharing.") {}
};

// The object storage refused an upload or a metadata read of a shared copy.
class DiroVeshTransferException : public StateError {
 public:
  DiroVeshTransferException()
      : StateError("The shared-file transfer could not finish. Check your connection and retry.") {}
};

// ^[A-Za-z0-9_-]{1,128}$: user ids, share ids, upload ids.
bool diroVeshValidId(std::string_view text);

// "vesh_" + hex SHA-256 of the compact JSON array [sender, receiver, uploadId, fileId].
std::string diroVeshShareId(const std::string& senderUid, const std::string& receiverUid,
                            const std::string& uploadId, const std::string& fileId);

// The download address of an object: https://<storage host>/v0/b/<bucket>/o/<encoded name>
// ?alt=media&token=<token>.
std::string diroVeshDownloadUrl(const accounts::FirebaseProjectConfig& config, const std::string& objectName,
                                const std::string& token);

// A download address accepted for `ownerUid`: https on the storage host at port 443, no user
// or fragment, the path /v0/b/<bucket>/o/<object name> where the name is a Cloud Orbit object
// of the owner or a shared copy orb_vesh/<owner>/<valid id>/<file id>, and exactly the query
// keys alt=media and a non-empty token. Returns the decoded object name; FormatError "Invalid
// shared file location" otherwise.
std::string diroValidateVeshDownloadUrl(const accounts::FirebaseProjectConfig& config, std::string_view url,
                                        std::string_view ownerUid);

// Which participant a listing is about.
enum class DiroVeshSide { receiver, sender };

// A share document (the whole document object of a query row) read for `uid` on `side`.
// FormatError "Invalid VESH field", "Invalid VESH participants or metadata", "Invalid shared
// file location" or "Invalid shared file identifier" when it breaks a rule.
DiroVeshShare diroReadVeshShare(const accounts::FirebaseProjectConfig& config, const platform::Json& document,
                                DiroVeshSide side, const std::string& uid);

}  // namespace diro::cloud
