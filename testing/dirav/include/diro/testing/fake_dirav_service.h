#pragma once

// A loopback fake of the Dirav service on the fake backend: the authenticated function
// "diroDirav" (the item operations "status", "repair", "configure", "finishLocal",
// "vaultChallenge", "unlock", "respond"), the place search "searchDiroPlaces" and the download
// endpoint "/diroDiravDownload" on the functions host. It keeps per user and target a policy,
// a key, an identity and the envelope it serves; judges proofs (password and answers, room,
// a fresh fix inside the place's radius, the challenge); locks an item out after a failed
// proof (10 minutes, 30 minutes, then 24 hours), records an incident at every third failure
// in a row, and hands out grants that open downloads of the item's envelope in 206 ranges of
// the sizes a test chooses. Every range can be scripted to go wrong.
//
// The vault: one profile per user ("vaultProfile", "vaultSetup") and resumable imports
// ("vaultList" in pages, "vaultResume", "vaultBegin", "vaultChunk", "vaultFinish",
// "vaultConfirm", "vaultCancel"). A finished import becomes a protected cloud item of its
// layers (layer 1 answered with the profile, layer 3 with the key card's room) that opens like
// any other. Chunks can be scripted to fail and resume replies to report a phase.
//
//   FakeDiravService dirav(account.backend, clock);
//   dirav.putCloudFile(uid, {"cloud", "file1"}, "plain bytes");
//   dirav.protect(uid, {"cloud", "file1"}, FakeDiravPolicy::password("twelve chars", answers));
//   dirav.setPieceSizes({1024});
//   dirav.scriptRange(FakeDiravRangeFault::wrongOffset);

#include <diro/platform/crypto.h>
#include <diro/platform/json.h>
#include <diro/platform/timer.h>
#include <diro/testing/fake_firebase_backend.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace diro::testing {

struct FakeDiravTarget {
  std::string kind;
  std::string id;

  auto operator<=>(const FakeDiravTarget&) const = default;
};

// A policy as the service keeps it; the members of a "configure" policy.
struct FakeDiravPolicy {
  std::vector<int> layers;
  std::string password;
  // (question, answer) in the order the answers are expected.
  std::vector<std::pair<std::string, std::string>> questions;
  // {"name", "radius", "latitude", "longitude", ...}
  std::optional<Json> place;
  // {"sector", "wing", "hallway", "door"}
  std::optional<Json> room;
  // Present for items whose layer 1 is answered with the account's vault profile: "unlock"
  // then needs the challenge of a "vaultChallenge" first.
  std::optional<Json> profileVersion;

  Json toJson() const;
  // The policy a "configure" payload carries, or nothing when it is malformed.
  static std::optional<FakeDiravPolicy> fromJson(const Json& policy);
};

struct FakeDiravIncident {
  std::string id;
  std::string status;  // "unreviewed", "recognized", "denied"
};

struct FakeDiravItem {
  std::string owner;
  FakeDiravTarget target;
  FakeDiravPolicy policy;
  std::string phase = "ready";  // "pending" until a lock is finished
  platform::Bytes key;
  std::string identity;
  std::uint64_t bytes = 0;
  // The envelope served for a cloud or shared item.
  platform::Bytes envelope;
  int failuresInRow = 0;
  std::int64_t lockedUntil = 0;  // milliseconds since the epoch
  bool suspended = false;
  std::optional<FakeDiravIncident> incident;
  std::optional<std::string> challenge;
};

struct FakeDiravPlace {
  std::string name;
  std::string address;
  double latitude = 0;
  double longitude = 0;
};

// How the next range goes wrong.
enum class FakeDiravRangeFault {
  none,          // served as asked
  wholeBody,     // 200 with the whole envelope
  redirect,      // 302 to another address
  wrongOffset,   // a range that starts one byte later than asked
  otherTotal,    // a total one byte larger than the envelope
  pastEnd,       // a range whose last byte lies past the end of the envelope
  longBody,      // one byte more than the range announces
  shortBody,     // one byte less than the range announces
  pausedBody,    // the body's first half, then nothing until resumeBody()
};

// An import of the vault as the service keeps it.
struct FakeDiravVaultImport {
  std::string id;
  std::string name;
  std::string sha256;
  std::uint64_t bytes = 0;
  std::string reservationId;
  std::string phase = "uploading";  // "ready" once finished, "cancelled" after a cancel
  Json layers = Json::array();
  Json place;                       // null without layer 2
  std::optional<Json> keyCard;      // {"room", "roomNumber"} with layer 3
  std::map<std::size_t, std::string> chunks;  // index -> decoded bytes
  bool cardRecorded = false;

  // The entry "vaultList" gives.
  Json entry() const;
};

struct FakeDiravVaultProfile {
  std::string password;
  std::vector<std::string> answers;
};

class FakeDiravService {
 public:
  static constexpr const char* kFunction = "diroDirav";
  static constexpr const char* kPlaceFunction = "searchDiroPlaces";
  static constexpr const char* kDownload = "diroDiravDownload";
  static constexpr std::chrono::minutes kGrantLifetime{10};

  // Serves on `backend`; times (lock-outs, fixes, grants) come from `clock`.
  FakeDiravService(FakeFirebaseBackend& backend, platform::Clock& clock);

  // ---- Items ----
  // The plain bytes of a cloud file or received share, which "configure" protects.
  void putCloudFile(const std::string& uid, const FakeDiravTarget& target, std::string plain);
  // A finished lock of `policy`: a fresh key, the identity "<uid>:<kind>:<id>" and, for a cloud
  // or shared item, the envelope of its plain bytes (put before). Returns the identity.
  std::string protect(const std::string& uid, const FakeDiravTarget& target, FakeDiravPolicy policy);
  FakeDiravItem* item(const std::string& uid, const FakeDiravTarget& target);
  // The download address an unlock hands out (the service's own query beside the path).
  std::string downloadUrl(const std::string& uid, const FakeDiravTarget& target) const;

  // ---- Place search ----
  void addPlace(FakeDiravPlace place) { places_.push_back(std::move(place)); }

  // ---- Ranges ----
  // The sizes of successive ranges of a download, the last repeated; 8 MiB when none is set.
  void setPieceSizes(std::vector<std::size_t> sizes);
  // The next range (of any download) goes wrong this way; several are used in order.
  void scriptRange(FakeDiravRangeFault fault) { faults_.push_back(fault); }
  // A paused body has sent its first half and waits.
  bool bodyPaused() const;
  // Sends the rest of a paused body.
  void resumeBody();
  // The offsets asked for, in order.
  std::vector<std::uint64_t> requestedOffsets() const;

  // ---- Vault ----
  static constexpr const char* kVaultQuestionPrefix = "Vault question ";
  // A profile set up before the test, as "vaultSetup" would.
  void setVaultProfile(const std::string& uid, FakeDiravVaultProfile profile) { profiles_[uid] = std::move(profile); }
  const FakeDiravVaultProfile* vaultProfile(const std::string& uid) const;
  // An import as if begun (or finished, with phase "ready" and every chunk) before the test.
  void putVaultImport(const std::string& uid, FakeDiravVaultImport import);
  FakeDiravVaultImport* vaultImport(const std::string& uid, const std::string& id);
  // The imports of a user in the order they were made.
  std::vector<FakeDiravVaultImport> vaultImports(const std::string& uid) const;
  // Entries per "vaultList" page (10 when unset).
  void setVaultPageSize(std::size_t size) { pageSize_ = size; }
  // Every page after the first names the first page's cursor again.
  void repeatVaultCursor() { repeatCursor_ = true; }
  // The next "vaultChunk" of this index is refused once (an unavailable backend).
  void failVaultChunk(std::size_t index) { failingChunks_.push_back(index); }
  // The next "vaultResume" replies report these phases, one each, in order.
  void scriptVaultResumePhase(std::string phase) { resumePhases_.push_back(std::move(phase)); }
  // The next "vaultResume" replies answer "canBegin" false while set.
  void setVaultCanBegin(bool canBegin) { canBegin_ = canBegin; }
  // The indexes of the "vaultChunk" frames sent for an import, in order.
  std::vector<std::size_t> vaultChunksSent(const std::string& id) const;

  // ---- What was sent ----
  // The frames of "diroDirav" calls, in order.
  std::vector<Json> frames() const;

 private:
  ScriptedResponse serve(const FakeCallableRequest& call);
  ScriptedResponse operate(const std::string& uid, const std::string& operation,
                           const FakeDiravTarget& target, const Json& frame);
  ScriptedResponse configure(const std::string& uid, const FakeDiravTarget& target, const Json& frame);
  ScriptedResponse unlock(const std::string& uid, FakeDiravItem& item, const Json& proof);
  bool proofHolds(FakeDiravItem& item, const Json& proof) const;
  void recordFailure(FakeDiravItem& item);
  Json status(const std::string& uid, const FakeDiravTarget& target) const;
  ScriptedResponse searchPlaces(const FakeCallableRequest& call) const;
  ScriptedResponse download(const FakeCallableRequest& call);
  ScriptedResponse range(const FakeDiravItem& item, std::uint64_t offset);
  std::int64_t nowMillis() const;
  ScriptedResponse vault(const std::string& uid, const std::string& operation, const FakeDiravTarget& target,
                         const Json& frame);
  ScriptedResponse vaultImportOperation(const std::string& uid, const std::string& operation,
                                        const std::string& id, const Json& frame);
  Json vaultState(const FakeDiravVaultImport& import) const;
  void protectFinished(const std::string& uid, const FakeDiravVaultImport& import);

  FakeFirebaseBackend& backend_;
  platform::Clock& clock_;
  std::map<std::pair<std::string, FakeDiravTarget>, FakeDiravItem> items_;
  std::map<std::pair<std::string, FakeDiravTarget>, std::string> cloudFiles_;
  struct Grant {
    std::string uid;
    FakeDiravTarget target;
    std::chrono::system_clock::time_point expires;
  };
  std::map<std::string, Grant> grants_;
  std::vector<FakeDiravPlace> places_;
  std::vector<std::size_t> pieceSizes_;
  // The index into pieceSizes_ of the next range; a download starts again at offset 0.
  std::size_t nextPiece_ = 0;
  std::deque<FakeDiravRangeFault> faults_;
  std::vector<std::uint64_t> offsets_;
  std::size_t counter_ = 0;
  std::map<std::string, FakeDiravVaultProfile> profiles_;
  // Per user, the imports in the order they were made.
  std::map<std::string, std::vector<FakeDiravVaultImport>> imports_;
  std::size_t pageSize_ = 10;
  bool repeatCursor_ = false;
  std::vector<std::size_t> failingChunks_;
  std::deque<std::string> resumePhases_;
  bool canBegin_ = true;
};

}  // namespace diro::testing
