/*
 * Answers the callable requests of a Dirav client from memory: it checks the frame and its target,
 * then sends the operation to the item, configure, unlock or vault code. Items are stored per
 * account and target, and each holds its policy, key, phase and lock-out state. Protecting a cloud
 * file needs its bytes stored first, while a local item starts as pending until finishLocal names
 * its identity. A successful unlock hands out the key and a short-lived grant, which configure
 * then demands before it changes an existing policy. Failures lengthen the lock-out, and every
 * third in a row opens an incident that respond can settle.
 */
#include <diro/testing/fake_dirav_service.h>

#include <diro/protection/dirav_envelope.h>
#include <diro/protection/dirav_target.h>

#include <array>

namespace diro::testing {
namespace {

using platform::base64Encode;

ScriptedResponse refused(const std::string& status, const std::string& message) {
  return FakeFirebaseBackend::callableError(status, message);
}

// Gives nothing unless kind and id are both strings that the protection library accepts, so later
// code can use them without further checks.
std::optional<FakeDiravTarget> targetOf(const Json& frame) {
  auto target = frame.find("target");
  if (target == frame.end() || !target->is_object()) return std::nullopt;
  auto kind = target->find("kind");
  auto id = target->find("id");
  if (kind == target->end() || id == target->end() || !kind->is_string() || !id->is_string()) return std::nullopt;
  FakeDiravTarget found{kind->get<std::string>(), id->get<std::string>()};
  if (!protection::diroIsDiravKind(found.kind) || !protection::diroIsDiravItemId(found.id)) return std::nullopt;
  return found;
}

// A lock-out for each failed proof in a row: 10 minutes, 30 minutes, then a day.
std::chrono::milliseconds lockOutAfter(int failuresInRow) {
  static constexpr std::array<std::chrono::milliseconds, 3> kSchedule = {
      std::chrono::minutes(10), std::chrono::minutes(30), std::chrono::hours(24)};
  // Needs at least 1, since 0 would index before the table. One failure gives 10 minutes, two give
  // 30, and three or more stay at the last entry.
  return kSchedule[static_cast<std::size_t>(std::min(failuresInRow, 3) - 1)];
}

}  // namespace

// The handlers capture this object, so it must stay alive and in place for as long as the backend
// can call them.
FakeDiravService::FakeDiravService(FakeFirebaseBackend& backend, platform::Clock& clock)
    : backend_(backend), clock_(clock) {
  backend_.function(kFunction, [this](const FakeCallableRequest& call) { return serve(call); });
  backend_.function(kPlaceFunction, [this](const FakeCallableRequest& call) { return searchPlaces(call); });
  backend_.requestFunction(kDownload, [this](const FakeCallableRequest& call) { return download(call); });
}

// Lock-outs and the age of location fixes both read this clock, so moving it shifts them together.
std::int64_t FakeDiravService::nowMillis() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(clock_.now().time_since_epoch()).count();
}

// ---- Items ------------------------------------------------------------------------------------

void FakeDiravService::putCloudFile(const std::string& uid, const FakeDiravTarget& target, std::string plain) {
  // Replaces earlier bytes but leaves an existing item's envelope alone; only protect encrypts
  // them.
  cloudFiles_[{uid, target}] = std::move(plain);
}

// Builds a fresh item with a new random key and puts it in place of any earlier one, so old
// lock-outs, incidents and challenges go with it. configure therefore calls it only for targets
// not yet protected.
std::string FakeDiravService::protect(const std::string& uid, const FakeDiravTarget& target,
                                      FakeDiravPolicy policy) {
  FakeDiravItem item;
  item.owner = uid;
  item.target = target;
  item.policy = std::move(policy);
  item.key = platform::randomBytes(platform::kAesGcmKeyBytes);
  // Account "u1" with cloud item "abc" gives "u1:cloud:abc". The envelope is encrypted with this
  // text, so it goes to the client along with the key.
  item.identity = uid + ":" + target.kind + ":" + target.id;
  // A local item has no envelope here; configure fills in its size from the request.
  if (target.kind != "local") {
    auto plain = cloudFiles_.find({uid, target});
    if (plain == cloudFiles_.end()) throw std::logic_error("Put the cloud file before protecting it.");
    item.bytes = plain->second.size();
    item.envelope = protection::DiroDiravEnvelope::encrypt(platform::asBytes(plain->second), item.key, item.identity);
  }
  // Copied first because the next line moves the item away.
  const std::string identity = item.identity;
  items_[{uid, target}] = std::move(item);
  return identity;
}

// Points at the stored item, so changes through it last; null when the target is not protected.
FakeDiravItem* FakeDiravService::item(const std::string& uid, const FakeDiravTarget& target) {
  auto found = items_.find({uid, target});
  return found == items_.end() ? nullptr : &found->second;
}

std::string FakeDiravService::downloadUrl(const std::string& uid, const FakeDiravTarget& target) const {
  return "https://" + backend_.hosts().functionsHost + "/" + kDownload + "?owner=" + uid + "&kind=" + target.kind +
         "&id=" + target.id;
}

// Holds only calls of the main function; place searches and downloads are not among them.
std::vector<Json> FakeDiravService::frames() const {
  std::vector<Json> frames;
  for (const auto& call : backend_.calls(kFunction)) frames.push_back(call.data);
  return frames;
}

// An unprotected target gets just two fields. For a protected one the questions are listed without
// their answers, and place, profile version and incident appear only when set.
Json FakeDiravService::status(const std::string& uid, const FakeDiravTarget& target) const {
  auto found = items_.find({uid, target});
  if (found == items_.end()) return Json{{"protected", false}, {"owner", uid}};
  const FakeDiravItem& item = found->second;
  Json questions = Json::array();
  for (const auto& [question, answer] : item.policy.questions) questions.push_back(question);
  Json status = {{"protected", true},      {"phase", item.phase},         {"layers", item.policy.layers},
                 {"questions", questions}, {"suspended", item.suspended}, {"lockedUntil", item.lockedUntil},
                 {"owner", item.owner},    {"bytes", item.bytes}};
  if (item.policy.place) status["place"] = *item.policy.place;
  if (item.policy.profileVersion) status["profileVersion"] = *item.policy.profileVersion;
  if (item.incident) status["incident"] = {{"id", item.incident->id}, {"status", item.incident->status}};
  return status;
}

// ---- Operations -------------------------------------------------------------------------------

ScriptedResponse FakeDiravService::serve(const FakeCallableRequest& call) {
  const Json& frame = call.data;
  if (!frame.is_object() || !frame.contains("operation") || !frame["operation"].is_string()) {
    return refused("INVALID_ARGUMENT", "Invalid Dirav request.");
  }
  auto target = targetOf(frame);
  if (!target) return refused("INVALID_ARGUMENT", "Invalid Dirav target.");
  return operate(*call.uid, frame["operation"].get<std::string>(), *target, frame);
}

ScriptedResponse FakeDiravService::operate(const std::string& uid, const std::string& operation,
                                           const FakeDiravTarget& target, const Json& frame) {
  // These two come before the lookup because they also serve targets that are not protected yet.
  if (operation == "status") return FakeFirebaseBackend::result(status(uid, target));
  if (operation == "configure") return configure(uid, target, frame);
  // vaultChallenge shares the prefix but concerns a protected item, so it goes on to the lookup
  // below.
  if (operation.rfind("vault", 0) == 0 && operation != "vaultChallenge") return vault(uid, operation, target, frame);
  FakeDiravItem* found = item(uid, target);
  // Tested before the missing item, so an unknown operation gets INVALID_ARGUMENT whether or not
  // the target is protected.
  if (operation != "repair" && operation != "finishLocal" && operation != "vaultChallenge" &&
      operation != "unlock" && operation != "respond") {
    return refused("INVALID_ARGUMENT", "Unknown Dirav operation.");
  }
  if (!found) return refused("NOT_FOUND", "This item is not protected.");

  if (operation == "repair") {
    if (target.kind == "local") return refused("FAILED_PRECONDITION", "A local lock is finished by the phone.");
    found->phase = "ready";
    return FakeFirebaseBackend::result(Json::object());
  }
  if (operation == "finishLocal") {
    // The key must be known to exist before it is read, as indexing a constant JSON object with a
    // missing key is undefined.
    const bool matches = frame.contains("identity") && frame["identity"] == found->identity;
    // Finishing twice is refused, because the first call has already moved the phase on from
    // pending.
    if (target.kind != "local" || found->phase != "pending" || !matches) {
      return refused("FAILED_PRECONDITION", "Nothing to finish.");
    }
    found->phase = "ready";
    return FakeFirebaseBackend::result(Json::object());
  }
  if (operation == "vaultChallenge") {
    if (!found->policy.profileVersion) return refused("FAILED_PRECONDITION", "No vault profile for this item.");
    // Replaces a challenge not yet answered. The counter is shared with grants and incidents, so
    // the numbers are unique but may skip.
    found->challenge = "challenge-" + std::to_string(++counter_);
    Json questions = Json::array();
    for (const auto& [question, answer] : found->policy.questions) questions.push_back(question);
    return FakeFirebaseBackend::result({{"challenge", *found->challenge}, {"questions", questions}});
  }
  if (operation == "unlock") {
    if (!frame.contains("proof") || !frame["proof"].is_object()) return refused("INVALID_ARGUMENT", "No proof.");
    return unlock(uid, *found, frame["proof"]);
  }
  // respond
  const bool answered = frame.contains("incidentId") && frame.contains("wasMe") && frame["wasMe"].is_boolean();
  // Only respond gets this far. The id must be that of the current incident; an earlier one that
  // was replaced no longer matches.
  if (!answered || !found->incident || frame["incidentId"] != found->incident->id) {
    return refused("FAILED_PRECONDITION", "No such incident.");
  }
  const bool wasMe = frame["wasMe"].get<bool>();
  found->incident->status = wasMe ? "recognized" : "denied";
  // Suspension blocks unlock whatever the proof. Answering yes afterwards changes the incident's
  // status but does not lift it.
  if (!wasMe) found->suspended = true;
  return FakeFirebaseBackend::result({{"suspended", found->suspended}});
}

// Takes one of three ways: an existing item needs a grant, a new cloud item needs its stored file,
// and a new local item needs its size and gets back its key.
ScriptedResponse FakeDiravService::configure(const std::string& uid, const FakeDiravTarget& target,
                                             const Json& frame) {
  std::optional<FakeDiravPolicy> policy =
      frame.contains("policy") ? FakeDiravPolicy::fromJson(frame["policy"]) : std::nullopt;
  if (!policy) return refused("INVALID_ARGUMENT", "Invalid Dirav policy.");
  if (FakeDiravItem* existing = item(uid, target)) {
    // Changing a lock needs the grant of a verification of this very item.
    auto grant = frame.contains("grant") && frame["grant"].is_string()
                     ? grants_.find(frame["grant"].get<std::string>())
                     : grants_.end();
    // The grant must belong to the same account and target. It still counts at the exact moment of
    // expiry and is not used up by the change.
    if (grant == grants_.end() || grant->second.uid != uid || grant->second.target != target ||
        grant->second.expires < clock_.now()) {
      return refused("PERMISSION_DENIED", "Verify this file first.");
    }
    // Only the policy changes: key, envelope and identity stay, so no content has to be encrypted
    // again. The new policy has no profile version, so later proofs need no challenge.
    existing->policy = std::move(*policy);
    return FakeFirebaseBackend::result(Json::object());
  }
  if (target.kind != "local") {
    // Checked here because protect throws when the file is absent.
    if (!cloudFiles_.count({uid, target})) return refused("NOT_FOUND", "No such file.");
    protect(uid, target, std::move(*policy));
    return FakeFirebaseBackend::result(Json::object());
  }
  auto bytes = frame.find("bytes");
  if (bytes == frame.end() || !bytes->is_number_integer() || bytes->get<std::int64_t>() < 0 ||
      bytes->get<std::int64_t>() > static_cast<std::int64_t>(protection::kDiravMaxPlainBytes)) {
    return refused("INVALID_ARGUMENT", "Invalid file size.");
  }
  protect(uid, target, std::move(*policy));
  FakeDiravItem& created = *item(uid, target);
  // The client encrypts with the key returned below and then sends finishLocal with the same
  // identity to make the item ready.
  created.phase = "pending";
  created.bytes = bytes->get<std::uint64_t>();
  return FakeFirebaseBackend::result({{"key", base64Encode(created.key)}, {"identity", created.identity}});
}

// A refused attempt is a normal result with allowed set to false plus the item's status, not a
// callable error, so the client can read lockedUntil from it.
ScriptedResponse FakeDiravService::unlock(const std::string& uid, FakeDiravItem& item, const Json& proof) {
  // Returns before the proof is looked at, so an attempt during a lock-out neither counts as a
  // failure nor uses up the challenge.
  if (item.suspended || item.lockedUntil > nowMillis()) {
    Json reply = status(uid, item.target);
    reply["allowed"] = false;
    return FakeFirebaseBackend::result(reply);
  }
  if (!proofHolds(item, proof)) {
    // Must come before status, so that the reply already shows the new lock-out and incident.
    recordFailure(item);
    Json reply = status(uid, item.target);
    reply["allowed"] = false;
    return FakeFirebaseBackend::result(reply);
  }
  // The next failure starts again at the shortest lock-out.
  item.failuresInRow = 0;
  const std::string grant = "grant-" + std::to_string(++counter_) + "-" +
                            platform::hexEncode(platform::randomBytes(8));
  grants_[grant] = Grant{uid, item.target, clock_.now() + kGrantLifetime};
  Json reply = {{"allowed", true}, {"key", base64Encode(item.key)}, {"grant", grant}};
  // A local item gets only key and grant; a cloud item also needs the address, identity and size
  // of its envelope.
  if (item.target.kind != "local") {
    reply["url"] = downloadUrl(uid, item.target);
    reply["identity"] = item.identity;
    reply["bytes"] = item.bytes;
  }
  return FakeFirebaseBackend::result(reply);
}

void FakeDiravService::recordFailure(FakeDiravItem& item) {
  // Counted first, because lockOutAfter needs at least 1.
  ++item.failuresInRow;
  item.lockedUntil = nowMillis() + lockOutAfter(item.failuresInRow).count();
  // Opens an incident at the third, sixth and ninth failure in a row and so on, replacing the one
  // before it.
  if (item.failuresInRow % 3 == 0) {
    item.incident = FakeDiravIncident{"incident-" + std::to_string(++counter_), "unreviewed"};
  }
}

}  // namespace diro::testing
