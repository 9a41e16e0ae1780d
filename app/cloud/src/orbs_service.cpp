/*
 * Reads one user's folders and files from the document database and streams file contents from
 * object storage. Listing goes through query, which obtains a token, filters on the service's uid
 * and walks the result pages; the records are then turned into typed values, with ownership
 * checked again for files. A download obtains its own token and returns an open stream instead of
 * a buffer. Trouble surfaces as exceptions: StateError for identity, HTTP status or load limits,
 * FormatError for arguments or records that do not fit.
 */
#include <diro/cloud/orbs_service.h>

#include <diro/cloud/orb_fields.h>
#include <diro/files/time_limit.h>
#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>

#include <algorithm>

namespace diro::cloud {
namespace {

using platform::Json;
using platform::OrderedJson;

// An empty string counts as blank, because all_of holds on an empty range. The unsigned char
// parameter keeps isspace defined for bytes above 127.
bool blank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

// The value is sent as a stringValue, so this condition suits only fields that are stored as
// strings.
OrderedJson fieldFilter(const char* key, const std::string& text) {
  OrderedJson filter = OrderedJson::object();
  OrderedJson field = OrderedJson::object();
  field["field"] = OrderedJson{{"fieldPath", key}};
  field["op"] = "EQUAL";
  field["value"] = OrderedJson{{"stringValue", text}};
  filter["fieldFilter"] = std::move(field);
  return filter;
}

}  // namespace

// Letters, digits and - . _ ~ pass through; any other byte becomes % and two hex digits. For '/',
// 0x2F, the high half gives 2 and the low half, 15, gives F, so "a/b" becomes "a%2Fb" and an
// object path stays a single URL segment.
std::string diroPercentEncoded(std::string_view text) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string encoded;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      encoded += static_cast<char>(c);
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 15];
    }
  }
  return encoded;
}

// A null client or clock is replaced by a new HttpClient or the system clock. config_ and clock_
// read the member dependencies_, since the parameter has been moved from by then; dependencies_
// must therefore be declared before both.
DiroOrbsService::DiroOrbsService(std::string uid, IdTokenSource idToken,
                                 std::shared_ptr<platform::HttpClient> client,
                                 DiroOrbDependencies dependencies)
    : uid_(std::move(uid)),
      idToken_(std::move(idToken)),
      client_(client ? std::move(client) : std::make_shared<platform::HttpClient>()),
      dependencies_(std::move(dependencies)),
      config_(dependencies_.config),
      clock_(dependencies_.clock ? dependencies_.clock : &platform::systemClock()) {}

// In the user collection the document is keyed by the uid alone and the id is ignored. Elsewhere
// the uid is a prefix: uid "u1" and id "s9" give "u1_s9".
std::string DiroOrbsService::documentName(const std::string& collection, const std::string& id) const {
  const std::string documentId = collection == kOrbUsers ? uid_ : uid_ + "_" + id;
  return config_.documentsName() + "/" + collection + "/" + documentId;
}

std::string DiroOrbsService::databaseUrl(const std::string& nameOrOperation) const {
  // A leading colon marks an operation on the documents root, such as ":runQuery", and attaches
  // without a slash. Anything else is taken as a full resource name.
  if (!nameOrOperation.empty() && nameOrOperation.front() == ':') {
    return config_.firestoreOrigin + "/v1/" + config_.documentsName() + nameOrOperation;
  }
  return config_.firestoreOrigin + "/v1/" + nameOrOperation;
}

std::string DiroOrbsService::objectUrl(const std::string& objectName, const std::string& query) const {
  return config_.storageOrigin + "/v0/b/" + config_.storageBucket + "/o/" + diroPercentEncoded(objectName) +
         (query.empty() ? "" : "?" + query);
}

std::string DiroOrbsService::uploadUrl(const std::string& objectName) const {
  return config_.storageOrigin + "/v0/b/" + config_.storageBucket + "/o?name=" + diroPercentEncoded(objectName);
}

platform::Task<std::string> DiroOrbsService::readToken() {
  std::string token;
  // Without a uid the token source is not asked at all, and the check below reports the missing
  // identity.
  if (!uid_.empty()) {
    auto asking = idToken_();
    token = co_await files::withTimeLimit(std::move(asking), *clock_, kReadLimit,
                                          "The identity token did not arrive in time");
  }
  if (uid_.empty() || blank(token)) throw StateError("Phone identity unavailable");
  co_return token;
}

platform::Task<std::vector<Json>> DiroOrbsService::query(std::string collection,
                                                         std::optional<std::string> sphereId,
                                                         std::optional<std::size_t> maxResults) {
  const std::string token = co_await readToken();
  OrderedJson where = fieldFilter("uid", uid_);
  if (sphereId) {
    OrderedJson composite = OrderedJson::object();
    composite["op"] = "AND";
    composite["filters"] = OrderedJson::array({where, fieldFilter("sphereId", *sphereId)});
    where = OrderedJson{{"compositeFilter", std::move(composite)}};
  }
  OrderedJson order = OrderedJson::object();
  order["field"] = OrderedJson{{"fieldPath", "__name__"}};
  order["direction"] = "ASCENDING";

  const std::string prefix = config_.documentsName() + "/" + collection + "/";
  std::vector<Json> result;
  std::optional<std::string> cursor;
  // The token is read once, before the loop, and serves every page.
  for (std::size_t page = 0; page < kMaxPages; ++page) {
    OrderedJson structured = OrderedJson::object();
    structured["from"] = OrderedJson::array({OrderedJson{{"collectionId", collection}}});
    structured["where"] = where;
    structured["limit"] = maxResults.value_or(kPageSize);
    structured["orderBy"] = OrderedJson::array({order});
    if (cursor) {
      OrderedJson startAt = OrderedJson::object();
      // Starts just after the cursor document, so the last record of one page is not repeated on
      // the next. This relies on the ascending order by document name.
      startAt["before"] = false;
      startAt["values"] = OrderedJson::array({OrderedJson{{"referenceValue", *cursor}}});
      structured["startAt"] = std::move(startAt);
    }
    platform::HttpRequest request = platform::HttpRequest::postJson(
        databaseUrl(":runQuery"), OrderedJson{{"structuredQuery", std::move(structured)}});
    request.headers.set("Authorization", "Bearer " + token);
    request.timeout = kReadLimit;
    platform::HttpResponse reply = co_await client_->send(std::move(request));
    if (reply.status != 200) throw StateError("Orb storage request failed");
    DiroOrbPage read = diroReadOrbPage(reply.body, prefix, uid_);
    const std::size_t documents = read.maps.size();
    for (Json& map : read.maps) result.push_back(std::move(map));
    const std::optional<std::string> lastName = std::move(read.lastName);
    // A capped query ends after one request. Otherwise a short page marks the end and a full one
    // forces another request: with exactly kPageSize documents, the second reply holds none and
    // ends the loop.
    if (maxResults || documents < kPageSize) co_return result;
    // A full page must move the cursor; otherwise the same page would be fetched and appended
    // again until kMaxPages.
    if (!lastName || lastName == cursor) throw FormatError("Orb pagination did not advance");
    cursor = lastName;
  }
  // After kMaxPages full pages the call fails rather than passing off a partial list as complete.
  throw StateError("Orb storage exceeds this session load limit");
}

platform::Task<std::vector<DiroOrbFolder>> DiroOrbsService::folders() {
  const std::vector<Json> maps = co_await query(kOrbSpheres, std::nullopt, std::nullopt);
  std::vector<DiroOrbFolder> result;
  result.reserve(maps.size());
  for (const Json& map : maps) result.push_back(DiroOrbFolder::fromRecord(map, uid_));
  std::stable_sort(result.begin(), result.end(), diroOrbFolderBefore);
  co_return result;
}

// Checks uid, folder, id, name and path before filling the result, although the query already
// filtered on the first two. Since it throws, one bad record fails the whole listing.
DiroOrbFile DiroOrbsService::fileOf(const Json& map, const std::string& sphereId) const {
  const auto id = diroOrbMapString(map, "id");
  const auto name = diroOrbMapString(map, "name");
  const auto path = diroOrbMapString(map, "storagePath");
  if (diroOrbMapString(map, "uid") != uid_ || diroOrbMapString(map, "sphereId") != sphereId || !id ||
      !name || !path || !diroOrbPathOfUser(*path, uid_, 5)) {
    throw FormatError("Invalid Orb file ownership or path");
  }
  DiroOrbFile file;
  file.sizeBytes = diroOrbMapCounter(map, "sizeBytes");
  file.dirav = diroOrbMapString(map, "dirav") == "true";
  file.id = *id;
  file.uid = uid_;
  file.sphereId = sphereId;
  file.name = *name;
  file.storagePath = *path;
  file.contentType = diroOrbMapString(map, "contentType").value_or("");
  return file;
}

platform::Task<std::vector<DiroOrbFile>> DiroOrbsService::files(std::string sphereId) {
  if (!diroIsOrbId(sphereId)) throw FormatError("Invalid Orb folder ID");
  const std::vector<Json> maps = co_await query(kOrbFiles, sphereId, std::nullopt);
  std::vector<DiroOrbFile> result;
  result.reserve(maps.size());
  for (const Json& map : maps) result.push_back(fileOf(map, sphereId));
  co_return result;
}

platform::Task<bool> DiroOrbsService::hasFiles(std::string sphereId) {
  if (!diroIsOrbId(sphereId)) throw FormatError("Invalid Orb folder ID");
  // One record is enough to answer, so the query is capped at 1 and the record is not validated by
  // fileOf.
  const std::vector<Json> maps = co_await query(kOrbFiles, sphereId, 1);
  co_return !maps.empty();
}

platform::Task<std::shared_ptr<DiroByteStream>> DiroOrbsService::download(DiroOrbFile file) {
  // Runs before the token is requested, so a file of another user, an empty file or a foreign path
  // causes no network traffic.
  if (uid_.empty() || file.uid != uid_ || file.sizeBytes <= 0 || !diroIsOrbId(file.sphereId) ||
      !diroOrbPathOfUser(file.storagePath, uid_)) {
    throw FormatError("Invalid Orb download");
  }
  const std::string token = co_await readToken();
  platform::CancellationSource cancel;
  platform::HttpRequest request = platform::HttpRequest::get(objectUrl(file.storagePath, "alt=media"));
  request.headers.set("Authorization", "Firebase " + token);
  request.followRedirects = false;
  request.timeout = kReadLimit;
  request.cancel = cancel.token();
  platform::HttpBodyStream body = co_await client_->open(std::move(request));
  if (body.status() != 200) throw StateError("Orb download failed");
  // The cancellation source travels with the body, so whoever holds the stream can still stop the
  // request after this coroutine has ended.
  co_return diroHttpByteStream(std::move(body), std::move(cancel));
}

}  // namespace diro::cloud
