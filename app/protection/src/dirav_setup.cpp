/*
 * Prepares, edits and saves the Dirav lock of a local file or a cloud item. diroPrepareDiravSetup
 * settles the target, reads its status and, for a protected one, collects a grant by verification;
 * those inputs fill a DiroDiravSetup, whose fields the dialog edits. Saving validates the fields,
 * configures the lock at the service and, for a file without a lock, encrypts it and reports the
 * end. Saving and the GPS lookup share one busy flag, so they do not overlap.
 */
#include "dirav_send.h"

#include <diro/platform/errors.h>
#include <diro/protection/dirav_setup.h>
#include <diro/protection/dirav_verification.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <exception>

namespace diro::protection {
namespace {

using platform::Json;

using detail::send;

// The byte order follows the machine, which makes no difference to a random value.
std::uint32_t secureRandom() {
  const platform::Bytes bytes = platform::randomBytes(4);
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data(), sizeof value);
  return value;
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(" \t\r\n\f\v");
  return text.substr(first, last - first + 1);
}

// UTF-16 code units of UTF-8 text: one per character, two for those beyond U+FFFF.
std::size_t utf16Length(const std::string& text) {
  std::size_t units = 0;
  for (unsigned char byte : text) {
    // Continuation bytes (10xxxxxx) add nothing, and a lead byte from 0xF0 starts a four-byte
    // character, a surrogate pair in UTF-16. C3 A9 counts 1 and F0 9F 98 80 counts 2.
    if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
  }
  return units;
}

std::optional<double> parsedReal(const std::string& text) {
  const std::string value = trimmed(text);
  if (value.empty()) return std::nullopt;
  double parsed = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
  // The whole trimmed text must be a number: " 25 " gives 25, while "25 m" stops early and is
  // refused. from_chars ignores the locale, so the decimal sign is a point.
  if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
  return parsed;
}

// The integer 25 becomes "25" and the real 25.0 becomes "25.0", both readable by parsedReal. A
// value that is neither number nor string gives empty text, which parsedReal refuses.
std::string radiusText(const Json& radius) {
  if (radius.is_number_integer()) return std::to_string(radius.get<std::int64_t>());
  if (radius.is_number_float()) {
    std::string text = Json(radius).dump();
    if (text.find_first_of(".eE") == std::string::npos) text += ".0";
    return text;
  }
  return radius.is_string() ? radius.get<std::string>() : "";
}

}  // namespace

// A file that already carries an identity keeps its target, and fromIdentity throws if another
// account made it. Any other file gets a new id from the time in microseconds and a random number,
// such as f1700000000000000_42, whose characters diroIsDiravItemId accepts.
platform::Task<DiroDiravTarget> diroDiravLocalTarget(std::shared_ptr<DiroDiravClient> client,
                                                     std::filesystem::path file,
                                                     DiroDiravFlowDependencies dependencies) {
  const std::optional<std::string> identity = co_await diroLocalDiravIdentity(file);
  if (identity) co_return DiroDiravTarget::fromIdentity(*identity, client->uid());
  const auto now = dependencies.clock ? dependencies.clock->now() : std::chrono::system_clock::now();
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
  const std::uint32_t number = dependencies.random ? dependencies.random() : secureRandom();
  co_return DiroDiravTarget{"local", "f" + std::to_string(micros) + "_" + std::to_string(number)};
}

// An empty result means that the dialog closed or the unlock was cancelled; real failures throw.
// When both a file and a target are given, the file decides the target.
platform::Task<std::optional<DiroDiravSetupInputs>> diroPrepareDiravSetup(
    DiroDiravUnlocking unlocking, std::optional<std::filesystem::path> file, std::optional<DiroDiravTarget> target,
    std::string name, DiroStorageCheck storageCheck, DiroDiravFlowDependencies dependencies) {
  if (storageCheck) co_await storageCheck();
  if (file) {
    std::filesystem::path local = *file;
    target = co_await diroDiravLocalTarget(unlocking.client, std::move(local), dependencies);
  }
  if (!target) throw StateError("No Dirav target");
  const Json empty = Json::object();
  const Json status = co_await send(unlocking.client, "status", *target, empty);
  // Asked again after waits, because the dialog may close while a request or the verification is
  // running.
  if (!unlocking.shown()) co_return std::nullopt;
  // A pending local lock is finished when the file is next opened, never here.
  if (status.value("phase", Json()) == Json("pending") && target->kind != "local") {
    co_await send(unlocking.client, "repair", *target, empty);
  }
  DiroDiravSetupInputs inputs{.client = unlocking.client, .target = *target, .name = std::move(name),
                              .status = status, .grant = std::nullopt, .file = file,
                              .storageCheck = std::move(storageCheck), .verifiedRoom = std::nullopt};
  // Changing an existing lock needs a grant from a fresh verification. A reply without one is
  // refused here, before the user has filled in anything. The room is optional and spares the user
  // from choosing it again.
  if (status.value("protected", Json(false)) == Json(true)) {
    std::optional<Json> unlocked = co_await unlocking.verify(unlocking.client, *target, status);
    if (!unlocked) co_return std::nullopt;
    const auto grant = unlocked->find("grant");
    if (grant == unlocked->end() || !grant->is_string()) throw FormatError("Dirav grant missing");
    inputs.grant = grant->get<std::string>();
    const auto verifiedRoom = unlocked->find("verifiedRoom");
    if (verifiedRoom != unlocked->end() && verifiedRoom->is_object()) inputs.verifiedRoom = DiroDiravRoom::fromJson(*verifiedRoom);
  }
  if (!unlocking.shown()) co_return std::nullopt;
  co_return inputs;
}

// save and here call shared_from_this, so the object has to be owned by a shared_ptr from the
// start; otherwise they would throw std::bad_weak_ptr.
std::shared_ptr<DiroDiravSetup> DiroDiravSetup::create(DiroDiravSetupInputs inputs, Dependencies dependencies) {
  return std::shared_ptr<DiroDiravSetup>(new DiroDiravSetup(std::move(inputs), std::move(dependencies)));
}

// clock() reads dependencies_ and grant_ reads inputs_, so those two members must be declared
// ahead of openedAt_ and grant_: members are initialised in declaration order, not in the order of
// this list. openedAt_ starts the window in which saveSteps accepts the first grant.
DiroDiravSetup::DiroDiravSetup(DiroDiravSetupInputs inputs, Dependencies dependencies)
    : inputs_(std::move(inputs)), dependencies_(std::move(dependencies)), openedAt_(clock().now()),
      grant_(inputs_.grant) {
  // A target without recorded layers starts with layer 1 chosen.
  layers_ = inputs_.status.contains("layers") ? diroDiravLayers(inputs_.status) : std::vector<int>{1};
  if (inputs_.verifiedRoom) {
    room = *inputs_.verifiedRoom;
    roomConfirmed = true;
  }
  const auto place = inputs_.status.find("place");
  if (place != inputs_.status.end() && place->is_object()) {
    selectedPlace = *place;
    placeName = place->value("name", std::string());
    // The qualified name is needed because the member radiusText hides the function of the same
    // name.
    if (place->contains("radius")) radiusText = ::diro::protection::radiusText(place->at("radius"));
  }
}

platform::Clock& DiroDiravSetup::clock() const {
  return dependencies_.clock ? *dependencies_.clock : platform::systemClock();
}

bool DiroDiravSetup::hasLayer(int layer) const {
  return std::find(layers_.begin(), layers_.end(), layer) != layers_.end();
}

void DiroDiravSetup::setLayer(int layer, bool chosen) {
  // Returning when nothing changes keeps layer numbers unique in layers_ and guarantees that the
  // erase below finds its element.
  if (chosen == hasLayer(layer)) return;
  if (chosen) {
    layers_.push_back(layer);
  } else {
    layers_.erase(std::find(layers_.begin(), layers_.end(), layer));
  }
}

// Gives the first problem found, or nothing when saving may go on. Just the chosen layers are
// examined, so leftovers in the fields of an unchosen layer do not block saving.
std::optional<std::string> DiroDiravSetup::inputProblem() const {
  if (layers_.empty()) return "Choose at least one Dirav.";
  if (hasLayer(1)) {
    const bool blankAnswer =
        std::any_of(answers.begin(), answers.end(), [](const std::string& answer) { return trimmed(answer).empty(); });
    // The password is measured as typed, spaces included, while answers are trimmed for the blank
    // test. Six characters beyond U+FFFF already count as 12.
    if (utf16Length(password) < 12 || confirmation != password || blankAnswer) {
      return "Use at least 12 password characters, confirm it, and answer each question.";
    }
  }
  if (hasLayer(3) && !roomConfirmed) return "Choose your mansion room and door before saving.";
  if (hasLayer(2) && (!selectedPlace || trimmed(placeName).empty() || !parsedReal(radiusText))) {
    return "Select and name a GPS place.";
  }
  return std::nullopt;
}

// Expects fields that inputProblem has passed. `bytes` is sent for files and left out for cloud
// items.
Json DiroDiravSetup::configureMembers(std::optional<std::uint64_t> bytes) const {
  Json policy = Json::object();
  policy["layers"] = layers_;
  if (hasLayer(1)) {
    policy["password"] = password;
    Json list = Json::array();
    // questions and answers are parallel lists, so answers must be at least as long as questions.
    // Answers are sent as typed, not trimmed.
    for (std::size_t i = 0; i < questions.size(); ++i) list.push_back({{"question", questions[i]}, {"answer", answers[i]}});
    policy["questions"] = list;
  }
  if (hasLayer(2) && selectedPlace) {
    // Starts from the selected place so that its coordinates stay, then replaces name and radius
    // with what the fields hold now.
    Json place = *selectedPlace;
    place["name"] = trimmed(placeName);
    place["radius"] = parsedReal(radiusText).value_or(0);
    policy["place"] = place;
  }
  if (hasLayer(3)) policy["room"] = room.toJson();
  Json members{{"policy", policy}};
  if (grant_) members["grant"] = *grant_;
  if (bytes) members["bytes"] = *bytes;
  return members;
}

// The cancellation and client checks are repeated after the storage check, since either may have
// changed during that wait. saveSteps also passes this to the encryption as its check.
platform::Task<void> DiroDiravSetup::guard(platform::CancellationToken stop) {
  stop.throwIfCancelled();
  inputs_.client->check();
  if (inputs_.storageCheck) co_await inputs_.storageCheck();
  stop.throwIfCancelled();
  inputs_.client->check();
}

platform::Task<bool> DiroDiravSetup::save(platform::CancellationToken stop) {
  // Holds the object until the coroutine ends, even if the dialog drops its own pointer during a
  // wait.
  auto self = shared_from_this();
  if (busy_) co_return false;
  if (std::optional<std::string> problem = inputProblem()) {
    message_ = *problem;
    co_return false;
  }
  // Set before the first co_await, so a second press during the save returns false at once. Every
  // handled outcome then passes the line that clears it.
  busy_ = true;
  if (onBusy) onBusy();
  bool saved = false;
  try {
    saved = co_await saveSteps(stop);
  } catch (const platform::OperationCancelled&) {
    // The dialog went: there is nobody to tell.
  } catch (const std::exception&) {
    message_ = kSaveFailed;
  }
  busy_ = false;
  co_return saved;
}

// Every step takes the dialog's stop: once it is cancelled, the request in flight ends on the
// wire and no later step runs (above all, a local file is not encrypted for a lock that nobody
// sees saved; a lock configured but never finished stays pending and protects nothing).
platform::Task<bool> DiroDiravSetup::saveSteps(platform::CancellationToken stop) {
  co_await guard(stop);
  const bool wasProtected = inputs_.status.value("protected", Json(false)) == Json(true);
  // The grant's age is counted from opening. openedAt_ is not moved by the new verification, so
  // once the window has passed, each later save of a protected target verifies again.
  if (wasProtected && clock().now() - openedAt_ > kGrantWindow) {
    const Json empty = Json::object();
    Json fresh = co_await send(inputs_.client, "status", inputs_.target, empty, stop);
    if (!dependencies_.shown()) co_return false;
    std::optional<Json> unlocked = co_await dependencies_.verify(inputs_.client, inputs_.target, std::move(fresh));
    stop.throwIfCancelled();
    if (!unlocked) co_return false;
    const auto grant = unlocked->find("grant");
    if (grant == unlocked->end() || !grant->is_string()) throw FormatError("Dirav grant missing");
    grant_ = grant->get<std::string>();
  }
  std::optional<std::string> identity;
  if (inputs_.file) {
    std::filesystem::path file = *inputs_.file;
    // The identity is read from the file at saving time, since it decides below between encrypting
    // the file and merely changing its policy.
    identity = co_await diroLocalDiravIdentity(std::move(file));
    stop.throwIfCancelled();
  }
  std::optional<std::uint64_t> bytes;
  // An unlocked file is measured on disk. One with an identity is already an envelope, so its
  // recorded count is taken from the status instead of the size on disk.
  if (inputs_.file && !identity) {
    bytes = std::filesystem::file_size(*inputs_.file);
  } else if (inputs_.file) {
    bytes = inputs_.status.value("bytes", std::uint64_t{0});
  }
  const Json members = configureMembers(bytes);
  // Configuring comes before encryption because the reply supplies the key and identity that the
  // envelope is made with.
  const Json configured = co_await send(inputs_.client, "configure", inputs_.target, members, stop);
  inputs_.client->check();
  // A file that already had an identity keeps its envelope; for it, saving ends with the changed
  // policy.
  if (inputs_.file && !identity) {
    const std::string key = configured.at("key").get<std::string>();
    std::string newIdentity = configured.at("identity").get<std::string>();
    std::filesystem::path file = *inputs_.file;
    platform::Bytes raw = platform::base64Decode(key);
    // Lets the encryption repeat the cancellation, client and storage checks while it runs. The
    // captured pointer keeps the object alive as long as the callback exists.
    std::function<platform::Task<void>()> check = [self = shared_from_this(), stop]() { return self->guard(stop); };
    co_await diroEncryptLocalFile(std::move(file), std::move(raw), newIdentity, std::move(check),
                                  dependencies_.encryption);
    const Json finished{{"identity", newIdentity}};
    // Sent after the encrypted file is in place. If the flow stops before this, the lock stays
    // pending and diroDiravLocalBytes finishes it at the next successful opening.
    co_await send(inputs_.client, "finishLocal", inputs_.target, finished, stop);
  }
  inputs_.client->check();
  co_return dependencies_.shown();
}

// Asks for up to 10 places within 25 km of the fix. The client is checked before the call and
// again after it, so a reply is not handed on without a second check. A reply without a list
// throws, while single entries that are not objects are skipped.
platform::Task<std::vector<Json>> diroSearchDiravPlaces(DiroBackendCall call, std::shared_ptr<DiroDiravClient> client,
                                                        maps::DiroLocationFix fix, std::string query) {
  client->check();
  Json data{{"latitude", fix.latitude}, {"longitude", fix.longitude}, {"radiusMeters", 25000},
            {"searchQuery", trimmed(query)}, {"maxResults", 10}};
  std::string uid = client->uid();
  std::string function = "searchDiroPlaces";
  const Json reply = co_await call(std::move(uid), std::move(function), std::move(data));
  client->check();
  if (!reply.is_object() || !reply.contains("places") || !reply.at("places").is_array()) {
    throw FormatError("Place search reply without places");
  }
  std::vector<Json> found;
  for (const Json& place : reply.at("places")) {
    if (place.is_object()) found.push_back(place);
  }
  co_return found;
}

platform::Task<void> DiroDiravSetup::here(bool search,
                                          std::function<platform::Task<std::optional<maps::DiroLocationFix>>()> gps) {
  auto self = shared_from_this();
  if (busy_) co_return;
  busy_ = true;
  if (onBusy) onBusy();
  try {
    const std::optional<maps::DiroLocationFix> fix = co_await gps();
    // Without a fix, or with the dialog gone, the fields stay as they were and no message is set.
    if (fix && dependencies_.shown()) {
      inputs_.client->check();
      if (search) {
        auto searching = diroSearchDiravPlaces(dependencies_.call, inputs_.client, *fix, searchText);
        results = co_await std::move(searching);
      } else {
        // Replaces the whole earlier place. The radius is not lost, as configureMembers takes it
        // from radiusText. A name already typed is kept.
        selectedPlace = Json{{"latitude", fix->latitude}, {"longitude", fix->longitude}};
        if (trimmed(placeName).empty()) placeName = "My place";
        message_ = "Current GPS place selected.";
      }
    }
  } catch (const std::exception&) {
    message_ = kGpsFailed;
  }
  busy_ = false;
}

// An index past the end is ignored, for example a press that arrives after the list was cleared. A
// result without a text name leaves placeName unchanged.
void DiroDiravSetup::chooseResult(std::size_t index) {
  if (index >= results.size()) return;
  const Json result = results[index];
  selectedPlace = Json{{"latitude", result.value("latitude", Json())}, {"longitude", result.value("longitude", Json())}};
  if (result.contains("name") && result.at("name").is_string()) placeName = result.at("name").get<std::string>();
  results.clear();
}

}  // namespace diro::protection
