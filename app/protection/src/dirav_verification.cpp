/*
 * Reads a file's Dirav status, a JSON object, to decide whether the file is locked, which layers
 * apply and what to tell the user, and sends the user's proof or incident answer to the service.
 * Plain functions interpret the status, and the verification object builds on them with its own
 * copy, which changes when an unlock is refused or an incident is answered. Its two coroutines
 * mark the object busy, call the client, and turn failures into a message, while cancellation goes
 * on to the caller.
 */
#include <diro/platform/errors.h>
#include <diro/protection/dirav_verification.h>

#include <cmath>

namespace diro::protection {
namespace {

using platform::Json;

// A lock time that is missing or not a number counts as 0, which lies before any present-day clock
// reading and so means no timed lock. Reading it as a double accepts whole and fractional JSON
// numbers alike.
std::int64_t lockedUntilOf(const Json& status) {
  const auto until = status.find("lockedUntil");
  if (until == status.end() || !until->is_number()) return 0;
  return static_cast<std::int64_t>(until->get<double>());
}

}  // namespace

// Rounds down even before the epoch: half a millisecond before it gives -1, where a plain cast
// would give 0.
std::int64_t diroMillisOf(std::chrono::system_clock::time_point time) {
  return std::chrono::floor<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

std::vector<int> diroDiravLayers(const Json& status) {
  std::vector<int> layers;
  const auto list = status.find("layers");
  if (list == status.end() || !list->is_array()) return layers;
  for (const Json& layer : *list) {
    // Entries that are not integers are skipped without failing the list: [1, 2.0, "3"] yields
    // just 1, since 2.0 is stored as a floating-point number.
    if (layer.is_number_integer()) layers.push_back(layer.get<int>());
  }
  return layers;
}

bool diroDiravHasLayer(const Json& status, int layer) {
  for (int present : diroDiravLayers(status)) {
    if (present == layer) return true;
  }
  return false;
}

bool diroDiravLocked(const Json& status, std::int64_t nowMillis) {
  // Suspension locks whatever the time. The time comparison is strict, so a file with lockedUntil
  // 5000 is locked at 4999 and open at 5000. Comparing as Json keeps a "suspended" of another type
  // from throwing; it simply isn't true.
  return status.value("suspended", Json(false)) == Json(true) || lockedUntilOf(status) > nowMillis;
}

bool diroDiravNeedsChallenge(const Json& status, std::int64_t nowMillis) {
  const auto version = status.find("profileVersion");
  return version != status.end() && !version->is_null() && diroDiravHasLayer(status, 1) &&
         !diroDiravLocked(status, nowMillis);
}

std::string diroDiravLockTime(std::int64_t millis, const platform::DiroLocalTimeZone& zone) {
  const platform::UtcTime instant{std::chrono::milliseconds(millis)};
  std::string text = zone.format(instant);
  // For text shaped like 2026-01-01T10:00:00, the T at index 10 becomes a space and ".000" brings
  // the 19 characters to 23. The final cut drops whatever follows the milliseconds.
  if (text.size() > 10 && text[10] == 'T') text[10] = ' ';
  if (text.find('.') == std::string::npos) text += ".000";
  return text.substr(0, 23);
}

Json diroDiravFixMap(const maps::DiroLocationFix& fix) {
  return {{"latitude", fix.latitude},
          {"longitude", fix.longitude},
          {"accuracy", fix.accuracyMeters},
          {"observedAt", std::chrono::floor<std::chrono::milliseconds>(fix.timestamp.time_since_epoch()).count()}};
}

// Parameters are taken by value because the coroutine may suspend: its frame then owns the client
// pointer, target and status until the reply arrives. Without the need for a challenge, the status
// comes back unchanged and nothing is sent.
platform::Task<Json> diroDiravChallengedStatus(std::shared_ptr<DiroDiravClient> client, DiroDiravTarget target,
                                               Json status, std::int64_t nowMillis) {
  if (!diroDiravNeedsChallenge(status, nowMillis)) co_return status;
  std::string operation = "vaultChallenge";
  Json payload = Json::object();
  const Json reply = co_await client->request(std::move(operation), std::move(target), std::move(payload));
  // Reply members overwrite status members of the same name; the others stay.
  for (const auto& [name, value] : reply.items()) status[name] = value;
  co_return status;
}

// The object must be owned by a shared_ptr from the start, since unlock and respond call
// shared_from_this.
std::shared_ptr<DiroDiravVerification> DiroDiravVerification::create(std::shared_ptr<DiroDiravClient> client,
                                                                      DiroDiravTarget target, Json status,
                                                                      platform::Clock& clock,
                                                                      platform::DiroLocalTimeZone zone) {
  return std::shared_ptr<DiroDiravVerification>(
      new DiroDiravVerification(std::move(client), std::move(target), std::move(status), clock, std::move(zone)));
}

DiroDiravVerification::DiroDiravVerification(std::shared_ptr<DiroDiravClient> client, DiroDiravTarget target,
                                             Json status, platform::Clock& clock, platform::DiroLocalTimeZone zone)
    : client_(std::move(client)), target_(std::move(target)), status_(std::move(status)), clock_(clock),
      zone_(std::move(zone)) {
  // One empty answer per question, so answers[i] belongs to questions()[i]. This runs in the body
  // because questions() reads status_, which must be initialized first.
  answers.assign(questions().size(), std::string());
}

bool DiroDiravVerification::locked() const { return diroDiravLocked(status_, nowMillis()); }

// Suspension is named first because it has no end time. The line makes sense only while locked()
// holds; without a lock time it would name the epoch.
std::string DiroDiravVerification::lockLine() const {
  if (status_.value("suspended", Json(false)) == Json(true)) return "This file is blocked.";
  return "Locked until " + diroDiravLockTime(lockedUntilOf(status_), zone_) + ".";
}

std::vector<std::string> DiroDiravVerification::questions() const {
  std::vector<std::string> texts;
  const auto list = status_.find("questions");
  if (list == status_.end() || !list->is_array()) return texts;
  // A question that isn't a string becomes an empty text rather than being dropped, which keeps
  // later questions aligned with their answers.
  for (const Json& question : *list) texts.push_back(question.is_string() ? question.get<std::string>() : "");
  return texts;
}

std::string DiroDiravVerification::placeName() const {
  const auto place = status_.find("place");
  if (place == status_.end() || !place->is_object()) return "";
  const auto name = place->find("name");
  return name != place->end() && name->is_string() ? name->get<std::string>() : "";
}

bool DiroDiravVerification::showsIncident() const {
  const auto incident = status_.find("incident");
  if (incident == status_.end() || !incident->is_object()) return false;
  // Only the owner sees an incident, and only until it is answered. A missing owner reads as null,
  // which equals no user id.
  return incident->value("status", Json()) == Json("unreviewed") && status_.value("owner", Json()) == Json(client_->uid());
}

void DiroDiravVerification::gpsReady(maps::DiroLocationFix fix) {
  fix_ = fix;
  message_ = "Fresh GPS location ready.";
}

void DiroDiravVerification::gpsDeclined() {
  fix_.reset();
  message_ = "GPS verification cancelled.";
}

// Unlike a declined request, a failed one keeps an earlier fix; unlock still checks its age.
void DiroDiravVerification::gpsFailed() { message_ = "GPS is unavailable. Try again outdoors."; }

Json DiroDiravVerification::proof() const {
  Json proof = Json::object();
  proof["password"] = password;
  Json list = Json::array();
  for (const std::string& answer : answers) list.push_back(answer);
  proof["answers"] = list;
  const auto challenge = status_.find("challenge");
  if (challenge != status_.end() && challenge->is_string()) proof["challenge"] = *challenge;
  proof["room"] = room.toJson();
  if (fix_) proof["fix"] = diroDiravFixMap(*fix_);
  return proof;
}

platform::Task<std::optional<Json>> DiroDiravVerification::unlock(platform::CancellationToken stop) {
  // Keeps this object alive while the coroutine is suspended, even if the caller lets go of it.
  auto self = shared_from_this();
  // Tested before busy_ is set, so a missing room choice neither calls onBusy nor sends a request.
  if (hasLayer(3) && !roomConfirmed) {
    message_ = kChooseRoom;
    co_return std::nullopt;
  }
  busy_ = true;
  if (onBusy) onBusy();
  std::optional<Json> result;
  try {
    client_->check();
    if (hasLayer(2)) {
      if (!fix_) throw StateError("GPS fix missing");
      // The absolute difference also rejects a fix stamped too far in the future. An age of
      // exactly kFixWindow still passes.
      const auto age = std::chrono::abs(clock_.now() - std::chrono::system_clock::time_point(fix_->timestamp));
      if (age > kFixWindow) throw StateError("GPS fix is stale.");
    }
    Json payload{{"proof", proof()}};
    std::string operation = "unlock";
    const Json reply = co_await client_->request(std::move(operation), target_, std::move(payload), stop);
    if (reply.value("allowed", Json(false)) == Json(true)) {
      Json unlocked = reply;
      if (hasLayer(3)) unlocked["verifiedRoom"] = room.toJson();
      result = std::move(unlocked);
    } else {
      // The refusal replaces the whole status, so locked() and lockLine() follow it from here on.
      status_ = reply;
      const auto until = reply.find("lockedUntil");
      if (until == reply.end() || !until->is_number()) throw FormatError("Dirav refusal without a lock time");
      message_ = "Verification failed. This file is locked until " + diroDiravLockTime(lockedUntilOf(reply), zone_) + ".";
    }
  } catch (const platform::OperationCancelled&) {
    // Whoever waited has gone: nothing is said.
    busy_ = false;
    // Rethrown so the waiter learns of the cancellation; message_ and status_ keep their earlier
    // values.
    throw;
  } catch (const std::exception&) {
    message_ = kUnavailable;
  }
  busy_ = false;
  co_return result;
}

platform::Task<void> DiroDiravVerification::respond(bool wasMe, platform::CancellationToken stop) {
  auto self = shared_from_this();
  busy_ = true;
  if (onBusy) onBusy();
  try {
    // Works on a copy, so a failed request leaves the stored incident unreviewed. A status without
    // an incident throws here and ends in the failure message below.
    Json incident = status_.at("incident");
    Json payload{{"incidentId", incident.value("id", Json())}, {"wasMe", wasMe}};
    std::string operation = "respond";
    const Json reply = co_await client_->request(std::move(operation), target_, std::move(payload), stop);
    // Only the suspension and the incident are updated. lockedUntil is left alone, so a timed lock
    // runs on after the answer.
    status_["suspended"] = reply.value("suspended", Json(false));
    incident["status"] = wasMe ? "recognized" : "denied";
    status_["incident"] = incident;
    message_ = wasMe ? "Attempt recognized. The existing lockout remains."
                     : "This file is blocked. Its encrypted contents are preserved.";
  } catch (const platform::OperationCancelled&) {
    busy_ = false;
    throw;
  } catch (const std::exception&) {
    message_ = "Could not record your response.";
  }
  busy_ = false;
}

}  // namespace diro::protection
