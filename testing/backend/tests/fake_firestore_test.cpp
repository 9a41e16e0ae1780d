// The fake document database answers as the hosted service's REST interface does: these cases
// are what the community client and every later document store rely on.

#include <diro/platform/http.h>

#include <glib.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/task.h>
#include <diro/testing/fake_firebase_backend.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace diro::testing {
namespace {

using platform::HttpRequest;
using platform::HttpResponse;
using platform::Json;

// Gives each test its own backend, a client that talks to it over the REST interface and a valid
// token for alice. Tests arrange and inspect documents through db_ directly and exercise the
// behaviour under test through client_, so a mistake in the request handling cannot hide behind
// the same path used to check it.
class FakeFirestoreTest : public ::testing::Test {
 protected:
  // db_ and client_ are both obtained from backend_, so backend_ must stay declared before them:
  // members are initialised in the order of their declaration.
  FakeFirestoreTest() : backend_(hosts()), db_(backend_.firestore()), client_(backend_.httpClientFactory()()) {
    token_ = backend_.issueTokens("alice").idToken;
  }

  static FakeFirebaseHosts hosts() {
    FakeFirebaseHosts result;
    result.functionsHost = "functions.example.test";
    result.projectId = "demo-project";
    return result;
  }

  // Ends without a slash, because callers append either "/" and a path or a method suffix such as
  // ":commit".
  std::string root() const { return "https://firestore.googleapis.com/v1/" + name(""); }
  static std::string name(const std::string& path) {
    return "projects/demo-project/databases/(default)/documents" + (path.empty() ? "" : "/" + path);
  }

  // Waits for the asynchronous reply, so tests read as plain sequences. With authorized false the
  // headers stay as the caller set them, which lets a test send no token or a forged one.
  HttpResponse send(HttpRequest request, bool authorized = true) {
    if (authorized) request.headers.set("Authorization", "Bearer " + token_);
    return platform::runUntilComplete(client_->send(std::move(request)));
  }
  HttpResponse get(const std::string& path, const std::string& query = {}) {
    return send(HttpRequest::get(root() + "/" + path + (query.empty() ? "" : "?" + query)));
  }
  HttpResponse post(const std::string& suffix, const Json& body) {
    return send(HttpRequest::postJson(root() + suffix, body));
  }
  HttpResponse commit(const Json& writes, const std::optional<std::string>& transaction = std::nullopt) {
    Json body = {{"writes", writes}};
    if (transaction) body["transaction"] = *transaction;
    return post(":commit", body);
  }
  // Builds one entry of a commit's writes from plain values. The precondition comes before the
  // mask, so a write with a mask alone passes nullopt first. An absent mask is left out of the
  // write, which is different from an empty mask that names no fields.
  static Json update(const std::string& path, const Json& plainFields, std::optional<Json> precondition = std::nullopt,
                     std::optional<Json> mask = std::nullopt) {
    Json fields = Json::object();
    for (const auto& [key, value] : plainFields.items()) fields[key] = FakeFirestore::typedValue(value);
    Json write = {{"update", {{"name", name(path)}, {"fields", fields}}}};
    if (mask) write["updateMask"] = {{"fieldPaths", *mask}};
    if (precondition) write["currentDocument"] = *precondition;
    return write;
  }
  // Throws when the reply has no error object, so asking a successful reply for its status fails
  // the test.
  static std::string status(const HttpResponse& reply) {
    return reply.json().at("error").at("status").get<std::string>();
  }

  FakeFirebaseBackend backend_;
  FakeFirestore& db_;
  std::shared_ptr<platform::HttpClient> client_;
  std::string token_;
};

TEST_F(FakeFirestoreTest, ReadsNeedAnIdentityTokenOfTheFake) {
  db_.seed("users/alice", {{"name", "Alice"}, {"count", 3}});
  EXPECT_EQ(send(HttpRequest::get(root() + "/users/alice"), false).status, 401);
  // A well-formed header with an unknown token must fare no better than a missing one.
  HttpRequest forged = HttpRequest::get(root() + "/users/alice");
  forged.headers.set("Authorization", "Bearer forged");
  EXPECT_EQ(send(std::move(forged), false).status, 401);

  HttpResponse reply = get("users/alice");
  ASSERT_EQ(reply.status, 200);
  const Json document = reply.json();
  EXPECT_EQ(document["name"], name("users/alice"));
  // Integers travel as strings in the typed form, so the seeded 3 comes back as "3".
  EXPECT_EQ(document["fields"]["count"], Json({{"integerValue", "3"}}));
  EXPECT_EQ(document["createTime"], document["updateTime"]);
  EXPECT_EQ(get("users/nobody").status, 404);
  EXPECT_EQ(status(get("users/nobody")), "NOT_FOUND");
  // Comes last because it closes the path even to alice's valid token, which could read the same
  // document just above.
  db_.refusePath("users", 403);
  EXPECT_EQ(status(get("users/alice")), "PERMISSION_DENIED");
}

TEST_F(FakeFirestoreTest, APublicDocumentIsReadWithoutATokenButNotWritten) {
  db_.seed("station/live", {{"status", "playing"}});
  // Shares its first letters with "station", so a check by bare string prefix would wrongly open
  // it.
  db_.seed("stationary/private", {{"status", "hidden"}});
  db_.allowPublicReads("station");
  EXPECT_EQ(send(HttpRequest::get(root() + "/station/live"), false).status, 200);
  EXPECT_EQ(send(HttpRequest::get(root() + "/station"), false).status, 200) << "its collection lists too";
  EXPECT_EQ(send(HttpRequest::get(root() + "/stationary/private"), false).status, 401)
      << "a path that only begins with the same letters stays closed";
  // Built by hand because post would add alice's token. The write targets the document that was
  // just read without one, showing that public access covers reading alone.
  HttpRequest write = HttpRequest::postJson(root() + ":commit", Json{{"writes", Json::array({update("station/live", {{"status", "off"}})})}});
  EXPECT_EQ(send(std::move(write), false).status, 401);
  EXPECT_EQ(db_.document("station/live")->plain()["status"], "playing");
}

TEST_F(FakeFirestoreTest, ACollectionIsListedPageByPageWithTokens) {
  // Seven rooms with a page size of three leave a remainder, so the listing has to continue past
  // the first page.
  for (int i = 0; i < 7; ++i) db_.seed("rooms/r" + std::to_string(i), {{"title", "Room " + std::to_string(i)}});
  db_.seed("rooms/r1/members/alice", {{"role", "host"}});  // a sub-collection's document
  // Neither this nor the sub-collection's document may appear among the rooms, although both paths
  // begin with "rooms".
  db_.seed("roomsAside/x", {{"title", "not a room"}});
  auto page = [&](const std::string& query) {
    HttpResponse reply = get("rooms", query);
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.json();
  };
  // Strips the database prefix and the slash after it, leaving short paths such as "rooms/r0". A
  // reply without documents counts as an empty list.
  auto namesOf = [](const Json& reply) {
    std::vector<std::string> names;
    for (const Json& document : reply.value("documents", Json::array())) {
      names.push_back(document["name"].get<std::string>().substr(name("").size() + 1));
    }
    return names;
  };
  Json first = page("pageSize=3");
  EXPECT_EQ(namesOf(first), (std::vector<std::string>{"rooms/r0", "rooms/r1", "rooms/r2"}));
  ASSERT_TRUE(first.contains("nextPageToken"));
  EXPECT_EQ(first["documents"][0]["fields"]["title"], Json({{"stringValue", "Room 0"}}));

  // A document added before the place reached and one removed after it: nothing repeats,
  // nothing is skipped.
  db_.seed("rooms/r00", {{"title", "early"}});
  // The first page ended at r2. The added r00 sorts before r1, and r4 was still to come, so a
  // token that merely counted documents would land on the wrong place: skipping three of the new
  // list would repeat r2.
  db_.remove("rooms/r4");
  Json second = page("pageSize=3&pageToken=" + first["nextPageToken"].get<std::string>());
  EXPECT_EQ(namesOf(second), (std::vector<std::string>{"rooms/r3", "rooms/r5", "rooms/r6"}));
  // The second page is exactly full with r3, r5 and r6. A full page alone must not produce a
  // token; something has to follow it.
  EXPECT_FALSE(second.contains("nextPageToken")) << "the last page has no token";
  // Seven were seeded, r00 was added and r4 removed, so the count is seven again.
  EXPECT_EQ(namesOf(page("")).size(), 7u) << "without a size, every document";

  EXPECT_EQ(get("empty").json(), Json::object()) << "an empty collection answers an empty object";
  // This token did not come from an earlier reply and must be refused, not treated as a start from
  // the beginning.
  EXPECT_EQ(status(get("rooms", "pageToken=bm90LWEtcm9vbQ")), "INVALID_ARGUMENT");
  EXPECT_EQ(status(get("rooms", "pageSize=-1")), "INVALID_ARGUMENT");
  EXPECT_EQ(status(get("rooms", "pageSize=many")), "INVALID_ARGUMENT");
  db_.refusePath("rooms", 403);
  EXPECT_EQ(status(get("rooms")), "PERMISSION_DENIED");
}

TEST_F(FakeFirestoreTest, PreconditionsDecideWholeCommits) {
  db_.seed("users/alice", {{"name", "Alice"}});
  // Kept for the successful commit at the end, where it must still be the current version after
  // three refused commits.
  const std::string stored = db_.document("users/alice")->updateTime;
  struct Case {
    const char* name;
    Json precondition;
    int httpStatus;
    const char* status;
  };
  const Case cases[] = {
      {"exists on a missing document", {{"exists", true}}, 404, "NOT_FOUND"},
      {"create over an existing one", {{"exists", false}}, 409, "ALREADY_EXISTS"},
      {"an older version", {{"updateTime", "2000-01-01T00:00:00Z"}}, 400, "FAILED_PRECONDITION"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The exists case needs a document that is missing; the other two need one that is there, so
    // that their precondition fails.
    const std::string target = c.precondition.contains("exists") && c.precondition["exists"] == true ? "users/nobody" : "users/alice";
    // The first write would succeed; the commit is all or nothing.
    HttpResponse reply = commit(Json::array({update("users/bob", {{"name", "Bob"}}), update(target, {{"name", "X"}}, c.precondition)}));
    EXPECT_EQ(reply.status, c.httpStatus);
    EXPECT_EQ(status(reply), c.status);
    // Bob's write stands first and has no precondition, so his absence shows that nothing was
    // applied before the second write was refused.
    EXPECT_FALSE(db_.document("users/bob"));
    EXPECT_EQ(db_.document("users/alice")->plain()["name"], "Alice");
  }
  // Both preconditions hold here: alice is still at the stored version and bob does not exist yet.
  HttpResponse reply = commit(Json::array({update("users/alice", {{"name", "Al"}}, Json{{"updateTime", stored}}),
                                           update("users/bob", {{"name", "Bob"}}, Json{{"exists", false}})}));
  ASSERT_EQ(reply.status, 200);
  const Json result = reply.json();
  ASSERT_EQ(result["writeResults"].size(), 2u);
  EXPECT_EQ(result["writeResults"][0]["updateTime"], result["commitTime"]);
  EXPECT_GT(db_.document("users/alice")->updateTime, stored);
  // The refused commits and the direct seeding are not counted.
  EXPECT_EQ(db_.appliedCommits(), 1u);
}

TEST_F(FakeFirestoreTest, MasksAndTransformsChangeOnlyWhatTheyName) {
  // Each field has a part to play: name is changed, about removed, ids extended and count
  // decreased. The fields at and ratio are missing so that transforms have to create them.
  db_.seed("users/alice", {{"name", "Alice"}, {"about", "x"}, {"ids", Json::array({"a"})}, {"count", 2}});
  const std::string before = db_.document("users/alice")->updateTime;
  // The mask names about but the fields do not hold it, which asks for its removal. The fields ids
  // and count are outside the mask and must survive.
  Json write = update("users/alice", {{"name", "Al"}}, std::nullopt, Json::array({"name", "about"}));
  write["updateTransforms"] = Json::array({{{"fieldPath", "at"}, {"setToServerValue", "REQUEST_TIME"}}});
  // Two writes touch the same document in one commit. The second must build on the first's result,
  // not overwrite it.
  HttpResponse reply = commit(Json::array({write,
                                           {{"transform", {{"document", name("users/alice")},
                                                           {"fieldTransforms",
                                                            Json::array({{{"fieldPath", "ids"}, {"appendMissingElements", {{"values", Json::array({{{"stringValue", "a"}}, {{"stringValue", "b"}}})}}}},
                                                                         {{"fieldPath", "count"}, {"increment", {{"integerValue", "-3"}}}},
                                                                         {{"fieldPath", "ratio"}, {"increment", {{"doubleValue", 0.5}}}}})}}}}}));
  ASSERT_EQ(reply.status, 200) << reply.body;
  Json stored = db_.document("users/alice")->plain();
  EXPECT_EQ(stored["name"], "Al");
  EXPECT_FALSE(stored.contains("about"));  // named in the mask, absent from the fields
  EXPECT_EQ(stored["at"], reply.json()["commitTime"]);
  // "a" was already present, so only "b" is appended.
  EXPECT_EQ(stored["ids"], Json::array({"a", "b"}));
  // The seeded 2 plus -3; the increment may take a number below zero.
  EXPECT_EQ(stored["count"], -1);
  // The field did not exist, so the increment counts from zero.
  EXPECT_EQ(stored["ratio"], 0.5);
  // One result for each of the second write's three transforms, including the array one.
  EXPECT_EQ(reply.json()["writeResults"][1]["transformResults"].size(), 3u);
  EXPECT_GT(db_.document("users/alice")->updateTime, before);

  // A write that changes nothing keeps the update time.
  const std::string unchanged = db_.document("users/alice")->updateTime;
  // Empty fields with an empty mask name nothing to change, while the precondition still checks
  // the version. Such a write can verify a document without giving it a new version.
  ASSERT_EQ(commit(Json::array({update("users/alice", Json::object(), Json{{"updateTime", unchanged}}, Json::array())})).status, 200);
  EXPECT_EQ(db_.document("users/alice")->updateTime, unchanged);
  Json remove = {{"transform", {{"document", name("users/alice")},
                                {"fieldTransforms", Json::array({{{"fieldPath", "ids"}, {"removeAllFromArray", {{"values", Json::array({{{"stringValue", "a"}}})}}}}})}}}};
  // Deleting a missing document without a precondition succeeds, so it does not hold back the
  // array change in the same commit.
  ASSERT_EQ(commit(Json::array({remove, {{"delete", name("users/gone")}}})).status, 200);
  EXPECT_EQ(db_.document("users/alice")->plain()["ids"], Json::array({"b"}));
}

TEST_F(FakeFirestoreTest, TransactionsAbortWhenADocumentTheyReadChanged) {
  db_.seed("chats/c", {{"n", 1}});
  auto begin = [&] { return post(":beginTransaction", {{"options", {{"readWrite", Json::object()}}}}).json()["transaction"].get<std::string>(); };
  // The id goes into a query string, where characters such as "+", "&" or "=" would otherwise be
  // read as part of the query's own syntax. GLib allocates the escaped text, so it is copied and
  // freed.
  auto encoded = [](const std::string& id) {
    char* escaped = g_uri_escape_string(id.c_str(), nullptr, false);
    std::string result = escaped;
    g_free(escaped);
    return result;
  };

  std::string transaction = begin();
  // Reading with the transaction id is what ties the document to the transaction; without it the
  // later change would have nothing to conflict with.
  ASSERT_EQ(get("chats/c", "transaction=" + encoded(transaction)).status, 200);
  db_.seed("chats/c", {{"n", 2}});  // another writer
  HttpResponse aborted = commit(Json::array({update("chats/c", {{"n", 3}})}), transaction);
  EXPECT_EQ(aborted.status, 409);
  EXPECT_EQ(status(aborted), "ABORTED");
  // The other writer's 2 stays, so the aborted commit's 3 was not stored.
  EXPECT_EQ(db_.document("chats/c")->plain()["n"], 2);

  // A new transaction repeats the same steps without the outside change, which leaves that change
  // as the cause of the abort above.
  transaction = begin();
  ASSERT_EQ(get("chats/c", "transaction=" + encoded(transaction)).status, 200);
  ASSERT_EQ(commit(Json::array({update("chats/c", {{"n", 4}})}), transaction).status, 200);
  EXPECT_EQ(db_.document("chats/c")->plain()["n"], 4);
  // A finished or rolled-back transaction is gone.
  EXPECT_EQ(status(commit(Json::array(), transaction)), "INVALID_ARGUMENT");
  transaction = begin();
  EXPECT_EQ(post(":rollback", {{"transaction", transaction}}).status, 200);
  // The first rollback used the id up, so the same request now names an unknown transaction.
  EXPECT_EQ(post(":rollback", {{"transaction", transaction}}).status, 400);

  // The refusal applies although the request carries a valid token, so a client's handling of both
  // codes can be tested at the start of a transaction.
  for (int refusal : {401, 403}) {
    db_.refuseTransactions(refusal);
    EXPECT_EQ(post(":beginTransaction", Json::object()).status, refusal);
  }
}

TEST_F(FakeFirestoreTest, QueriesFilterOrderAndLimit) {
  for (int i = 1; i <= 4; ++i) {
    // The odd numbers have bob and the even ones carol, and only c4 is inactive. This lets each
    // filter below pick a different subset.
    db_.seed("chats/c" + std::to_string(i), {{"participants", Json::array({"alice", i % 2 ? "bob" : "carol"})},
                                             {"active", i != 4}, {"rank", i}});
  }
  // Rank 9 is higher than that of any chat, so this message would lead the descending query if
  // documents of sub-collections slipped in.
  db_.seed("chats/c1/messages/m1", {{"rank", 9}});
  db_.seed("rooms/r1", {{"rank", 1}});
  auto ids = [&](const std::string& suffix, const Json& query) {
    HttpResponse reply = post(suffix, {{"structuredQuery", query}});
    EXPECT_EQ(reply.status, 200) << reply.body;
    std::vector<std::string> result;
    for (const Json& entry : reply.json()) {
      EXPECT_TRUE(entry.contains("readTime"));
      // An entry may carry a read time and no document, as the reply to a query without matches
      // does; such entries add no id.
      if (entry.contains("document")) result.push_back(entry["document"]["name"].get<std::string>().substr(name("").size() + 1));
    }
    return result;
  };
  auto filter = [](const char* field, const char* op, const Json& value) {
    return Json{{"fieldFilter", {{"field", {{"fieldPath", field}}}, {"op", op}, {"value", FakeFirestore::typedValue(value)}}}};
  };
  const Json from = Json::array({{{"collectionId", "chats"}}});
  EXPECT_THAT(ids(":runQuery", {{"from", from}, {"where", filter("participants", "ARRAY_CONTAINS", "bob")}}),
              ::testing::ElementsAre("chats/c1", "chats/c3"));
  // Carol alone matches c2 and c4, and the second condition drops the inactive c4. Applying just
  // one of the two would give a different list.
  EXPECT_THAT(ids(":runQuery", {{"from", from},
                                {"where", {{"compositeFilter", {{"op", "AND"}, {"filters", Json::array({filter("participants", "ARRAY_CONTAINS", "carol"), filter("active", "EQUAL", true)})}}}}}}),
              ::testing::ElementsAre("chats/c2"));
  // Descending order gives 4, 3, 2, 1 before the cut, so the limit must be applied after sorting:
  // the first two stored would be c1 and c2.
  EXPECT_THAT(ids(":runQuery", {{"from", from},
                                {"orderBy", Json::array({{{"field", {{"fieldPath", "rank"}}}, {"direction", "DESCENDING"}}})},
                                {"limit", 2}}),
              ::testing::ElementsAre("chats/c4", "chats/c3"));
  // The document path before the suffix makes c1 the parent, so the collection is looked for
  // beneath it and not at the root.
  EXPECT_THAT(ids("/chats/c1:runQuery", {{"from", Json::array({{{"collectionId", "messages"}}})}}),
              ::testing::ElementsAre("chats/c1/messages/m1"));
  // No match still answers one entry, with its read time only.
  EXPECT_TRUE(ids(":runQuery", {{"from", from}, {"where", filter("rank", "EQUAL", 99)}}).empty());
}

}  // namespace
}  // namespace diro::testing
