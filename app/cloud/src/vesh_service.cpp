/*
 * Lists, sends, opens and downloads shared files for one account, over the Firestore and Firebase
 * Storage web interfaces. Sending takes two calls: uploadFileCopy stores the file and returns a
 * DiroVeshFileCopy, and sendFileCopy then writes the share document that refers to it, so one copy
 * can go to several recipients. Requests to Firestore go through request(), which adds the token
 * and refuses replies other than 200. The account can change while a task is suspended, so check()
 * is repeated after waits before a reply is used. Public tasks hold a shared pointer to the
 * service for as long as they run.
 */
#include <diro/cloud/vesh_service.h>

#include <diro/accounts/online/online_service.h>
#include <diro/cloud/orb_download.h>
#include <diro/cloud/orb_fields.h>
#include <diro/cloud/orb_records.h>
#include <diro/cloud/orbs_service.h>
#include <diro/files/time_limit.h>
#include <diro/platform/crypto.h>
#include <diro/platform/iso_time.h>
#include <diro/platform/text_helpers.h>
#include <diro/platform/utf16_text.h>

#include "storage_upload.h"

#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>

namespace diro::cloud {
namespace {

using platform::Json;
using platform::OrderedJson;

// Builds one equality test on a text field. Flags are stored as text as well, so list() compares
// "deleted" with "false" and not with a boolean.
OrderedJson fieldFilter(const char* key, const std::string& text) {
  OrderedJson field = OrderedJson::object();
  field["field"] = OrderedJson{{"fieldPath", key}};
  field["op"] = "EQUAL";
  field["value"] = OrderedJson{{"stringValue", text}};
  return OrderedJson{{"fieldFilter", std::move(field)}};
}

std::size_t units(const std::string& text) {
  const int length = platform::utf16Length(text);
  return length < 0 ? text.size() : static_cast<std::size_t>(length);
}

}  // namespace

DiroVeshService::DiroVeshService(DiroVeshServiceSetup setup, DiroVeshDependencies dependencies)
    : uid_(std::move(setup.uid)),
      idToken_(std::move(setup.idToken)),
      client_(setup.client ? std::move(setup.client) : std::make_shared<platform::HttpClient>()),
      isCurrentAccount_(std::move(setup.isCurrentAccount)),
      dependencies_(std::move(dependencies)),
      clock_(dependencies_.clock ? dependencies_.clock : &platform::systemClock()) {}

// The tasks call shared_from_this, which works only on an object owned by a shared_ptr; an
// instance made another way would throw there.
std::shared_ptr<DiroVeshService> DiroVeshService::create(DiroVeshServiceSetup setup, DiroVeshDependencies dependencies) {
  return std::shared_ptr<DiroVeshService>(new DiroVeshService(std::move(setup), std::move(dependencies)));
}

std::string DiroVeshService::validateDownloadUrl(std::string_view url, std::string_view ownerUid) {
  return diroValidateVeshDownloadUrl(accounts::FirebaseProjectConfig::build(), url, ownerUid);
}

// A service without an isCurrentAccount_ callback counts as not current, so it refuses all work
// rather than running unchecked.
void DiroVeshService::check() const {
  if (!diroVeshValidId(uid_) || !isCurrentAccount_ || !isCurrentAccount_()) throw StateError("Account changed");
}

// Checks on both sides of the wait, so a token that arrives after an account change is not used.
// The trimmed text serves only for the blank test; the token is returned as it came.
platform::Task<std::string> DiroVeshService::token() {
  check();
  std::string token = co_await idToken_();
  check();
  if (platform::diroTrimmedText(token).empty()) throw StateError("Sign in required");
  co_return token;
}

// This is a Firestore resource name, not a URL. Requests for the document put the origin and
// "/v1/" in front of it.
std::string DiroVeshService::documentName(const std::string& shareId) const {
  return dependencies_.config.documentsName() + "/" + kOrbVesh + "/" + shareId;
}

// Does not hold the service alive by itself; the calling task has to do that until the reply is
// there.
platform::Task<platform::HttpResponse> DiroVeshService::request(std::string method, std::string url,
                                                                std::optional<OrderedJson> body) {
  const std::string bearer = co_await token();
  platform::HttpRequest request;
  request.method = std::move(method);
  request.url = std::move(url);
  request.headers.set("Authorization", "Bearer " + bearer);
  request.headers.set("Content-Type", "application/json");
  if (body) {
    request.body = body->dump();
    request.contentType = "application/json; charset=utf-8";
  }
  // A redirect is not followed, so it arrives as a status other than 200 and is refused below.
  request.followRedirects = false;
  request.timeout = kReplyLimit;
  platform::HttpResponse reply = co_await client_->send(std::move(request));
  // Comes before the status test, so that after an account change the caller hears of that and not
  // of a refused request.
  check();
  if (reply.status != 200) throw StateError("VESH request refused");
  co_return reply;
}

// ---- Listings ---------------------------------------------------------------------------------

platform::Task<std::vector<DiroVeshShare>> DiroVeshService::incoming() {
  // The coroutine frame keeps only a raw `this`; `self` holds the service alive until list() has
  // finished.
  auto self = shared_from_this();
  co_return co_await list(DiroVeshSide::receiver);
}

platform::Task<std::vector<DiroVeshShare>> DiroVeshService::sent() {
  auto self = shared_from_this();
  co_return co_await list(DiroVeshSide::sender);
}

// Reads page by page and returns either the complete list or an exception, never a part of it.
// Rows that contradict the query fail the whole call, while a document that merely breaks a rule
// of its own is left out.
platform::Task<std::vector<DiroVeshShare>> DiroVeshService::list(DiroVeshSide side) {
  check();
  const char* sideField = side == DiroVeshSide::receiver ? "receiverUid" : "senderUid";
  const std::string prefix = dependencies_.config.documentsName() + "/" + kOrbVesh + "/";
  const std::string url = dependencies_.config.firestoreOrigin + "/v1/" + dependencies_.config.documentsName() + ":runQuery";
  std::vector<DiroVeshShare> shares;
  std::optional<std::string> cursor;
  for (std::size_t page = 0; page < kMaxPages; ++page) {
    OrderedJson composite = OrderedJson::object();
    composite["op"] = "AND";
    composite["filters"] = OrderedJson::array({fieldFilter(sideField, uid_), fieldFilter("deleted", "false")});
    OrderedJson order = OrderedJson::object();
    // Ordering by document name gives each document a fixed place, which the cursor needs to carry
    // on from page to page.
    order["field"] = OrderedJson{{"fieldPath", "__name__"}};
    order["direction"] = "ASCENDING";
    OrderedJson query = OrderedJson::object();
    query["from"] = OrderedJson::array({OrderedJson{{"collectionId", kOrbVesh}}});
    query["where"] = OrderedJson{{"compositeFilter", std::move(composite)}};
    query["orderBy"] = OrderedJson::array({std::move(order)});
    query["limit"] = kPageSize;
    if (cursor) {
      OrderedJson startAt = OrderedJson::object();
      // False means "start after this position", so the last document of a page does not come back
      // as the first of the next.
      startAt["before"] = false;
      startAt["values"] = OrderedJson::array({OrderedJson{{"referenceValue", *cursor}}});
      query["startAt"] = std::move(startAt);
    }
    auto asking = request("POST", url, OrderedJson{{"structuredQuery", std::move(query)}});
    const platform::HttpResponse reply = co_await std::move(asking);
    const Json rows = platform::parseJsonOrDiscarded(reply.body);
    if (!rows.is_array()) throw FormatError("Invalid VESH response");
    std::size_t counted = 0;
    for (const Json& row : rows) {
      if (!row.is_object()) throw FormatError("Invalid VESH row");
      auto document = row.find("document");
      // Firestore answers a query that finds nothing with a row that holds only a read time, so a
      // row without a document is normal.
      if (document == row.end()) continue;
      if (!document->is_object()) throw FormatError("Invalid VESH document");
      auto name = document->find("name");
      // After the prefix there has to be one valid id, which also rules out documents nested
      // deeper.
      if (name == document->end() || !name->is_string() || name->get<std::string>().rfind(prefix, 0) != 0 ||
          !diroVeshValidId(name->get<std::string>().substr(prefix.size()))) {
        throw FormatError("Invalid VESH document name");
      }
      const std::string documentName = name->get<std::string>();
      // Names have to rise strictly, within a page and across pages. That rules out duplicates and
      // makes sure that each page moves forward.
      if (cursor && !diroUtf16Before(*cursor, documentName)) throw FormatError("Invalid VESH cursor");
      auto fields = document->find("fields");
      if (fields == document->end() || !fields->is_object()) throw FormatError("Invalid VESH document");
      const Json* sideValue = fields->contains(sideField) ? &(*fields)[sideField] : nullptr;
      // The query asked for this account alone, so a document of another one puts the whole reply
      // in doubt and is not just skipped.
      if (!sideValue || !sideValue->is_object() || sideValue->value("stringValue", Json()) != uid_) {
        throw FormatError("Invalid VESH participants");
      }
      // Counted before the document is read in full. If a full page has one malformed document,
      // `shares` grows by one less, but the page still counts as full and the next one is fetched.
      ++counted;
      try {
        shares.push_back(diroReadVeshShare(dependencies_.config, *document, side, uid_));
      } catch (const FormatError&) {
        // One malformed document (a field of another kind, a broken rule) must not hide every
        // other share: it is left out.
      }
      // Moves on for a left-out document too; otherwise a malformed one at the end of a page would
      // be asked for again.
      cursor = documentName;
    }
    // A page that is not full is the last. When the total is an exact multiple of kPageSize, one
    // more request is made and returns nothing.
    if (counted < kPageSize) co_return shares;
  }
  // Reached when kMaxPages pages in a row were full. The shares read so far are dropped, so that a
  // cut list is not taken for a complete one.
  throw StateError("VESH collection is too large to load safely");
}

// ---- The Vadov List ---------------------------------------------------------------------------

std::shared_ptr<accounts::DiroOnlineService> DiroVeshService::online() {
  // The callbacks hold a weak pointer, so the online service does not keep this one alive. Once
  // this service is gone, they report an empty token and no account.
  std::weak_ptr<DiroVeshService> weak = weak_from_this();
  accounts::DiroOnlineDependencies dependencies;
  dependencies.config = dependencies_.config;
  dependencies.clock = clock_;
  return accounts::DiroOnlineService::create(
      [weak]() -> platform::Task<std::string> {
        auto self = weak.lock();
        if (!self) co_return std::string();
        co_return co_await self->token();
      },
      [weak]() -> std::optional<std::string> {
        auto self = weak.lock();
        if (!self || !diroVeshValidId(self->uid_) || !self->isCurrentAccount_ || !self->isCurrentAccount_()) {
          return std::nullopt;
        }
        return self->uid_;
      },
      client_, std::move(dependencies));
}

// A missing or null list means no entries, while a list of another kind is an error. Callers have
// to hold the service alive during the wait.
platform::Task<std::vector<std::string>> DiroVeshService::vadovIds() {
  check();
  auto reader = online();
  const Json profile = co_await reader->profile();
  reader->close();
  check();
  std::vector<std::string> ids;
  auto list = profile.find("vadovIds");
  if (list == profile.end() || list->is_null()) co_return ids;
  if (!list->is_array()) throw FormatError("Vadov List unavailable");
  for (const Json& entry : *list) {
    if (!entry.is_string()) continue;
    const std::string id = platform::diroTrimmedText(entry.get<std::string>());
    // Keeps the first of equal ids in list order and drops the account's own. For the account
    // "me", the entries " a ", "a", 7 and "me" give just "a".
    if (diroVeshValidId(id) && id != uid_ && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  }
  co_return ids;
}

// Reads the list anew on each call, so a recipient removed since the last look is refused.
platform::Task<void> DiroVeshService::requireVadov(std::string uid) {
  auto self = shared_from_this();
  const std::vector<std::string> ids = co_await vadovIds();
  if (std::find(ids.begin(), ids.end(), uid) == ids.end()) throw DiroVadovRecipientException();
}

platform::Task<std::vector<DiroVadovRecipient>> DiroVeshService::vadovRecipients() {
  auto self = shared_from_this();
  const std::vector<std::string> ids = co_await vadovIds();
  auto reader = online();
  std::vector<DiroVadovRecipient> recipients;
  for (const std::string& id : ids) {
    auto reading = reader->profileIfPresent(id);
    const Json profile = co_await std::move(reading);
    check();
    // A profile with nothing in it but its "_id" has nothing to show, so that id is left out of
    // the recipients.
    if (profile.empty() || (profile.size() == 1 && profile.contains("_id"))) continue;
    auto text = [&profile](const char* key) {
      auto found = profile.find(key);
      return found != profile.end() && found->is_string() ? platform::diroTrimmedText(found->get<std::string>())
                                                           : std::string();
    };
    std::string username = text("username");
    // One leading '@' is removed, because label() adds its own; "@user" would otherwise show as
    // "@@user".
    if (!username.empty() && username.front() == '@') username.erase(0, 1);
    std::string displayName = text("displayName");
    // Without a display name the username stands in, and then label() shows it twice, as "user
    // (@user)". With neither, the fixed word is used.
    if (displayName.empty()) displayName = username.empty() ? "Vadov" : username;
    recipients.push_back(DiroVadovRecipient{id, displayName, username});
  }
  reader->close();
  // The comparison ignores case, and recipients whose labels compare equal stay in the order of
  // the list.
  std::stable_sort(recipients.begin(), recipients.end(), [](const auto& a, const auto& b) {
    return diroUtf16Before(diroOrbLowerName(a.label()), diroOrbLowerName(b.label()));
  });
  co_return recipients;
}

// ---- Copies -------------------------------------------------------------------------------------

platform::Task<DiroVeshFileCopy> DiroVeshService::uploadFileCopy(std::filesystem::path file) {
  auto self = shared_from_this();
  check();
  struct stat info {};
  // A path that cannot be read or is not a regular file gets size 0, so the test below refuses it
  // together with empty files. A symbolic link counts as the file it leads to.
  const std::uint64_t size =
      ::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_size) : 0;
  if (size < 1 || size > kMaxCopyBytes) throw FormatError("Select a nonempty file up to 5 GiB");
  const auto now = clock_->now().time_since_epoch();
  // The four bytes are joined with the first as the highest: 1, 2, 3, 4 gives 16909060. The lambda
  // runs at once, and only when no source of random numbers was supplied.
  const std::uint32_t random = dependencies_.random ? dependencies_.random() : [] {
    const platform::Bytes bytes = platform::randomBytes(4);
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) | bytes[3];
  }();
  // Used only to name this request for multipartUpload; it does not become part of the copy.
  const std::string uploadKey =
      std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(now).count()) + "_" + std::to_string(random);
  DiroVeshFileCopy copy;
  copy.uid = uid_;
  // Sixteen random bytes give 32 hex digits. An id from the supplied function is checked below as
  // well, because it becomes a part of the object path.
  copy.uploadId = dependencies_.uploadId ? dependencies_.uploadId() : platform::hexEncode(platform::randomBytes(16));
  if (!diroVeshValidId(copy.uploadId)) throw StateError("Upload identifier unavailable");
  copy.fileName = diroSafeDownloadName(file.filename().string());
  // The time in milliseconds goes before the name: at clock value 1500, "a.txt" becomes
  // "1500_a.txt".
  copy.fileId = std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(clock_->now().time_since_epoch()).count()) +
                "_" + copy.fileName;
  // These four parts are the shape that diroValidateVeshDownloadUrl accepts and that checkCopy
  // builds again, so a change here has to be made there too.
  copy.storagePath = std::string(kOrbVesh) + "/" + uid_ + "/" + copy.uploadId + "/" + copy.fileId;
  copy.sizeBytes = static_cast<std::int64_t>(size);

  OrderedJson metadata = OrderedJson::object();
  metadata["name"] = copy.storagePath;
  metadata["contentType"] = "application/octet-stream";
  OrderedJson custom = OrderedJson::object();
  custom["uid"] = uid_;
  custom["reservationId"] = copy.uploadId;
  custom["originalName"] = copy.fileName;
  metadata["metadata"] = std::move(custom);
  const std::string bearer = co_await token();
  const accounts::FirebaseProjectConfig& config = dependencies_.config;
  platform::HttpRequest upload = detail::multipartUpload(
      config.storageOrigin + "/v0/b/" + config.storageBucket + "/o?name=" + diroPercentEncoded(copy.storagePath),
      "diro_vesh_" + uploadKey, metadata, file, size, bearer);
  upload.timeout = kUploadLimit;
  const platform::HttpResponse reply = co_await client_->send(std::move(upload));
  check();
  if (reply.status != 200) throw DiroVeshTransferException();
  const Json object = platform::parseJsonOrDiscarded(reply.body);
  // The reply has to name the same object and the same size before the copy is used. The size is
  // compared as text, the form in which objectSizeText returns it.
  if (!object.is_object() || object.value("name", Json()) != copy.storagePath || detail::objectSizeText(object) != std::to_string(size)) {
    throw FormatError("Shared upload mismatch");
  }
  const std::string downloadToken = co_await copyToken(copy.storagePath, size, object);
  copy.downloadUrl = diroVeshDownloadUrl(config, copy.storagePath, downloadToken);
  co_return copy;
}

// The parameters are references, so the caller has to keep them alive until the task ends.
// uploadFileCopy does so by awaiting it directly with values from its own frame.
platform::Task<std::string> DiroVeshService::copyToken(const std::string& objectName, std::uint64_t size,
                                                       const Json& reply) {
  // A token in the upload's reply saves the second request. Without one, the object's metadata is
  // read and has to pass the same name and size test.
  if (auto first = detail::firstDownloadToken(reply)) co_return *first;
  const std::string bearer = co_await token();
  const accounts::FirebaseProjectConfig& config = dependencies_.config;
  platform::HttpRequest request = platform::HttpRequest::get(config.storageOrigin + "/v0/b/" + config.storageBucket +
                                                             "/o/" + diroPercentEncoded(objectName));
  // This storage request names the scheme "Firebase", whereas request() sends "Bearer" to
  // Firestore.
  request.headers.set("Authorization", "Firebase " + bearer);
  request.followRedirects = false;
  request.timeout = kReplyLimit;
  const platform::HttpResponse metadata = co_await client_->send(std::move(request));
  check();
  if (metadata.status != 200) throw DiroVeshTransferException();
  const Json object = platform::parseJsonOrDiscarded(metadata.body);
  if (!object.is_object() || object.value("name", Json()) != objectName || detail::objectSizeText(object) != std::to_string(size)) {
    throw FormatError("Shared upload mismatch");
  }
  if (auto first = detail::firstDownloadToken(object)) co_return *first;
  throw FormatError("Shared file URL unavailable");
}

void DiroVeshService::checkCopy(const DiroVeshFileCopy& copy) const {
  check();
  // Throws by itself when the URL is not one of this account's objects. The comparisons below then
  // tie the URL, the path and the single ids together, so that altering one of them alone is
  // noticed.
  const std::string object = diroValidateVeshDownloadUrl(dependencies_.config, copy.downloadUrl, uid_);
  if (copy.uid != uid_ || !diroVeshValidId(copy.uploadId) || copy.sizeBytes <= 0 || copy.fileName.empty() ||
      units(copy.fileName) > 1024 ||
      copy.storagePath != std::string(kOrbVesh) + "/" + copy.uid + "/" + copy.uploadId + "/" + copy.fileId ||
      object != copy.storagePath) {
    throw FormatError("Invalid shared copy");
  }
}

platform::Task<void> DiroVeshService::sendFileCopy(DiroVeshFileCopy copy, std::string message, std::string recipientUid,
                                                   std::string senderName) {
  auto self = shared_from_this();
  // The copy comes back from the caller, so it is validated again before anything is sent.
  checkCopy(copy);
  if (!diroVeshValidId(recipientUid) || units(senderName) > kMaxSenderName || units(message) > kMaxMessage) {
    throw FormatError("Check recipient and message");
  }
  // Asked right before the write, after the cheap local checks, because it costs a request of its
  // own.
  co_await requireVadov(recipientUid);
  const std::string shareId = diroVeshShareId(uid_, recipientUid, copy.uploadId, copy.fileId);
  const std::string time = platform::formatIsoUtc(std::chrono::time_point_cast<std::chrono::microseconds>(clock_->now()));
  // All values are text, since diroReadVeshShare accepts no other kind. Both times are equal in a
  // new share.
  const std::vector<std::pair<std::string, std::string>> fields = {
      {"shareId", shareId},       {"senderUid", uid_},           {"receiverUid", recipientUid},
      {"senderName", senderName}, {"fileId", copy.fileId},       {"fileName", copy.fileName},
      {"downloadUrl", copy.downloadUrl}, {"sizeBytes", std::to_string(copy.sizeBytes)}, {"message", message},
      {"opened", "false"},        {"deleted", "false"},          {"createdAt", time},
      {"updatedAt", time}};
  OrderedJson values = OrderedJson::object();
  for (const auto& [key, text] : fields) values[key] = OrderedJson{{"stringValue", text}};
  OrderedJson update = OrderedJson::object();
  update["name"] = documentName(shareId);
  update["fields"] = std::move(values);
  OrderedJson write = OrderedJson::object();
  write["update"] = std::move(update);
  // Only creates. A second send of the same copy to the same recipient has the same id and cannot
  // put "opened" back to "false" on the existing document.
  write["currentDocument"] = OrderedJson{{"exists", false}};
  const std::string root = dependencies_.config.firestoreOrigin + "/v1/" + dependencies_.config.documentsName();
  // A coroutine may not await inside a catch handler, so the outcome is kept in a flag and the
  // document is read after the handlers.
  bool written = false;
  try {
    auto committing = request("POST", root + ":commit", OrderedJson{{"writes", OrderedJson::array({std::move(write)})}});
    co_await std::move(committing);
    written = true;
  } catch (const platform::OperationCancelled&) {
    // A cancelled send ends here; the other failures go on to look for the document.
    throw;
  } catch (...) {
  }
  if (written) co_return;
  // Refused, lost or timed out: the document may exist already (an earlier send of this copy).
  auto reading = request("GET", dependencies_.config.firestoreOrigin + "/v1/" + documentName(shareId), std::nullopt);
  const platform::HttpResponse reply = co_await std::move(reading);
  const Json document = platform::parseJsonOrDiscarded(reply.body);
  // If the document is absent, the GET was already refused and request() threw, so this point is
  // reached only with a document to compare.
  bool same = document.is_object() && document.value("name", Json()) == documentName(shareId) &&
              document.contains("fields") && document["fields"].is_object();
  for (const auto& [key, text] : fields) {
    if (!same) break;
    // These four may rightly differ from an earlier send: the recipient may have opened the share,
    // and the times are those of that send. All the other fields have to match.
    if (key == "opened" || key == "deleted" || key == "createdAt" || key == "updatedAt") continue;
    const Json& stored = document["fields"].value(key, Json());
    same = stored.is_object() && stored.value("stringValue", Json()) == text;
  }
  if (!same) throw FormatError("Shared transfer confirmation mismatch");
}

// Only the recipient may mark a share. Repeating it is harmless: "opened" stays "true" and just
// the update time moves on.
platform::Task<void> DiroVeshService::markOpened(DiroVeshShare share) {
  auto self = shared_from_this();
  check();
  if (share.receiverUid != uid_ || !diroVeshValidId(share.shareId)) throw StateError("Not the recipient");
  OrderedJson values = OrderedJson::object();
  values["opened"] = OrderedJson{{"stringValue", "true"}};
  values["updatedAt"] = OrderedJson{
      {"stringValue", platform::formatIsoUtc(std::chrono::time_point_cast<std::chrono::microseconds>(clock_->now()))}};
  OrderedJson update = OrderedJson::object();
  update["name"] = documentName(share.shareId);
  update["fields"] = std::move(values);
  OrderedJson write = OrderedJson::object();
  write["update"] = std::move(update);
  // The mask limits the write to these two fields. Without it Firestore would replace the whole
  // document, and the other fields would be lost.
  write["updateMask"] = OrderedJson{{"fieldPaths", OrderedJson::array({"opened", "updatedAt"})}};
  // Requires the document to exist, so a share removed in the meantime is not created again with
  // just two fields.
  write["currentDocument"] = OrderedJson{{"exists", true}};
  const std::string root = dependencies_.config.firestoreOrigin + "/v1/" + dependencies_.config.documentsName();
  auto committing = request("POST", root + ":commit", OrderedJson{{"writes", OrderedJson::array({std::move(write)})}});
  co_await std::move(committing);
}

platform::Task<std::filesystem::path> DiroVeshService::downloadTo(DiroVeshShare share, std::filesystem::path directory,
                                                                  files::DiroStorageCheck validateDestination) {
  auto self = shared_from_this();
  check();
  if (share.receiverUid != uid_ || share.sizeBytes < 0) throw StateError("Not the recipient");
  // Called for its exception alone: the URL has to lead to an object of the sender before a
  // request goes out.
  diroValidateVeshDownloadUrl(dependencies_.config, share.downloadUrl, share.senderUid);
  check();
  std::error_code error;
  // The overload with an error code does not throw; a missing or unreadable folder just gives
  // false.
  if (!std::filesystem::is_directory(directory, error)) throw StateError("Choose an existing folder");
  check();
  platform::CancellationSource cancel;
  // No Authorization header is set, since the URL carries its own download token.
  platform::HttpRequest request = platform::HttpRequest::get(share.downloadUrl);
  request.followRedirects = false;
  request.timeout = kReplyLimit;
  // The token has to be taken before `cancel` is moved into the byte stream below, which then
  // holds both the body and the means to stop its transfer.
  request.cancel = cancel.token();
  platform::HttpBodyStream body = co_await client_->open(std::move(request));
  check();
  if (body.status() != 200) throw StateError("Shared file unavailable");
  std::weak_ptr<DiroVeshService> weak = weak_from_this();
  // Makes the same tests as check() but answers false instead of throwing, so that the saving code
  // can ask while the bytes come in.
  auto isCurrent = [weak] {
    auto alive = weak.lock();
    return alive && diroVeshValidId(alive->uid_) && alive->isCurrentAccount_ && alive->isCurrentAccount_();
  };
  DiroOrbDownloadDependencies saving;
  saving.clock = clock_;
  // The size and name stated in the share go along with the stream, as do the account test and the
  // caller's check of the destination. The task returns the path that the saving code reports.
  auto saving_ = diroSaveOrbDownload(isCurrent, directory, share.sizeBytes, share.fileName,
                                     diroHttpByteStream(std::move(body), std::move(cancel)),
                                     std::move(validateDestination), saving);
  co_return co_await std::move(saving_);
}

}  // namespace diro::cloud
