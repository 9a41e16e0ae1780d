#pragma once

// The object storage of the loopback fake backend, speaking the storage REST interface (v0) of
// one bucket as the hosted service does: one-request multipart uploads
// (POST /v0/b/<bucket>/o?name=...), metadata (GET .../o/<name>), media (GET ...?alt=media) and
// deletes, each with "Authorization: Firebase <identity token>". Objects live in memory.
// FakeFirebaseBackend owns one and answers the storage host name with it.
//
//   FakeObjectStorage& storage = backend.storage();
//   storage.put("orb/alice/s1/u1/f1-a.txt", "hello");
//   storage.setIssueDownloadTokens(false);   // uploads answer without "downloadTokens"
//   auto object = storage.object("orb/alice/s1/u1/f1-a.txt");
//
// The service's rules are kept: a caller writes and reads only below "orb/<uid>/" and
// "orb_vesh/<uid>/" of its own uid (403 otherwise).
// Operations for scripting, delays, holds and the request log of FakeFirebaseBackend:
// "storage.upload", "storage.metadata", "storage.media", "storage.delete".

#include <diro/platform/json.h>
#include <diro/testing/loopback_https_server.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace diro::testing {

struct FakeStoredObject {
  std::string bytes;
  std::string contentType;
  // The upload's custom metadata ("metadata" of the upload's JSON part).
  Json customMetadata = Json::object();
  // Comma-separated; empty when the object has none yet.
  std::string downloadTokens;
};

class FakeObjectStorage {
 public:
  FakeObjectStorage(std::string bucket,
                    std::function<std::optional<std::string>(const std::string&)> uidForToken);

  static constexpr const char* kUpload = "storage.upload";
  static constexpr const char* kMetadata = "storage.metadata";
  static constexpr const char* kMedia = "storage.media";
  static constexpr const char* kDelete = "storage.delete";

  const std::string& bucket() const { return bucket_; }

  // ---- Objects ----
  void put(const std::string& name, std::string bytes, std::string downloadTokens = "token-seeded");
  std::optional<FakeStoredObject> object(const std::string& name) const;
  void remove(const std::string& name);
  std::vector<std::string> names() const;
  // When false, upload replies leave out "downloadTokens"; the object still gets one, which a
  // later metadata request shows (as the service does for some uploads).
  void setIssueDownloadTokens(bool issue) { issueDownloadTokens_ = issue; }

  // The object's metadata as the service answers it.
  Json metadataOf(const std::string& name, const FakeStoredObject& object,
                  bool withDownloadTokens = true) const;

  // ---- Serving ----
  std::optional<std::string> operationOf(const RecordedRequest& request) const;
  ScriptedResponse handle(const std::string& operation, const RecordedRequest& request);

  // The service's error reply: {"error": {"code", "message"}}.
  static ScriptedResponse error(int httpStatus, const std::string& message);

 private:
  // The object name of a request's path, or none when the path names no object.
  std::optional<std::string> objectNameOf(const RecordedRequest& request) const;
  bool mayAccess(const std::string& uid, const std::string& name) const;
  ScriptedResponse upload(const RecordedRequest& request, const std::string& uid);

  std::string bucket_;
  std::function<std::optional<std::string>(const std::string&)> uidForToken_;
  std::map<std::string, FakeStoredObject> objects_;
  bool issueDownloadTokens_ = true;
  std::uint64_t generation_ = 1000;
};

}  // namespace diro::testing
