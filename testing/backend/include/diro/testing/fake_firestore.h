#pragma once

// The document database of the loopback fake backend, speaking the database's REST interface
// (v1) as the hosted service does: documents under
// projects/<id>/databases/(default)/documents with typed fields, a create time and a strictly
// increasing update time; reads (also inside a transaction), structured queries, atomic
// commits of update, delete and transform writes with their preconditions, and read-write
// transactions that abort when a document they read changed since, and collections listed page
// by page (pageSize, pageToken, nextPageToken). FakeFirebaseBackend owns
// one and answers the database's host name with it, with the identity tokens it issued.
//
//   FakeFirestore& db = backend.firestore();
//   db.seed("users/alice", {{"displayName", "Alice"}, {"vadovIds", Json::array()}});
//   db.refuseTransactions(403);                    // beginTransaction answers PERMISSION_DENIED
//   auto stored = db.document("users/alice");      // fields as plain values, times
//
// Operations for scripting, delays, holds and the request log of FakeFirebaseBackend:
// "documents.get", "documents.list", "documents.runQuery", "documents.commit",
// "documents.beginTransaction", "documents.rollback".
//
// A listing (GET on a collection's path) gives the collection's documents in the order of
// their names, at most `pageSize` of them (all without one) and a `nextPageToken` when more
// follow; the token names the last document given, so documents added or removed between
// pages neither repeat nor skip the others. An unknown token answers INVALID_ARGUMENT.

#include <diro/platform/json.h>
#include <diro/testing/loopback_https_server.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace diro::testing {

struct FakeDocument {
  // Typed values as the REST interface writes them ({"stringValue": "..."}).
  Json fields = Json::object();
  std::string createTime;
  std::string updateTime;

  // The fields as plain values (integers as numbers, timestamps as their text).
  Json plain() const;
};

class FakeFirestore {
 public:
  // `uidForToken` tells which account an identity token belongs to.
  FakeFirestore(std::string projectId,
                std::function<std::optional<std::string>(const std::string&)> uidForToken);

  static constexpr const char* kGet = "documents.get";
  static constexpr const char* kList = "documents.list";
  static constexpr const char* kRunQuery = "documents.runQuery";
  static constexpr const char* kCommit = "documents.commit";
  static constexpr const char* kBeginTransaction = "documents.beginTransaction";
  static constexpr const char* kRollback = "documents.rollback";

  // ---- Documents (paths relative to the documents root, "users/alice") ----
  // Stores the document with plain values (see typedValue); a new update time each call.
  void seed(const std::string& path, const Json& plainFields);
  // Stores typed fields as they are.
  void seedTyped(const std::string& path, const Json& typedFields);
  std::optional<FakeDocument> document(const std::string& path) const;
  void remove(const std::string& path);
  // Every stored path, in order.
  std::vector<std::string> paths() const;

  // A plain value as a typed one: null, bool, integer, double, string, array, object; a
  // string that is a date and time stays a string (seed typed fields for timestamps).
  static Json typedValue(const Json& plain);
  // A typed value as a plain one; timestamps and references stay text.
  static Json plainValue(const Json& typed);
  // {"timestampValue": text}
  static Json timestamp(const std::string& text);

  // ---- Refusals ----
  // Every read or write of a document at or below `path` answers `status` (401 or 403).
  void refusePath(const std::string& path, int status = 403);
  // Reads (get and list) of documents at or below `path` are answered without an identity
  // token, as the rules of a public document allow; writes still need one.
  void allowPublicReads(const std::string& path) { publicPaths_.insert(path); }
  // beginTransaction answers `status` (401 or 403); 0 takes the refusal back.
  void refuseTransactions(int status = 403);
  // How many commits changed the documents.
  std::size_t appliedCommits() const { return appliedCommits_; }

  // ---- Serving ----
  // The operation a request to the database's host names, or none for an unknown path.
  std::optional<std::string> operationOf(const RecordedRequest& request) const;
  ScriptedResponse handle(const std::string& operation, const RecordedRequest& request);

  // The service's error reply: {"error": {"code", "message", "status"}}.
  static ScriptedResponse error(int httpStatus, const std::string& status,
                                const std::string& message);

 private:
  struct Transaction {
    // Path -> the update time it had when read ("" when missing).
    std::map<std::string, std::string> reads;
    bool readOnly = false;
  };
  struct Target {
    std::string path;  // below the documents root; "" for the root
    std::string suffix;  // ":runQuery" and the like, or ""
  };

  std::optional<Target> targetOf(const RecordedRequest& request) const;
  std::optional<ScriptedResponse> refusal(const std::string& path) const;
  std::string fullName(const std::string& path) const;
  std::optional<std::string> pathOfName(const std::string& name) const;
  std::string nextTime();
  Json documentJson(const std::string& path, const FakeDocument& document) const;

  ScriptedResponse get(const RecordedRequest& request, const std::string& path);
  ScriptedResponse list(const RecordedRequest& request, const std::string& collection);
  ScriptedResponse runQuery(const RecordedRequest& request, const std::string& parent);
  ScriptedResponse commit(const RecordedRequest& request);
  ScriptedResponse beginTransaction(const RecordedRequest& request);
  ScriptedResponse rollback(const RecordedRequest& request);

  std::string projectId_;
  std::function<std::optional<std::string>(const std::string&)> uidForToken_;
  std::map<std::string, FakeDocument> documents_;
  std::map<std::string, Transaction> transactions_;
  std::map<std::string, int> refusedPaths_;
  std::set<std::string> publicPaths_;
  int transactionRefusal_ = 0;
  std::chrono::system_clock::time_point lastTime_{};
  std::size_t transactionCounter_ = 0;
  std::size_t appliedCommits_ = 0;
};

}  // namespace diro::testing
