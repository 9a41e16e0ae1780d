/*
 * Moves a phone file into the account's cloud vault so that an interrupted import can be resumed,
 * and can delete the phone copy afterwards. begin reads the file, proves that it stayed unchanged,
 * and stores a record under the account and path before asking the service; upload sends the
 * missing chunks and finishes; the record is dropped once the service confirms. That record and
 * the service's state share one id, which ties a later attempt to the earlier one. Deletion asks
 * the service again and proves the file twice, before and after moving it aside.
 */
#include "dirav_send.h"

#include <diro/accounts/diro_auth_controller.h>
#include <diro/cloud/byte_stream.h>
#include <diro/cloud/orb_download.h>
#include <diro/platform/errors.h>
#include <diro/platform/preferences.h>
#include <diro/platform/unique_fd.h>
#include <diro/platform/worker.h>
#include <diro/protection/dirav_envelope.h>
#include <diro/protection/dirav_vault.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>

namespace diro::protection {
namespace {

using platform::Json;
using platform::UtcTime;

using detail::send;

// Target id for requests about the vault as a whole. Ids from newImportId continue with digits
// after the "v", so they cannot equal it.
constexpr const char* kProfileId = "profile";
// Pieces of a file read into memory between two account checks.
constexpr std::size_t kReadPieceBytes = 4u * 1024u * 1024u;

const DiroDiravTarget kProfileTarget{"cloud", kProfileId};

// The defaults stand for a path whose status could not be read: neither existing nor regular.
struct FileStatus {
  bool exists = false;
  bool regular = false;
  std::uint64_t size = 0;
  UtcTime modified{};
  UtcTime changed{};
};

// Nanoseconds are cut to whole microseconds: 1 s and 1999 ns give 1000001. All compared times pass
// through here, so equal file times remain equal.
UtcTime microsOf(const timespec& time) {
  return UtcTime(std::chrono::microseconds(static_cast<std::int64_t>(time.tv_sec) * 1000000 + time.tv_nsec / 1000));
}

// The status of `path`, of its link itself when `follow` is false.
FileStatus statusOf(const std::filesystem::path& path, bool follow) {
  struct stat info {};
  FileStatus status;
  if ((follow ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) != 0) return status;
  status.exists = true;
  status.regular = S_ISREG(info.st_mode);
  status.size = static_cast<std::uint64_t>(info.st_size);
  status.modified = microsOf(info.st_mtim);
  status.changed = microsOf(info.st_ctim);
  return status;
}

// One piece of an open file; empty at its end.
platform::Bytes readPiece(int fd, std::size_t most) {
  platform::Bytes piece(most);
  while (true) {
    const ssize_t got = ::read(fd, piece.data(), most);
    // A signal may interrupt the read before any byte arrives; that is retried, not reported. A
    // short read shrinks the piece, and an empty piece tells the caller that the file has ended.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw platform::FileSystemError("Cannot read the file");
    piece.resize(static_cast<std::size_t>(got));
    return piece;
  }
}

// A missing key or a value of another type gives the fallback instead of an exception, so damaged
// records and odd replies fail at the comparisons made by the callers.
std::string textOr(const Json& map, const char* key, std::string fallback = {}) {
  auto found = map.find(key);
  return found != map.end() && found->is_string() ? found->get<std::string>() : fallback;
}

// Accepts the JSON value true alone; 1 or "true" counts as false.
bool isTrue(const Json& map, const char* key) {
  auto found = map.find(key);
  return found != map.end() && found->is_boolean() && found->get<bool>();
}

bool hasLayer(const Json& layers, int layer) {
  if (!layers.is_array()) return false;
  return std::any_of(layers.begin(), layers.end(),
                     [layer](const Json& value) { return value.is_number_integer() && value.get<int>() == layer; });
}

// Keys in the reply win, and keys it does not mention stay. The merge is shallow: a nested object
// is replaced whole.
void mergeInto(Json& state, const Json& reply) {
  if (!state.is_object()) state = Json::object();
  for (const auto& [key, value] : reply.items()) state[key] = value;
}

// A reply that confirms the protected copy of the import.
bool confirms(const Json& reply, const DiroDiravImport& import) {
  // The hash is compared besides the id, so a ready copy with other content does not count as this
  // import's.
  return reply.is_object() && textOr(reply, "phase") == "ready" && textOr(reply, "id") == import.target.id &&
         textOr(reply, "sha256") == import.sha256;
}

std::uint32_t secureRandom() {
  const platform::Bytes bytes = platform::randomBytes(4);
  // Each byte is widened before shifting, because a plain byte would be promoted to int and
  // shifting it by 24 could reach the sign bit.
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) | bytes[3];
}

std::int64_t microsSinceEpoch(platform::Clock& clock) {
  return std::chrono::duration_cast<std::chrono::microseconds>(clock.now().time_since_epoch()).count();
}

// canonical follows every link and fails when the path does not exist, so the result is the file's
// real location at this moment.
std::filesystem::path resolvedOrThrow(const std::filesystem::path& path, const char* unavailable) {
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::canonical(path, error);
  if (error) throw StateError(unavailable);
  return resolved;
}

}  // namespace

std::shared_ptr<DiroDiravVault> DiroDiravVault::auth(std::shared_ptr<accounts::DiroAuthController> controller,
                                                     DiroDiravDependencies client,
                                                     DiroDiravVaultDependencies dependencies) {
  return create(DiroDiravClient::auth(std::move(controller), std::move(client)), std::move(dependencies));
}

// The methods keep the vault alive through shared_from_this, so it is handed out in a shared_ptr.
// A null client is refused here, and the other methods use client_ without testing it.
std::shared_ptr<DiroDiravVault> DiroDiravVault::create(std::shared_ptr<DiroDiravClient> client,
                                                       DiroDiravVaultDependencies dependencies) {
  if (!client) throw StateError("Sign in to use Dirav.");
  return std::shared_ptr<DiroDiravVault>(new DiroDiravVault(std::move(client), std::move(dependencies)));
}

DiroDiravVault::DiroDiravVault(std::shared_ptr<DiroDiravClient> client, DiroDiravVaultDependencies dependencies)
    : client_(std::move(client)), dependencies_(std::move(dependencies)) {}

platform::PreferenceStore& DiroDiravVault::preferences() const {
  return dependencies_.preferences ? *dependencies_.preferences : platform::PreferenceStore::shared();
}

platform::Clock& DiroDiravVault::clock() const {
  return dependencies_.clock ? *dependencies_.clock : platform::systemClock();
}

std::uint32_t DiroDiravVault::random() const {
  return dependencies_.random ? dependencies_.random() : secureRandom();
}

std::string DiroDiravVault::newImportId() const {
  return "v" + std::to_string(microsSinceEpoch(clock())) + "_" + std::to_string(random());
}

// An upload identifier of this phone's own making: "r" and 32 lowercase hex digits of secure
// randomness. The service only needs it opaque and unique per upload.
std::string DiroDiravVault::newReservationId() const {
  return "r" + platform::hexEncode(platform::randomBytes(16));
}

// Reduces a policy to what decides whether a stored record still fits: the layers and, with layer
// 2, the place. A changed password, question or room therefore does not alter the fingerprint.
std::string DiroDiravVault::policyFingerprint(const Json& policy) {
  std::vector<int> layers;
  if (policy.contains("layers") && policy["layers"].is_array()) {
    for (const Json& layer : policy["layers"]) {
      if (layer.is_number_integer()) layers.push_back(layer.get<int>());
    }
  }
  // Sorting makes the layers [3, 1] and [1, 3] give the same fingerprint.
  std::sort(layers.begin(), layers.end());
  // OrderedJson writes keys in the order they were added. Changing that order or the key names
  // would change the hash, and fingerprints already stored would stop matching.
  platform::OrderedJson normal;
  normal["layers"] = layers;
  if (std::find(layers.begin(), layers.end(), 2) != layers.end()) {
    const Json place = policy.contains("place") && policy["place"].is_object() ? policy["place"] : Json::object();
    auto real = [&place](const char* key) -> platform::OrderedJson {
      auto found = place.find(key);
      if (found == place.end() || !found->is_number()) return nullptr;
      // Read as double so that 25 and 25.0 produce the same text and the same hash.
      return found->get<double>();
    };
    platform::OrderedJson area;
    area["name"] = place.contains("name") ? platform::OrderedJson(place["name"]) : platform::OrderedJson(nullptr);
    area["latitude"] = real("latitude");
    area["longitude"] = real("longitude");
    area["radius"] = real("radius");
    normal["place"] = std::move(area);
  }
  return platform::sha256Hex(normal.dump());
}

// Contains the uid, so accounts on one phone keep separate records, and the hash of the resolved
// path, so several routes to one file share a record. cancel depends on the prefix, uid and dot
// standing first.
std::string DiroDiravVault::recordKey(const std::filesystem::path& resolved) const {
  return std::string(kDiravImportRecordPrefix) + client_->uid() + "." + platform::sha256Hex(resolved.string());
}

// A thrown error and a refused write end alike. Callers go on to the service after this has
// succeeded, so an id the service knows can also be found on the phone.
platform::Task<void> DiroDiravVault::storeRecord(std::string key, Json record) {
  bool stored = false;
  try {
    platform::PreferenceWrite writing = preferences().setString(key, record.dump());
    stored = co_await writing;
  } catch (const std::exception&) {
    stored = false;
  }
  if (!stored) throw StateError("Cannot save the resumable import identity.");
}

void DiroDiravVault::forget(const std::string& key) {
  try {
    preferences().remove(key);
  } catch (const std::exception&) {
    // A record that cannot be removed only offers a resume the service no longer needs.
  }
}

// ---- Profile and listing -----------------------------------------------------------------------

platform::Task<Json> DiroDiravVault::profile() {
  auto self = shared_from_this();
  const Json empty = Json::object();
  Json reply = co_await send(client_, "vaultProfile", kProfileTarget, empty);
  co_return reply;
}

platform::Task<void> DiroDiravVault::setup(std::string password, std::vector<std::string> answers) {
  auto self = shared_from_this();
  const Json payload{{"password", std::move(password)}, {"answers", std::move(answers)}};
  co_await send(client_, "vaultSetup", kProfileTarget, payload);
}

platform::Task<std::vector<Json>> DiroDiravVault::files() {
  auto self = shared_from_this();
  std::vector<Json> entries;
  // Cursors already followed. A service that repeats one would keep the loop running and the list
  // growing without end, so a repeat throws and the entries gathered so far are discarded.
  std::set<std::string> cursors;
  Json payload = Json::object();
  while (true) {
    const Json reply = co_await send(client_, "vaultList", kProfileTarget, payload);
    if (reply.contains("files") && reply["files"].is_array()) {
      for (const Json& entry : reply["files"]) {
        if (entry.is_object()) entries.push_back(entry);
      }
    }
    auto next = reply.find("nextCursor");
    // A page without a text cursor is the last one.
    if (next == reply.end() || !next->is_string()) break;
    const std::string cursor = next->get<std::string>();
    if (!cursors.insert(cursor).second) throw StateError("Dirav returned a repeated page. Refresh the vault.");
    payload = Json{{"cursor", cursor}};
  }
  co_return entries;
}

// ---- Beginning ---------------------------------------------------------------------------------

platform::Task<std::shared_ptr<DiroDiravImport>> DiroDiravVault::begin(std::filesystem::path file, Json policy,
                                                                       std::optional<Json> pending,
                                                                       platform::CancellationToken stop) {
  auto self = shared_from_this();
  // Passed to beginOnce by reference. It stays valid because begin waits for beginOnce to end
  // before leaving.
  bool cancelled = false;
  std::shared_ptr<DiroDiravImport> import = co_await beginOnce(file, policy, pending, cancelled, stop);
  if (!cancelled) co_return import;
  // The service cancelled the import this file was recorded with: start once more afresh. A
  // service that keeps answering "cancelled" would otherwise be asked for ever.
  cancelled = false;
  // The second attempt gets no pending entry, and the first has already tried to forget the
  // record, so beginOnce normally makes a new id.
  std::optional<Json> none;
  import = co_await beginOnce(file, policy, none, cancelled, stop);
  if (cancelled) throw StateError("The resumable cloud import is unavailable.");
  co_return import;
}

// Runs in a fixed order: prove the file and read it whole, choose the id, store the record, ask
// the service, then begin if needed. Returns null with `cancelled` set when the service has
// cancelled this id; other failures throw. Cancellation and client are checked again after the
// waits.
platform::Task<std::shared_ptr<DiroDiravImport>> DiroDiravVault::beginOnce(std::filesystem::path file, Json policy,
                                                                           std::optional<Json> pending,
                                                                           bool& cancelled,
                                                                           platform::CancellationToken stop) {
  stop.throwIfCancelled();
  client_->check();
  // Looks at the chosen path itself, so a symbolic link is refused even when it leads to a regular
  // file. Links in parent directories are resolved on the next line.
  if (!statusOf(file, false).regular) throw StateError("Choose a regular file.");
  const std::filesystem::path resolved = resolvedOrThrow(file, "Choose a regular file.");
  client_->check();
  // Taken before the first byte is read and compared with a second status afterwards; together
  // they enclose the whole read.
  const FileStatus first = statusOf(resolved, true);
  auto identifying = diroDiravFileIdentity(resolved, dependencies_.identity);
  std::optional<std::string> identity = co_await std::move(identifying);
  stop.throwIfCancelled();
  client_->check();
  if (!first.regular) throw StateError("Choose a regular file.");
  // Tested before reading, so an oversized file does not fill memory. Empty files are refused,
  // which also gives upload at least one chunk.
  if (first.size == 0 || first.size > kDiravMaxPlainBytes) throw StateError("Choose a file up to 64 MiB.");

  auto bytes = std::make_shared<platform::Bytes>();
  {
    // O_NOFOLLOW makes the open fail if the resolved file has been replaced by a link in the
    // meantime. The descriptor is closed at the end of this block, also when something in it
    // throws.
    platform::UniqueFd fd(::open(resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.valid()) throw platform::FileSystemError("Cannot read the file");
    const int raw = fd.get();
    while (true) {
      // The read runs on a worker, so a slow disk does not hold up the thread that runs this
      // coroutine. The plain descriptor number stays valid because fd outlives every wait in the
      // loop.
      auto reading = platform::runOnWorker([raw] { return readPiece(raw, kReadPieceBytes); });
      platform::Bytes piece = co_await std::move(reading);
      stop.throwIfCancelled();
      client_->check();
      if (piece.empty()) break;
      // The size limit is applied again to what really arrives, as the file may have grown since
      // its status was read.
      if (bytes->size() + piece.size() > kDiravMaxPlainBytes) throw StateError("File is too large.");
      bytes->insert(bytes->end(), piece.begin(), piece.end());
    }
  }

  const FileStatus second = statusOf(resolved, true);
  auto identifyingAgain = diroDiravFileIdentity(resolved, dependencies_.identity);
  std::optional<std::string> identityAgain = co_await std::move(identifyingAgain);
  stop.throwIfCancelled();
  client_->check();
  // The change time is compared as well as the modification time, because a program can set the
  // latter back after an edit. The identity shows whether the path still leads to the same file.
  if (bytes->size() != first.size || second.size != first.size || second.modified != first.modified ||
      second.changed != first.changed || identityAgain != identity) {
    throw StateError("This file changed. Select it again.");
  }
  std::optional<std::string> envelope;
  try {
    // Finding an identity means that the content is already an envelope, and importing it would
    // put one lock inside another.
    envelope = DiroDiravEnvelope::identity(*bytes);
  } catch (const std::exception&) {
    // Bytes that begin like an envelope but do not hold one are an ordinary file's.
  }
  if (envelope) throw StateError("This file already has Dirav protection. Open its existing lock first.");

  // Hashed from the bytes in memory, the same ones that upload sends, not from a second reading of
  // the file.
  const std::string sha256 = platform::sha256Hex(platform::ByteView(*bytes));
  const std::string name = resolved.filename().string();
  // A pending entry belongs to one particular content and name. Continuing it with another file
  // would mix two files under one id.
  if (pending && (textOr(*pending, "sha256") != sha256 || textOr(*pending, "name") != name)) {
    throw StateError("Select the same unchanged file to resume this import.");
  }
  const std::string fingerprint = policyFingerprint(policy);
  const std::string key = recordKey(resolved);

  std::optional<Json> kept;
  if (preferences().contains(key)) {
    const std::optional<std::string> stored = preferences().getString(key);
    Json parsed = stored ? platform::parseJsonOrDiscarded(*stored) : Json();
    // An unreadable record stops the import instead of being overwritten, since it may hold the
    // one link to an unfinished upload.
    if (!parsed.is_object()) throw StateError("The pending import record is unavailable.");
    const bool same = textOr(parsed, "uid") == client_->uid() && textOr(parsed, "sha256") == sha256 &&
                      textOr(parsed, "name") == name;
    // Without a pending entry, a changed policy makes the old record unsuitable and a new id is
    // chosen. With one, the user is resuming that import, so the fingerprint is not compared.
    if (same && (pending || textOr(parsed, "policyFingerprint") == fingerprint)) kept = std::move(parsed);
  }
  client_->check();

  // The pending entry's id comes first, then the stored record's, then a new one. Reusing an id is
  // what allows the service to recognise the chunks it already has.
  std::string id;
  if (pending && pending->contains("id") && (*pending)["id"].is_string()) {
    id = (*pending)["id"].get<std::string>();
  } else if (kept && kept->contains("id") && (*kept)["id"].is_string()) {
    id = (*kept)["id"].get<std::string>();
  } else {
    id = newImportId();
  }

  const platform::DiroLocalTimeZone& zone = dependencies_.timeZone;
  // selectedPath keeps the path as the user chose it, unresolved, so that deletePhoneCopy can
  // check where it leads later. Both times are stored as text and later compared for equality, so
  // the zone's format and parse must preserve microseconds.
  Json record{{"uid", client_->uid()},
              {"id", id},
              {"name", name},
              {"sha256", sha256},
              {"bytes", first.size},
              {"policyFingerprint", fingerprint},
              {"selectedPath", std::filesystem::absolute(file).string()},
              {"identity", identity ? Json(*identity) : Json(nullptr)},
              {"modified", zone.format(first.modified)},
              {"changed", zone.format(first.changed)}};
  // A resumed import keeps what was recorded when it was first begun.
  if (kept && textOr(*kept, "id") == id) mergeInto(record, *kept);
  // The pending entry's reservation replaces the one merged from the stored record.
  if (pending && pending->contains("reservationId") && (*pending)["reservationId"].is_string()) {
    record["reservationId"] = (*pending)["reservationId"];
  }
  // Stored before the first request that names the id. If the app stops right after that request,
  // the next begin finds the same id and can resume.
  co_await storeRecord(key, record);
  stop.throwIfCancelled();

  const DiroDiravTarget target{"cloud", id};
  const Json resumeAsk{{"bytes", first.size}};
  Json reply = co_await send(client_, "vaultResume", target, resumeAsk, stop);
  stop.throwIfCancelled();
  // Just an explicit false stops the import; a reply without this key goes on.
  if (reply.contains("canBegin") && reply["canBegin"] == Json(false)) {
    throw StateError("Dirav is finishing earlier uploads. Refresh Dirav, or resume or cancel an unfinished upload.");
  }
  if (textOr(reply, "phase") == "cancelled") {
    // The record would lead back to the cancelled id, so it is dropped before begin tries again.
    forget(key);
    cancelled = true;
    co_return nullptr;
  }
  if (textOr(reply, "phase") != "ready") {
    // The service's reservation is reused when the import was found, no new one is asked for and
    // its id is not empty. In any other case a new id is made, and it is stored before vaultBegin
    // is sent.
    const bool usable = isTrue(reply, "found") && !isTrue(reply, "needsReservation") &&
                        !textOr(reply, "reservationId").empty();
    const std::string reservation = usable ? textOr(reply, "reservationId") : newReservationId();
    record["reservationId"] = reservation;
    co_await storeRecord(key, record);
    stop.throwIfCancelled();
    const Json beginning{{"name", name},     {"bytes", first.size},          {"sha256", sha256},
                         {"reservationId", reservation}, {"policy", policy}};
    reply = co_await send(client_, "vaultBegin", target, beginning, stop);
    stop.throwIfCancelled();
  }
  // Covers both routes, the ready reply of vaultResume and the reply of vaultBegin, so no import
  // is built for another id or content.
  if (textOr(reply, "id") != id || textOr(reply, "sha256") != sha256) {
    throw StateError("Cloud import identity differs.");
  }

  auto import = std::make_shared<DiroDiravImport>();
  import->file = resolved;
  import->name = name;
  import->sha256 = sha256;
  import->bytes = bytes;
  import->target = target;
  import->state = reply;
  // Read back from the record instead of from `first`, because a resumed import keeps the times
  // noted when it was first begun. deletePhoneCopy compares the phone file with these.
  const std::optional<UtcTime> modified = zone.parse(textOr(record, "modified"));
  const std::optional<UtcTime> changed = zone.parse(textOr(record, "changed"));
  if (!modified || !changed) throw StateError("The pending import record is unavailable.");
  import->modified = *modified;
  import->changed = *changed;
  import->identity = record["identity"].is_string() ? std::optional(record["identity"].get<std::string>()) : std::nullopt;
  import->recordKey = key;
  import->selectedPath = textOr(record, "selectedPath");
  co_return import;
}

// ---- Uploading and finishing -------------------------------------------------------------------

platform::Task<Json> DiroDiravVault::upload(std::shared_ptr<DiroDiravImport> import, bool cardRecorded,
                                            std::function<void(double)> onProgress, platform::CancellationToken stop) {
  auto self = shared_from_this();
  stop.throwIfCancelled();
  client_->check();
  const Json empty = Json::object();
  // The service is asked first, since an earlier attempt may have sent some chunks or even
  // finished. A ready import is confirmed, its record is dropped and nothing is sent.
  const Json resumed = co_await send(client_, "vaultResume", import->target, empty, stop);
  stop.throwIfCancelled();
  if (!isTrue(resumed, "found")) throw StateError("The resumable cloud import is unavailable.");
  if (textOr(resumed, "phase") == "ready") {
    if (!confirms(resumed, *import)) throw StateError("Cloud import identity differs.");
    forget(import->recordKey);
    co_return resumed;
  }
  mergeInto(import->state, resumed);

  // The service wants a new reservation before accepting chunks. It is written to the existing
  // record first; without a record the upload stops, because a later attempt could not be tied to
  // it.
  if (isTrue(import->state, "needsReservation")) {
    const std::optional<std::string> stored =
        preferences().contains(import->recordKey) ? preferences().getString(import->recordKey) : std::nullopt;
    Json record = stored ? platform::parseJsonOrDiscarded(*stored) : Json();
    if (!record.is_object()) throw StateError("The resumable import identity is unavailable.");
    const std::string reservation = newReservationId();
    record["reservationId"] = reservation;
    co_await storeRecord(import->recordKey, record);
    stop.throwIfCancelled();
    // The policy is rebuilt from the layers and place in the service's state, as the policy given
    // to begin is not kept in the import. A null place is left out.
    Json policy{{"layers", import->state.value("layers", Json::array())}};
    if (import->state.contains("place") && !import->state["place"].is_null()) policy["place"] = import->state["place"];
    const Json beginning{{"name", import->name},
                         {"bytes", import->bytes->size()},
                         {"sha256", import->sha256},
                         {"reservationId", reservation},
                         {"policy", policy}};
    const Json begun = co_await send(client_, "vaultBegin", import->target, beginning, stop);
    stop.throwIfCancelled();
    mergeInto(import->state, begun);
  }
  // Layer 3 uses a key card, so the upload stops before the first chunk until the caller says it
  // has been saved or recorded.
  if (hasLayer(import->state.value("layers", Json()), 3) && !cardRecorded) {
    throw StateError("Save or record your key card first.");
  }

  std::set<std::size_t> received;
  if (import->state.contains("received") && import->state["received"].is_array()) {
    for (const Json& index : import->state["received"]) {
      // Negative or non-integer entries are ignored. A chunk missing from the set is sent again,
      // so a malformed entry costs at most a repeated upload.
      if (index.is_number_integer() && index.get<std::int64_t>() >= 0) received.insert(index.get<std::size_t>());
    }
  }
  const std::size_t size = import->bytes->size();
  // Rounds up so that a shorter last chunk is counted. With chunks of 4 bytes, 10 bytes give (10 +
  // 3) / 4 = 3 chunks of 4, 4 and 2.
  const std::size_t count = (size + kDiravVaultChunkBytes - 1) / kDiravVaultChunkBytes;
  for (std::size_t index = 0; index < count; ++index) {
    stop.throwIfCancelled();
    client_->check();
    if (!received.count(index)) {
      const std::size_t start = index * kDiravVaultChunkBytes;
      const std::size_t length = std::min(kDiravVaultChunkBytes, size - start);
      const Json chunk{{"index", index},
                       {"content", platform::base64Encode(platform::ByteView(import->bytes->data() + start, length))}};
      co_await send(client_, "vaultChunk", import->target, chunk, stop);
      stop.throwIfCancelled();
    }
    // Also reported for chunks the service already had, so a resumed upload moves up to its
    // earlier position. With three chunks the values are 1/3, 2/3 and 1.
    if (onProgress) onProgress(static_cast<double>(index + 1) / static_cast<double>(count));
  }
  Json state = import->state;
  Json finished = co_await finishPending(std::move(state), cardRecorded, stop);
  stop.throwIfCancelled();
  // Reached after finishPending has confirmed the copy. Any earlier failure leaves the record in
  // place for another attempt.
  forget(import->recordKey);
  co_return finished;
}

// Needs just the id and sha256 of `state`. The reply must be ready and repeat both, otherwise this
// throws and the import remains unfinished for the caller.
platform::Task<Json> DiroDiravVault::finishPending(Json state, bool cardRecorded, platform::CancellationToken stop) {
  auto self = shared_from_this();
  client_->check();
  const DiroDiravTarget target{"cloud", textOr(state, "id")};
  const Json payload{{"cardRecorded", cardRecorded}};
  Json reply = co_await send(client_, "vaultFinish", target, payload, stop);
  if (textOr(reply, "phase") != "ready" || textOr(reply, "id") != target.id ||
      textOr(reply, "sha256") != textOr(state, "sha256")) {
    throw StateError("Cloud protection is not confirmed yet.");
  }
  co_return reply;
}

platform::Task<void> DiroDiravVault::cancel(Json entry) {
  auto self = shared_from_this();
  const std::string id = textOr(entry, "id");
  const DiroDiravTarget target{"cloud", id};
  const Json empty = Json::object();
  // The service cancels first. If that request throws, the phone's records stay and the import can
  // still be resumed.
  co_await send(client_, "vaultCancel", target, empty);
  client_->check();
  // The entry names no local path, so its record key cannot be computed. All records of this
  // account are read and those with the same id are dropped.
  const std::string prefix = std::string(kDiravImportRecordPrefix) + client_->uid() + ".";
  for (const std::string& key : preferences().keys()) {
    if (key.rfind(prefix, 0) != 0) continue;
    const std::optional<std::string> stored = preferences().getString(key);
    const Json record = stored ? platform::parseJsonOrDiscarded(*stored) : Json();
    if (record.is_object() && textOr(record, "id") == id) forget(key);
  }
}

platform::Task<std::filesystem::path> DiroDiravVault::savePhoneCopy(Json entry, std::filesystem::path folder,
                                                                    platform::Bytes bytes) {
  auto self = shared_from_this();
  client_->check();
  // Size and hash are checked before anything is written. The count is tested for being
  // non-negative ahead of the unsigned comparison, where a negative number would turn into a huge
  // one.
  const bool matches = textOr(entry, "phase") == "ready" && entry.contains("bytes") &&
                       entry["bytes"].is_number_integer() && entry["bytes"].get<std::int64_t>() >= 0 &&
                       entry["bytes"].get<std::uint64_t>() == bytes.size() &&
                       textOr(entry, "sha256") == platform::sha256Hex(platform::ByteView(bytes));
  if (!matches) throw StateError("The cloud download does not match this file.");
  auto client = client_;
  // Holds the client, not the vault, and lets the saving code ask whether the account is still the
  // current one.
  std::function<bool()> current = [client] { return client->isCurrentAccount(); };
  const auto size = static_cast<std::int64_t>(bytes.size());
  std::shared_ptr<cloud::DiroByteStream> stream = cloud::diroByteStreamOf(platform::asString(bytes));
  std::string name = textOr(entry, "name");
  files::DiroStorageCheck anyDestination;
  cloud::DiroOrbDownloadDependencies downloading;
  auto saving = cloud::diroSaveOrbDownload(std::move(current), std::move(folder), size, std::move(name), stream,
                                           std::move(anyDestination), downloading);
  std::filesystem::path saved = co_await std::move(saving);
  co_return saved;
}

// ---- Deleting the phone copy -------------------------------------------------------------------

platform::Task<void> DiroDiravVault::proveUnchanged(const DiroDiravImport& import, std::filesystem::path path) {
  // Read without following links, so a link placed at the path does not pass as the phone file.
  const FileStatus status = statusOf(path, false);
  if (!status.regular) throw StateError("The phone file changed. It was kept.");
  auto identifying = diroDiravFileIdentity(path, dependencies_.identity);
  const std::optional<std::string> identity = co_await std::move(identifying);
  if (identity != import.identity) throw StateError("The source file or volume changed. It was kept.");
  // The change time is left out on purpose here: a rename can alter it, and this also runs on the
  // file after it was moved aside. deletePhoneCopy compares it before the move.
  if (status.size != import.bytes->size() || status.modified != import.modified) {
    throw StateError("The phone file changed. It was kept.");
  }
  std::string digest;
  try {
    // Hashing comes last, being the one step that reads the whole file. A file that cannot be read
    // is treated as changed and kept.
    auto hashing = platform::runOnWorker([path] { return platform::sha256FileHex(path); });
    digest = co_await std::move(hashing);
  } catch (const std::exception&) {
    throw StateError("The phone file changed. It was kept.");
  }
  if (digest != import.sha256) throw StateError("The phone file changed. It was kept.");
}

platform::Task<void> DiroDiravVault::deletePhoneCopy(std::shared_ptr<DiroDiravImport> import, Json finishReply) {
  auto self = shared_from_this();
  client_->check();
  // The caller's reply may be old, so after it has been checked the service is asked again, and
  // both answers must confirm the same id and hash.
  if (!confirms(finishReply, *import)) throw StateError("The protected cloud copy is not confirmed.");
  const Json empty = Json::object();
  const Json confirmed = co_await send(client_, "vaultConfirm", import->target, empty);
  if (!confirms(confirmed, *import)) throw StateError("The protected cloud copy is not confirmed.");
  // Without an identity noted at import, an exact duplicate at the same path could not be told
  // from the original, so nothing is deleted.
  if (!import->identity) throw StateError("The source identity could not be established. Keep the phone copy.");

  // The chosen path must still lead to the imported file. A link changed since then could lead
  // elsewhere, and that other file must stay.
  const std::filesystem::path selected =
      resolvedOrThrow(import->selectedPath, "The selected source location is unavailable. It was kept.");
  if (selected != import->file) throw StateError("The selected source location changed. It was kept.");
  std::error_code error;
  // The stored path was already resolved, so it has to resolve to itself. A difference means that
  // a part of it has become a link.
  if (std::filesystem::canonical(import->file, error) != import->file || error) {
    throw StateError("The source location changed.");
  }
  // Compared before the rename, which may itself set a new change time.
  if (statusOf(import->file, true).changed != import->changed) throw StateError("The phone file changed. It was kept.");
  co_await proveUnchanged(*import, import->file);
  client_->check();

  // Placed in the same directory so that the rename stays within one file system and happens in a
  // single step, without copying.
  const std::filesystem::path neighbour =
      import->file.parent_path() /
      (".dirav-delete-" + std::to_string(microsSinceEpoch(clock())) + "-" + std::to_string(random()));
  // rename replaces an existing target without asking, so a name already in use stops the
  // deletion.
  if (statusOf(neighbour, false).exists) throw StateError("Try deleting the phone copy again.");
  if (::rename(import->file.c_str(), neighbour.c_str()) != 0) {
    throw platform::FileSystemError("Cannot move the phone copy aside");
  }
  std::exception_ptr failure;
  try {
    // Proved again under the new name. A program that replaces the file at the original path after
    // the move no longer affects what is deleted, and a replacement made just before the move is
    // noticed here.
    co_await proveUnchanged(*import, neighbour);
    client_->check();
    if (::unlink(neighbour.c_str()) != 0) throw platform::FileSystemError("Cannot delete the phone copy");
  } catch (...) {
    // Kept for later because the moved file has to be dealt with before the error may leave this
    // method.
    failure = std::current_exception();
  }
  if (!failure) co_return;
  // Something new now occupies the original path, and moving the file back would overwrite it. The
  // copy stays under its temporary name, which the message gives to the user.
  if (statusOf(import->file, false).exists) {
    throw StateError("The selected phone copy was preserved at " + neighbour.string() + ".");
  }
  ::rename(neighbour.c_str(), import->file.c_str());
  std::rethrow_exception(failure);
}

}  // namespace diro::protection
