// The vault side of the fake Dirav service: profiles, listing pages and resumable imports.

#include <diro/testing/fake_dirav_service.h>

#include <diro/protection/dirav_room.h>

#include <algorithm>
#include <regex>

namespace diro::testing {
namespace {

ScriptedResponse refused(const std::string& status, const std::string& message) {
  return FakeFirebaseBackend::callableError(status, message);
}

// Anything but an array gives false, and entries that are not integers are passed over.
bool hasLayer(const Json& layers, int layer) {
  return layers.is_array() && std::any_of(layers.begin(), layers.end(), [layer](const Json& value) {
           return value.is_number_integer() && value.get<int>() == layer;
         });
}

std::vector<std::size_t> receivedOf(const FakeDiravVaultImport& import) {
  std::vector<std::size_t> received;
  for (const auto& [index, bytes] : import.chunks) received.push_back(index);
  return received;
}

}  // namespace

// The reservation is listed only while the import is unfinished; vaultState adds it back for every
// phase.
Json FakeDiravVaultImport::entry() const {
  Json entry = {{"id", id},         {"name", name},     {"bytes", bytes}, {"sha256", sha256},
                {"phase", phase},   {"layers", layers}, {"place", place}};
  if (phase != "ready") entry["reservationId"] = reservationId;
  return entry;
}

const FakeDiravVaultProfile* FakeDiravService::vaultProfile(const std::string& uid) const {
  auto found = profiles_.find(uid);
  return found == profiles_.end() ? nullptr : &found->second;
}

void FakeDiravService::putVaultImport(const std::string& uid, FakeDiravVaultImport import) {
  // Done while the import is still whole, since the next line moves it into the list.
  if (import.phase == "ready") protectFinished(uid, import);
  imports_[uid].push_back(std::move(import));
}

// The pointer leads into the account's vector and may dangle after the next import is added. An
// account seen for the first time gets an empty list.
FakeDiravVaultImport* FakeDiravService::vaultImport(const std::string& uid, const std::string& id) {
  auto& imports = imports_[uid];
  auto found = std::find_if(imports.begin(), imports.end(), [&id](const auto& import) { return import.id == id; });
  return found == imports.end() ? nullptr : &*found;
}

// Returns copies, so later requests do not change what a test already holds.
std::vector<FakeDiravVaultImport> FakeDiravService::vaultImports(const std::string& uid) const {
  auto found = imports_.find(uid);
  return found == imports_.end() ? std::vector<FakeDiravVaultImport>{} : found->second;
}

// Lists attempts, not successes: a chunk refused once and sent again appears twice, in the order
// of the calls.
std::vector<std::size_t> FakeDiravService::vaultChunksSent(const std::string& id) const {
  std::vector<std::size_t> sent;
  for (const Json& frame : frames()) {
    if (frame.value("operation", "") == "vaultChunk" && frame["target"].value("id", "") == id) {
      sent.push_back(frame.value("index", std::size_t{0}));
    }
  }
  return sent;
}

// Adds to the entry what a client needs to go on: which chunks have arrived, the reservation and,
// for an import with layer 3, the key card.
Json FakeDiravService::vaultState(const FakeDiravVaultImport& import) const {
  Json state = import.entry();
  state["found"] = true;
  state["received"] = receivedOf(import);
  state["reservationId"] = import.reservationId;
  state["needsReservation"] = import.reservationId.empty();
  if (import.keyCard) state["keyCard"] = *import.keyCard;
  return state;
}

// A finished import is a protected cloud file of its layers.
void FakeDiravService::protectFinished(const std::string& uid, const FakeDiravVaultImport& import) {
  // Joins the chunks into a cloud file, turns the layers into a policy and protects the file under
  // the import's id. From then on unlock and status treat it like other protected items.
  const FakeDiravTarget target{"cloud", import.id};
  std::string plain;
  for (const auto& [index, bytes] : import.chunks) plain += bytes;
  // Must come before protect, which throws for a cloud target without stored bytes.
  putCloudFile(uid, target, plain);
  FakeDiravPolicy policy;
  for (const Json& layer : import.layers) policy.layers.push_back(layer.get<int>());
  if (hasLayer(import.layers, 1)) {
    const FakeDiravVaultProfile* profile = vaultProfile(uid);
    policy.password = profile ? profile->password : std::string();
    // The service asks three of the thirty profile answers.
    for (std::size_t index = 0; profile && index < 3 && index < profile->answers.size(); ++index) {
      // Questions are numbered from 1, so the first profile answer belongs to question 1. The
      // answers are copied, so a later vaultSetup does not change items already protected.
      policy.questions.emplace_back(kVaultQuestionPrefix + std::to_string(index + 1), profile->answers[index]);
    }
    // A set version makes proofHolds demand a challenge, so the client must call vaultChallenge
    // before each unlock attempt that gets checked.
    policy.profileVersion = Json(1);
  }
  if (hasLayer(import.layers, 2) && import.place.is_object()) policy.place = import.place;
  // The room to prove is the one on the key card that vaultBegin returned.
  if (hasLayer(import.layers, 3) && import.keyCard) policy.room = (*import.keyCard)["room"];
  protect(uid, target, std::move(policy));
}

ScriptedResponse FakeDiravService::vault(const std::string& uid, const std::string& operation,
                                         const FakeDiravTarget& target, const Json& frame) {
  if (target.kind != "cloud") return refused("INVALID_ARGUMENT", "The vault holds cloud items.");
  // The id "profile" stands for the account's own vault settings and listing; every other id names
  // an import.
  if (target.id != "profile") return vaultImportOperation(uid, operation, target.id, frame);
  if (operation == "vaultProfile") return FakeFirebaseBackend::result({{"setup", profiles_.count(uid) > 0}});
  if (operation == "vaultSetup") {
    const bool answers = frame.contains("answers") && frame["answers"].is_array() && frame["answers"].size() == 30;
    const bool password = frame.contains("password") && frame["password"].is_string() &&
                          frame["password"].get<std::string>().size() >= 12;
    if (!answers || !password) return refused("INVALID_ARGUMENT", "Invalid vault profile.");
    // A second setup replaces the profile.
    profiles_[uid] = {frame["password"].get<std::string>(), frame["answers"].get<std::vector<std::string>>()};
    return FakeFirebaseBackend::result(Json::object());
  }
  if (operation == "vaultList") {
    std::vector<Json> listed;
    for (const FakeDiravVaultImport& import : imports_[uid]) {
      // Cancelled imports stay stored but are left out before paging, so they do not use up room
      // on a page.
      if (import.phase != "cancelled") listed.push_back(import.entry());
    }
    std::size_t page = 0;
    if (frame.contains("cursor")) {
      const std::string cursor = frame.value("cursor", "");
      if (cursor.rfind("page-", 0) != 0) return refused("INVALID_ARGUMENT", "Unknown cursor.");
      // Takes the number after "page-", so "page-2" gives 2; without a cursor the listing starts
      // at page 0.
      page = std::stoul(cursor.substr(5));
    }
    // With five files and a page size of 2, page 1 covers indexes 2 and 3 and names "page-2" next;
    // page 2 holds the last file and has no cursor. A page past the end is empty, because both
    // bounds stop at the list's size.
    const std::size_t start = std::min(listed.size(), page * pageSize_);
    const std::size_t end = std::min(listed.size(), start + pageSize_);
    Json reply = {{"files", Json(std::vector<Json>(listed.begin() + static_cast<std::ptrdiff_t>(start),
                                                   listed.begin() + static_cast<std::ptrdiff_t>(end)))}};
    // With repeatCursor_ set the cursor is "page-1" whichever page was served, so a client
    // following it is sent back to the same page.
    if (end < listed.size()) reply["nextCursor"] = "page-" + std::to_string(repeatCursor_ ? 1 : page + 1);
    return FakeFirebaseBackend::result(reply);
  }
  return refused("INVALID_ARGUMENT", "Unknown vault operation.");
}

// Resuming and beginning work for an unknown id; the operations after them need an existing
// import.
ScriptedResponse FakeDiravService::vaultImportOperation(const std::string& uid, const std::string& operation,
                                                        const std::string& id, const Json& frame) {
  FakeDiravVaultImport* import = vaultImport(uid, id);
  if (operation == "vaultResume") {
    Json reply = import ? vaultState(*import) : Json{{"found", false}, {"id", id}, {"received", Json::array()}};
    reply["canBegin"] = canBegin_;
    // Each resume uses up one scripted phase, in order. Only the reply changes; the stored import
    // keeps its real phase.
    if (!resumePhases_.empty()) {
      reply["phase"] = resumePhases_.front();
      resumePhases_.pop_front();
    }
    return FakeFirebaseBackend::result(reply);
  }
  if (operation == "vaultBegin") {
    static const std::regex kReservation("^[a-zA-Z0-9_-]+$");
    const std::string reservation = frame.value("reservationId", "");
    const Json policy = frame.value("policy", Json::object());
    // Checked on every begin, including a repeated one for an import that already exists.
    if (!std::regex_match(reservation, kReservation) || !policy.contains("layers") || !policy["layers"].is_array() ||
        policy["layers"].empty()) {
      return refused("INVALID_ARGUMENT", "Invalid vault import.");
    }
    // Beginning again with a known id keeps its chunks, name, size and layers and only takes the
    // new reservation, so an interrupted upload can go on where it stopped.
    if (!import) {
      FakeDiravVaultImport created;
      created.id = id;
      created.name = frame.value("name", "");
      created.sha256 = frame.value("sha256", "");
      created.bytes = frame.value("bytes", std::uint64_t{0});
      created.layers = policy["layers"];
      created.place = policy.value("place", Json());
      if (hasLayer(created.layers, 3)) {
        // Every import with layer 3 gets the same room, so a test knows in advance which room the
        // proof must name.
        const protection::DiroDiravRoom room{2, 5, 7, 3};
        created.keyCard = Json{{"room", room.toJson()}, {"roomNumber", protection::diroDiravRoomNumber(room)}};
      }
      imports_[uid].push_back(std::move(created));
      import = &imports_[uid].back();
    }
    import->reservationId = reservation;
    Json reply = vaultState(*import);
    return FakeFirebaseBackend::result(reply);
  }
  if (!import) return refused("NOT_FOUND", "No such vault import.");
  if (operation == "vaultChunk") {
    // A missing index counts as 0. Sending an index again overwrites its bytes, so a retry never
    // doubles content.
    const std::size_t index = frame.value("index", std::size_t{0});
    auto failing = std::find(failingChunks_.begin(), failingChunks_.end(), index);
    if (failing != failingChunks_.end()) {
      // Each entry fails one attempt and is then removed, so the retry goes through unless the
      // index was listed twice.
      failingChunks_.erase(failing);
      return refused("UNAVAILABLE", "The vault is busy.");
    }
    if (import->phase == "ready" || import->phase == "cancelled") {
      return refused("FAILED_PRECONDITION", "This import takes no chunks.");
    }
    import->chunks[index] = platform::asString(platform::base64Decode(frame.value("content", "")));
    return FakeFirebaseBackend::result(Json::object());
  }
  // An incomplete import is not an error: the reply carries the unchanged phase, and the client
  // can send what is missing and finish again.
  if (operation == "vaultFinish") {
    std::string plain;
    // The hash below fits only if the chunks come out in the order of their index.
    for (const auto& [index, bytes] : import->chunks) plain += bytes;
    import->cardRecorded = frame.value("cardRecorded", false);
    // Both the hash and the length given at begin must match the joined chunks.
    const bool complete = platform::sha256Hex(plain) == import->sha256 && plain.size() == import->bytes;
    // Layer 3 also needs the client's word that the key card was recorded; without that layer it
    // is not asked for.
    const bool carded = !hasLayer(import->layers, 3) || import->cardRecorded;
    // Comes before the phase changes, because protectFinished would otherwise build the policy
    // with an empty password and no questions.
    if (hasLayer(import->layers, 1) && !vaultProfile(uid)) return refused("FAILED_PRECONDITION", "Set up the vault profile first.");
    // An import that is already ready is not protected again, which would give it a new key and
    // drop its lock-out state.
    if (import->phase != "cancelled" && complete && carded && import->phase != "ready") {
      import->phase = "ready";
      protectFinished(uid, *import);
    }
    return FakeFirebaseBackend::result({{"phase", import->phase}, {"id", import->id}, {"sha256", import->sha256}});
  }
  // Reads the outcome without changing it, so a client that lost the reply to vaultFinish can ask
  // again.
  if (operation == "vaultConfirm") {
    return FakeFirebaseBackend::result({{"phase", import->phase}, {"id", import->id}, {"sha256", import->sha256}});
  }
  // The import is only marked, not removed: it leaves the listing, takes no more chunks and can no
  // longer become ready.
  if (operation == "vaultCancel") {
    if (import->phase == "ready") return refused("FAILED_PRECONDITION", "A protected copy is not cancelled.");
    import->phase = "cancelled";
    return FakeFirebaseBackend::result(Json::object());
  }
  return refused("INVALID_ARGUMENT", "Unknown vault operation.");
}

}  // namespace diro::testing
