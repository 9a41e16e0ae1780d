/*
 * Validates and reads share documents, and derives the ids and download URLs that go into them.
 * diroReadVeshShare turns a Firestore document into a DiroVeshShare only if its fields, its own
 * name and its download URL agree with each other and with the account asking. The URL check lets
 * through just one shape, on the configured storage host and bucket and for an object of the given
 * owner, and returns the decoded object name. Refusals are thrown as FormatError.
 */
#include <diro/cloud/vesh_records.h>

#include <diro/cloud/orb_fields.h>
#include <diro/cloud/orbs_service.h>
#include <diro/platform/crypto.h>
#include <diro/platform/iso_time.h>
#include <diro/platform/utf16_text.h>

#include <glib.h>

#include <vector>

namespace diro::cloud {
namespace {

using platform::Json;

// Empty parts are kept: "a//b" gives "a", "" and "b", and an empty text gives one empty part. The
// result therefore has at least one part, and the checks below can see doubled separators.
std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    parts.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// GLib returns null for a broken escape and for an escaped NUL, so the result cannot be cut short
// by a "%00" in the text.
std::optional<std::string> decoded(const std::string& text) {
  char* plain = g_uri_unescape_string(text.c_str(), nullptr);
  if (!plain) return std::nullopt;
  std::string result(plain);
  g_free(plain);
  return result;
}

std::string hostOf(const std::string& origin) {
  GUri* uri = g_uri_parse(origin.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return {};
  std::string host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
  g_uri_unref(uri);
  return host;
}

[[noreturn]] void badLocation() { throw FormatError("Invalid shared file location"); }

// The object name's parts when they name an object of the owner.
void checkObjectName(const std::string& name, std::string_view owner) {
  // Only '/' separates the parts below, so a backslash is refused outright rather than left inside
  // a part.
  if (name.find('\\') != std::string::npos) badLocation();
  const std::vector<std::string> parts = split(name, '/');
  for (const std::string& part : parts) {
    if (part.empty() || part == "." || part == "..") badLocation();
  }
  // Two shapes are accepted: "orb", the owner and at least three more parts, or exactly four parts
  // made of kOrbVesh, the owner, the upload id and the file id. The second is the path that
  // uploadFileCopy builds.
  const bool orbit = parts.size() >= 5 && parts[0] == "orb" && parts[1] == owner;
  const bool copy = parts.size() == 4 && parts[0] == kOrbVesh && parts[1] == owner && diroVeshValidId(parts[2]);
  if (!orbit && !copy) badLocation();
}

// Limits count UTF-16 units, so "é" counts as 1 although it takes 2 bytes in UTF-8. When the
// length comes back negative, the byte count stands in for it.
std::size_t units(const std::string& text) {
  const int length = platform::utf16Length(text);
  return length < 0 ? text.size() : static_cast<std::size_t>(length);
}

}  // namespace

std::string DiroVadovRecipient::label() const {
  return username.empty() ? displayName : displayName + " (@" + username + ")";
}

// Takes 1 to 128 ASCII letters, digits, '_' or '-'. With no slash, dot or percent sign allowed, an
// id stays a single segment when it is put into a document name or an object path.
bool diroVeshValidId(std::string_view text) {
  if (text.empty() || text.size() > 128) return false;
  for (char c : text) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) {
      return false;
    }
  }
  return true;
}

std::string diroVeshShareId(const std::string& senderUid, const std::string& receiverUid,
                            const std::string& uploadId, const std::string& fileId) {
  // Hashing a JSON array keeps the borders between the values: "a","bc" and "ab","c" give
  // different ids. The same four values give the same id again, which is how a repeated
  // sendFileCopy meets the document of the first.
  const std::string compact = Json::array({senderUid, receiverUid, uploadId, fileId}).dump();
  return "vesh_" + platform::sha256Hex(compact);
}

// The object name is encoded as a whole, because diroValidateVeshDownloadUrl expects it as one
// path segment.
std::string diroVeshDownloadUrl(const accounts::FirebaseProjectConfig& config, const std::string& objectName,
                                const std::string& token) {
  return "https://" + hostOf(config.storageOrigin) + "/v0/b/" + config.storageBucket + "/o/" +
         diroPercentEncoded(objectName) + "?alt=media&token=" + diroPercentEncoded(token);
}

std::string diroValidateVeshDownloadUrl(const accounts::FirebaseProjectConfig& config, std::string_view url,
                                        std::string_view ownerUid) {
  if (!diroVeshValidId(ownerUid)) badLocation();
  const std::string text(url);
  // The ENCODED flag leaves the escapes in place. Without it a "%2F" in the object name could
  // become a slash before the path is split.
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (!uri) badLocation();
  const std::string scheme = g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : "";
  const std::string host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
  const int port = g_uri_get_port(uri);
  const bool userInfo = g_uri_get_userinfo(uri) != nullptr;
  const char* fragment = g_uri_get_fragment(uri);
  // A bare '#' with nothing after it is let through; only a fragment with text counts.
  const bool hasFragment = fragment && *fragment;
  const std::string path = g_uri_get_path(uri) ? g_uri_get_path(uri) : "";
  const char* query = g_uri_get_query(uri);
  const std::string queryText = query ? query : "";
  // The getters return memory owned by `uri`, so each part was copied into a string first.
  // `fragment` and `query` must not be used after this.
  g_uri_unref(uri);
  if (scheme != "https" || host != hostOf(config.storageOrigin) || (port != -1 && port != 443) || userInfo ||
      hasFragment) {
    badLocation();
  }

  // The raw path's segments, each decoded: the object name is one encoded segment.
  if (path.empty() || path[0] != '/') badLocation();
  std::vector<std::string> segments = split(std::string_view(path).substr(1), '/');
  // The five segments are "v0", "b", the bucket, "o" and the object name. Decoding comes after the
  // split, so slashes in the object name do not add segments.
  if (segments.size() != 5) badLocation();
  for (std::string& segment : segments) {
    auto plain = decoded(segment);
    if (!plain) badLocation();
    segment = *plain;
  }
  if (segments[0] != "v0" || segments[1] != "b" || segments[2] != config.storageBucket || segments[3] != "o") {
    badLocation();
  }
  checkObjectName(segments[4], ownerUid);

  std::optional<std::string> alt;
  std::optional<std::string> token;
  for (const std::string& pair : split(queryText, '&')) {
    const auto equals = pair.find('=');
    auto key = decoded(pair.substr(0, equals));
    auto value = decoded(equals == std::string::npos ? std::string() : pair.substr(equals + 1));
    if (!key || !value) badLocation();
    std::optional<std::string>* slot = *key == "alt" ? &alt : (*key == "token" ? &token : nullptr);
    // A key other than these two, a repeated key, or the empty pair left by a stray '&' refuses
    // the URL.
    if (!slot || *slot) badLocation();
    *slot = *value;
  }
  if (alt != "media" || !token || token->empty()) badLocation();
  return segments[4];
}

// `document` has to be a JSON object, which list() makes sure of before calling. A broken rule
// throws FormatError, and list() then leaves out that one document.
DiroVeshShare diroReadVeshShare(const accounts::FirebaseProjectConfig& config, const Json& document,
                                DiroVeshSide side, const std::string& uid) {
  std::map<std::string, std::string> fields;
  if (auto found = document.find("fields"); found != document.end() && found->is_object()) {
    for (const auto& [key, value] : found->items()) {
      // Firestore wraps a value in an object named by its kind. Only strings are accepted, so
      // sizes and flags are stored as text too, for example "sizeBytes" as "12" and "opened" as
      // "false".
      if (!value.is_object() || value.size() != 1 || !value.contains("stringValue") ||
          !value["stringValue"].is_string()) {
        throw FormatError("Invalid VESH field");
      }
      fields[key] = value["stringValue"].get<std::string>();
    }
  }
  auto text = [&fields](const char* key) -> std::optional<std::string> {
    auto found = fields.find(key);
    if (found == fields.end()) return std::nullopt;
    return found->second;
  };
  DiroVeshShare share;
  share.shareId = text("shareId").value_or("");
  share.senderUid = text("senderUid").value_or("");
  share.receiverUid = text("receiverUid").value_or("");
  const std::string name = document.value("name", Json()).is_string() ? document["name"].get<std::string>() : "";
  const auto size = diroParseOrbInteger(text("sizeBytes").value_or(""));
  share.fileId = text("fileId").value_or("");
  share.fileName = text("fileName").value_or("");
  // Both times only have to parse; the parsed values are dropped, and createdAt is handed on as
  // text.
  bool times = true;
  for (const char* key : {"createdAt", "updatedAt"}) {
    try {
      platform::parseIsoDateTime(text(key).value_or(""));
    } catch (const FormatError&) {
      times = false;
    }
  }
  const std::string& sideUid = side == DiroVeshSide::receiver ? share.receiverUid : share.senderUid;
  // The document's name has to end in the share id given in its fields, so a document cannot pass
  // for another share. The order counts as well: `size` is read only after it is known to hold a
  // value.
  if (!diroVeshValidId(share.shareId) || !diroVeshValidId(share.senderUid) || !diroVeshValidId(share.receiverUid) ||
      name != config.documentsName() + "/" + kOrbVesh + "/" + share.shareId || sideUid != uid ||
      text("deleted") != "false" || (text("opened") != "true" && text("opened") != "false") || !size || *size < 0 ||
      share.fileId.empty() || units(share.fileId) > 1024 || share.fileName.empty() || !times) {
    throw FormatError("Invalid VESH participants or metadata");
  }
  share.downloadUrl = text("downloadUrl").value_or("");
  // The file has to belong to the sender, whichever side is reading.
  const std::string object = diroValidateVeshDownloadUrl(config, share.downloadUrl, share.senderUid);
  const std::vector<std::string> parts = split(object, '/');
  // A copy's file id is the last part of its object path. For an object under "orb" the id is not
  // compared with the path and only has to be well formed.
  if (parts[0] == kOrbVesh ? share.fileId != parts.back() : !diroVeshValidId(share.fileId)) {
    throw FormatError("Invalid shared file identifier");
  }
  share.sizeBytes = *size;
  // The fields from here on are optional: a missing name or message reads as empty, and a missing
  // flag as false.
  share.senderName = text("senderName").value_or("");
  share.message = text("message").value_or("");
  share.opened = text("opened") == "true";
  share.createdAt = text("createdAt").value_or("");
  share.senderDirav = text("senderDirav") == "true";
  share.receiverDirav = text("receiverDirav") == "true";
  return share;
}

}  // namespace diro::cloud
