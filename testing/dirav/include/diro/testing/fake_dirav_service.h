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
};

}  // namespace diro::testing
