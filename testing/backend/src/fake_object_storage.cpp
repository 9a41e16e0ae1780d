/*
 * Serves a storage bucket from a map of object names to bytes and metadata. A request is first
 * classified by operationOf and then passed to handle with that result; handle relies on this
 * order when it takes the object name from the path without checking it. Identity comes from the
 * Authorization header through the uidForToken function, and mayAccess then limits an account to
 * its own areas. Downloads may present one of the object's download tokens instead. Tests can also
 * reach the map directly through put, object, remove and names.
 */
#include <diro/testing/fake_object_storage.h>

#include <diro/platform/crypto.h>

#include "request_text.h"

#include <glib.h>

namespace diro::testing {
namespace {

using detail::formFields;
using detail::percentDecoded;

// Empty parts are kept: "a,b" gives two parts, "a," gives "a" and an empty one, and an empty list
// gives a single empty part. The loop condition admits start equal to the size for that reason.
std::vector<std::string> split(const std::string& list) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t end = list.find(',', start);
    parts.push_back(list.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

// The parts of a multipart/related body: (headers, content) pairs.
std::optional<std::vector<std::pair<std::string, std::string>>> multipartParts(
    const std::string& body, const std::string& boundary) {
  const std::string delimiter = "--" + boundary;
  const std::string closing = "\r\n" + delimiter + "--";
  // The body must open with the delimiter line and end exactly with the closing one. Text before
  // the first part or after the end makes it unreadable here.
  if (body.rfind(delimiter + "\r\n", 0) != 0) return std::nullopt;
  if (body.size() < closing.size() || body.compare(body.size() - closing.size(), closing.size(), closing) != 0) {
    return std::nullopt;
  }
  // Cuts off the opening delimiter with its line break and the closing marker. For boundary "b"
  // that is 5 characters at the front and 7 at the back, leaving the parts joined by separators.
  const std::string inner = body.substr(delimiter.size() + 2, body.size() - closing.size() - delimiter.size() - 2);
  std::vector<std::pair<std::string, std::string>> parts;
  const std::string separator = "\r\n" + delimiter + "\r\n";
  std::size_t start = 0;
  while (true) {
    const std::size_t end = inner.find(separator, start);
    const std::string part = inner.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // The first blank line ends a part's headers. Later blank lines belong to the content, which
    // is therefore kept byte for byte.
    const std::size_t blank = part.find("\r\n\r\n");
    if (blank == std::string::npos) return std::nullopt;
    parts.emplace_back(part.substr(0, blank), part.substr(blank + 4));
    if (end == std::string::npos) break;
    start = end + separator.size();
  }
  return parts;
}

}  // namespace

FakeObjectStorage::FakeObjectStorage(
    std::string bucket, std::function<std::optional<std::string>(const std::string&)> uidForToken)
    : bucket_(std::move(bucket)), uidForToken_(std::move(uidForToken)) {}

// Replaces the whole object, so custom metadata from an earlier upload is lost. The tokens are a
// comma-separated list, and the generation does not move.
void FakeObjectStorage::put(const std::string& name, std::string bytes, std::string downloadTokens) {
  FakeStoredObject stored;
  stored.bytes = std::move(bytes);
  stored.contentType = "application/octet-stream";
  stored.downloadTokens = std::move(downloadTokens);
  objects_[name] = std::move(stored);
}

// Hands out a copy, so a caller's object does not change with later uploads or removals.
std::optional<FakeStoredObject> FakeObjectStorage::object(const std::string& name) const {
  auto found = objects_.find(name);
  if (found == objects_.end()) return std::nullopt;
  return found->second;
}

void FakeObjectStorage::remove(const std::string& name) { objects_.erase(name); }

std::vector<std::string> FakeObjectStorage::names() const {
  std::vector<std::string> result;
  for (const auto& [name, object] : objects_) result.push_back(name);
  return result;
}

ScriptedResponse FakeObjectStorage::error(int httpStatus, const std::string& message) {
  return ScriptedResponse::json(Json{{"error", {{"code", httpStatus}, {"message", message}}}}, httpStatus);
}

// The size and generation are written as strings. Custom metadata and download tokens are left out
// when empty, so a client sees a missing key and not an empty value.
Json FakeObjectStorage::metadataOf(const std::string& name, const FakeStoredObject& object,
                                   bool withDownloadTokens) const {
  Json metadata = {{"name", name},
                   {"bucket", bucket_},
                   {"generation", std::to_string(generation_)},
                   {"metageneration", "1"},
                   {"contentType", object.contentType},
                   {"size", std::to_string(object.bytes.size())},
                   {"md5Hash", diro::platform::base64Encode(diro::platform::sha256(diro::platform::asBytes(object.bytes)))},
                   {"contentEncoding", "identity"},
                   {"contentDisposition", "inline"}};
  if (!object.customMetadata.empty()) metadata["metadata"] = object.customMetadata;
  if (withDownloadTokens && !object.downloadTokens.empty()) metadata["downloadTokens"] = object.downloadTokens;
  return metadata;
}

// Yields no name for another bucket, another path or an empty rest, which lets operationOf treat
// those requests as not its own.
std::optional<std::string> FakeObjectStorage::objectNameOf(const RecordedRequest& request) const {
  const std::string prefix = "/v0/b/" + bucket_ + "/o/";
  // Clients send the name as one segment with its "/" percent-encoded; the loopback server
  // hands the path over decoded, so the rest of the path is the name.
  if (request.path.rfind(prefix, 0) != 0) return std::nullopt;
  const std::string name = percentDecoded(request.path.substr(prefix.size()));
  if (name.empty()) return std::nullopt;
  return name;
}

// An upload is posted to the bare collection path, with the object name in the query; the other
// operations carry the name in the path. No value means the request is not one this storage
// handles.
std::optional<std::string> FakeObjectStorage::operationOf(const RecordedRequest& request) const {
  if (request.path == "/v0/b/" + bucket_ + "/o") {
    return request.method == "POST" ? std::optional<std::string>(kUpload) : std::nullopt;
  }
  if (!objectNameOf(request)) return std::nullopt;
  if (request.method == "DELETE") return std::string(kDelete);
  if (request.method != "GET") return std::nullopt;
  // The same address serves both reads: alt=media asks for the bytes, and anything else, or no
  // alt, for the metadata.
  return std::string(formFields(request.query)["alt"] == "media" ? kMedia : kMetadata);
}

bool FakeObjectStorage::mayAccess(const std::string& uid, const std::string& name) const {
  for (const std::string area : {"orb/", "orb_vesh/"}) {
    // The slash after the uid matters: account "u1" may reach "orb/u1/x" but not "orb/u12/x".
    if (name.rfind(area + uid + "/", 0) == 0) return true;
  }
  return false;
}

ScriptedResponse FakeObjectStorage::handle(const std::string& operation, const RecordedRequest& request) {
  const std::string authorization = request.headers.get("Authorization").value_or("");
  std::optional<std::string> uid;
  // The scheme and its space take 9 characters. A header with another scheme leaves the uid unset,
  // just like no header.
  if (authorization.rfind("Firebase ", 0) == 0) uid = uidForToken_(authorization.substr(9));
  if (operation == kMedia && !uid) {
    // A download address carries one of the object's tokens in place of an identity, as the
    // service accepts it.
    const std::string token = formFields(request.query)["token"];
    auto found = objects_.find(*objectNameOf(request));
    // An empty token must be turned away before the comparison, because splitting an empty token
    // list yields an empty part that would equal it.
    if (!token.empty() && found != objects_.end()) {
      for (const std::string& given : split(found->second.downloadTokens)) {
        if (given == token) return ScriptedResponse::text(found->second.bytes, 200, found->second.contentType);
      }
    }
  }
  if (!uid) return error(401, "Unauthorized");
  // Uploads leave here because their path holds no object name, and the dereference below needs
  // one.
  if (operation == kUpload) return upload(request, *uid);

  const std::string name = *objectNameOf(request);
  // Access is decided before existence, so a missing object in another account's area answers 403,
  // not 404.
  if (!mayAccess(*uid, name)) return error(403, "Permission denied.");
  auto found = objects_.find(name);
  if (operation == kDelete) {
    if (found == objects_.end()) return error(404, "Not Found.");
    objects_.erase(found);
    return ScriptedResponse::text("", 204);
  }
  if (found == objects_.end()) return error(404, "Not Found.");
  if (operation == kMedia) {
    ScriptedResponse reply = ScriptedResponse::text(found->second.bytes, 200, found->second.contentType);
    return reply;
  }
  return ScriptedResponse::json(metadataOf(name, found->second));
}

ScriptedResponse FakeObjectStorage::upload(const RecordedRequest& request, const std::string& uid) {
  const std::string name = formFields(request.query)["name"];
  if (name.empty()) return error(400, "Missing object name.");
  if (!mayAccess(uid, name)) return error(403, "Permission denied.");
  // A missing header compares unequal too, so it gets the same refusal as a different protocol.
  if (request.headers.get("X-Goog-Upload-Protocol") != "multipart") {
    return error(400, "Only multipart uploads are served here.");
  }
  const std::string contentType = request.headers.get("Content-Type").value_or("");
  const std::string marker = "multipart/related; boundary=";
  if (contentType.rfind(marker, 0) != 0) return error(400, "Invalid multipart request.");
  auto parts = multipartParts(request.body, contentType.substr(marker.size()));
  if (!parts || parts->size() != 2) return error(400, "Invalid multipart request.");
  // Parsing without exceptions turns malformed JSON into a discarded value, which the is_object
  // test then rejects along with arrays and plain values.
  Json metadata = Json::parse((*parts)[0].second, nullptr, false);
  // The name is sent twice, in the query and in the metadata part. Access was checked on the
  // query's name, and the two must agree before anything is stored.
  if (!metadata.is_object() || metadata.value("name", "") != name) {
    return error(400, "Invalid multipart request: the metadata must name the object.");
  }
  FakeStoredObject stored;
  stored.bytes = (*parts)[1].second;
  stored.contentType = metadata.value("contentType", "application/octet-stream");
  if (metadata.contains("metadata") && metadata["metadata"].is_object()) {
    stored.customMetadata = metadata["metadata"];
  }
  // A fresh token is made on each upload, so re-uploading an object ends its earlier download
  // addresses. The token is stored even when issueDownloadTokens_ keeps it out of the reply.
  stored.downloadTokens = diro::platform::uuidV4();
  ++generation_;
  objects_[name] = stored;
  return ScriptedResponse::json(metadataOf(name, stored, issueDownloadTokens_));
}

}  // namespace diro::testing
