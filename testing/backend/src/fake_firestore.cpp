/*
 * Answers Firestore REST requests from memory, keeping typed JSON documents in a map ordered by
 * path. A request passes first through operationOf, which names the operation, and then through
 * handle, which checks the token and hands over to the method for that operation; handle relies on
 * operationOf having accepted the same request. Reads, queries and commits share one document map,
 * and nextTime stamps changes so that a commit can tell whether a document read in its transaction
 * has changed since. A commit works on a copy of the map and swaps it in only when each write has
 * succeeded. The seeding methods change the map directly, without tokens or refusals.
 */
#include <diro/testing/fake_firestore.h>

#include <diro/platform/crypto.h>
#include <diro/platform/iso_time.h>

#include "request_text.h"

#include <glib.h>

#include <algorithm>
#include <cmath>

namespace diro::testing {
namespace {

using diro::platform::UtcTime;

// A kind's index here is its sort rank, so the order of the entries decides how values of
// different kinds sort. kindRank has the index 2 of "integerValue" written into it, so an entry
// added before that one would shift the ranks away from that number.
const char* const kValueKinds[] = {"nullValue",      "booleanValue",   "integerValue",
                                   "doubleValue",    "timestampValue", "stringValue",
                                   "bytesValue",     "referenceValue", "geoPointValue",
                                   "arrayValue",     "mapValue"};

// The place of a value's kind in the service's order of kinds (numbers share one place).
int kindRank(const Json& typed) {
  // 99 lies beyond each real rank, so malformed or unknown values sort after the known kinds and
  // count as one kind among themselves.
  if (!typed.is_object() || typed.empty()) return 99;
  const std::string kind = typed.begin().key();
  // Integers and doubles must share a rank, or compareValues would decide 3 against 2.5 by kind
  // and never reach its numeric comparison.
  if (kind == "integerValue" || kind == "doubleValue") return 2;
  for (int rank = 0; rank < static_cast<int>(std::size(kValueKinds)); ++rank) {
    if (kind == kValueKinds[rank]) return rank;
  }
  return 99;
}

bool isNumber(const Json& typed) { return typed.contains("integerValue") || typed.contains("doubleValue"); }

bool isInteger(const Json& typed) { return typed.contains("integerValue"); }

// The service's JSON carries 64-bit integers as text, which is also what typedValue writes; a bare
// JSON number is accepted as well. Text that does not start with a number makes std::stoll throw.
std::int64_t integerOf(const Json& typed) {
  const Json& value = typed["integerValue"];
  return value.is_string() ? std::stoll(value.get<std::string>()) : value.get<std::int64_t>();
}

// Takes either number kind, so callers test with isNumber first. The text form is needed for
// values such as "NaN" and "Infinity", which JSON numbers cannot express.
double numberOf(const Json& typed) {
  if (isInteger(typed)) return static_cast<double>(integerOf(typed));
  const Json& value = typed["doubleValue"];
  return value.is_string() ? std::stod(value.get<std::string>()) : value.get<double>();
}

UtcTime timeOf(const Json& typed) {
  return diro::platform::parseIsoDateTime(typed["timestampValue"].get<std::string>());
}

// -1, 0 or 1 in the service's value order.
int compareValues(const Json& a, const Json& b) {
  // The kind decides before the content: an integer (rank 2) sorts below a string (rank 5)
  // whatever they hold. Past this check both values have the same rank, which lets the branches
  // below test only a.
  const int rankA = kindRank(a);
  const int rankB = kindRank(b);
  if (rankA != rankB) return rankA < rankB ? -1 : 1;
  // Both sides go through double, so integerValue "3" and doubleValue 3.0 compare as equal.
  if (isNumber(a)) {
    const double x = numberOf(a);
    const double y = numberOf(b);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  // Timestamps are compared as parsed times, not as text, because the same moment can be written
  // in more than one way.
  if (a.contains("timestampValue")) {
    const UtcTime x = timeOf(a);
    const UtcTime y = timeOf(b);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  // The first differing pair decides, and if there is none the shorter array comes first: [1, 3]
  // sorts after [1, 2, 9], while [1, 2] sorts before [1, 2, 0]. Elements are compared recursively,
  // so the kind ranks hold inside arrays too.
  if (a.contains("arrayValue")) {
    const Json empty = Json::array();
    const Json& x = a["arrayValue"].value("values", empty);
    const Json& y = b["arrayValue"].value("values", empty);
    for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i) {
      if (int order = compareValues(x[i], y[i]); order != 0) return order;
    }
    return x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
  }
  // The remaining kinds use the JSON library's own order on the payload, which puts false before
  // true and orders strings by their bytes.
  const Json& x = a.begin().value();
  const Json& y = b.begin().value();
  if (x == y) return 0;
  return x < y ? -1 : 1;
}

// Equality is taken from the value order, so filters and array transforms treat 1 and 1.0 as the
// same element.
bool sameValue(const Json& a, const Json& b) { return compareValues(a, b) == 0; }

// An empty array may come without "values", and a field of another kind counts as an empty array.
// ARRAY_CONTAINS therefore finds nothing in such a field, and an array transform starts from an
// empty list.
Json arrayValues(const Json& typed) {
  if (!typed.is_object() || !typed.contains("arrayValue")) return Json::array();
  return typed["arrayValue"].value("values", Json::array());
}

// Backticks switch quoting on and off and are dropped themselves, so a dot between them belongs to
// the name: a.`b.c`.d gives the parts "a", "b.c" and "d".
std::vector<std::string> splitFieldPath(const std::string& path) {
  std::vector<std::string> parts;
  std::string current;
  bool quoted = false;
  for (char c : path) {
    if (c == '`') {
      quoted = !quoted;
    } else if (c == '.' && !quoted) {
      parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  // The last part is added unconditionally, so even an empty path yields one empty part and
  // callers may use parts.back() without a check.
  parts.push_back(current);
  return parts;
}

// The typed value at a field path of a document's fields, or null when absent.
const Json* fieldAt(const Json& fields, const std::string& path) {
  // Each step down passes through the wrapper of a typed map, so "a.b" is looked up as
  // fields["a"]["mapValue"]["fields"]["b"]. The result points into the given fields and is valid
  // only until they are changed or destroyed.
  const Json* current = &fields;
  const auto parts = splitFieldPath(path);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (!current->is_object()) return nullptr;
    auto found = current->find(parts[i]);
    if (found == current->end()) return nullptr;
    if (i + 1 == parts.size()) return &*found;
    // Only maps can be descended into; a path that continues below a string or an array counts as
    // absent.
    if (!found->contains("mapValue")) return nullptr;
    current = &(*found)["mapValue"];
    if (!current->contains("fields")) return nullptr;
    current = &(*current)["fields"];
  }
  return nullptr;
}

// Writes through the same path rules as fieldAt. A missing value means that the field is to be
// deleted, which is how an update mask removes a field.
void setFieldAt(Json& fields, const std::string& path, const std::optional<Json>& value) {
  Json* current = &fields;
  const auto parts = splitFieldPath(path);
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    Json& member = (*current)[parts[i]];
    if (!member.is_object() || !member.contains("mapValue")) {
      if (!value) return;
      // Setting a nested field replaces a parent that is not a map: writing "a.b" where "a" holds
      // a string drops the string and leaves a map with only "b".
      member = Json{{"mapValue", {{"fields", Json::object()}}}};
    }
    Json& map = member["mapValue"];
    if (!map.contains("fields")) map["fields"] = Json::object();
    current = &map["fields"];
  }
  if (value) {
    (*current)[parts.back()] = *value;
  } else {
    current->erase(parts.back());
  }
}

using detail::percentDecoded;

// Returns an empty string for a parameter that is absent or empty and for a query that GLib cannot
// parse, so callers cannot tell these apart. Form decoding also turns "+" into a space, so a
// literal plus has to arrive percent-encoded.
std::string queryParameter(const std::string& query, const std::string& name) {
  std::string result;
  GHashTable* table = g_uri_parse_params(query.c_str(), -1, "&", G_URI_PARAMS_WWW_FORM, nullptr);
  if (!table) return result;
  if (auto* value = static_cast<const char*>(g_hash_table_lookup(table, name.c_str()))) {
    result = value;
  }
  // The table owns the strings it returned, so the value must have been copied into the result
  // before this release.
  g_hash_table_unref(table);
  return result;
}

// Thrown while a commit is applied; becomes the service's error reply.
struct CommitRefusal {
  // Passed on to error(), which uses the number both as the HTTP status and as the "code" in the
  // reply body.
  int httpStatus;
  std::string status;
  std::string message;
};

}  // namespace

Json FakeDocument::plain() const {
  Json result = Json::object();
  for (const auto& [name, value] : fields.items()) result[name] = FakeFirestore::plainValue(value);
  return result;
}

// uidForToken maps a bearer token to a user id; when it returns no value, handle answers 401.
FakeFirestore::FakeFirestore(
    std::string projectId, std::function<std::optional<std::string>(const std::string&)> uidForToken)
    : projectId_(std::move(projectId)), uidForToken_(std::move(uidForToken)) {}

// ---- Values ----------------------------------------------------------------------------------

Json FakeFirestore::typedValue(const Json& plain) {
  if (plain.is_null()) return Json{{"nullValue", nullptr}};
  if (plain.is_boolean()) return Json{{"booleanValue", plain}};
  // Integers must be tested before general numbers, since is_number() is true for them as well. 5
  // becomes integerValue "5", while 5.0 becomes a doubleValue.
  if (plain.is_number_integer()) return Json{{"integerValue", std::to_string(plain.get<std::int64_t>())}};
  if (plain.is_number()) return Json{{"doubleValue", plain}};
  if (plain.is_string()) return Json{{"stringValue", plain}};
  if (plain.is_array()) {
    Json values = Json::array();
    for (const Json& member : plain) values.push_back(typedValue(member));
    return Json{{"arrayValue", {{"values", values}}}};
  }
  // What reaches this point is treated as an object, and its members are converted recursively. A
  // plain string stays a stringValue even if it looks like a time, so timestamps have to be built
  // with timestamp() and stored through seedTyped.
  Json fields = Json::object();
  for (const auto& [name, member] : plain.items()) fields[name] = typedValue(member);
  return Json{{"mapValue", {{"fields", fields}}}};
}

// Undoes typedValue but loses the kind where plain JSON has no counterpart: timestamps, references
// and bytes come back as their bare payload. A value that is not an object, or has no kind,
// becomes null.
Json FakeFirestore::plainValue(const Json& typed) {
  if (!typed.is_object() || typed.empty()) return nullptr;
  const std::string kind = typed.begin().key();
  const Json& value = typed.begin().value();
  if (kind == "integerValue") return integerOf(typed);
  if (kind == "doubleValue") return numberOf(typed);
  if (kind == "arrayValue") {
    Json list = Json::array();
    for (const Json& member : value.value("values", Json::array())) list.push_back(plainValue(member));
    return list;
  }
  if (kind == "mapValue") {
    Json map = Json::object();
    // The fields are held in a named copy because items() only refers to its object; a temporary
    // inside the loop header could be destroyed before the first pass.
    const Json fields = value.value("fields", Json::object());
    for (const auto& [name, member] : fields.items()) map[name] = plainValue(member);
    return map;
  }
  if (kind == "nullValue") return nullptr;
  return value;
}

Json FakeFirestore::timestamp(const std::string& text) { return Json{{"timestampValue", text}}; }

// ---- Documents -------------------------------------------------------------------------------

std::string FakeFirestore::nextTime() {
  // Strictly increasing, as the service's update times are.
  auto now = std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
  // When the clock has not advanced past the last time, or was set back, the result is one
  // microsecond after the last one: two calls within microsecond T give T and T+1. Commits compare
  // update times to notice changes, so two changes must not share one.
  if (now <= lastTime_) now = std::chrono::time_point_cast<std::chrono::microseconds>(lastTime_) + std::chrono::microseconds(1);
  // Storing the adjusted time, not the clock's, keeps the sequence increasing over a run of quick
  // calls.
  lastTime_ = now;
  return diro::platform::formatIsoUtc(UtcTime(now.time_since_epoch()));
}

// Converts each field and stores the result as seedTyped does, so the given fields replace the
// document's earlier ones and are not merged with them.
void FakeFirestore::seed(const std::string& path, const Json& plainFields) {
  Json typed = Json::object();
  for (const auto& [name, value] : plainFields.items()) typed[name] = typedValue(value);
  seedTyped(path, typed);
}

// Gives a new update time even when the fields are unchanged, unlike a commit. Seeding a document
// that an open transaction has read therefore makes that transaction's commit abort.
void FakeFirestore::seedTyped(const std::string& path, const Json& typedFields) {
  const std::string time = nextTime();
  FakeDocument& stored = documents_[path];
  // An empty creation time marks an entry that the lookup above has just created; a document
  // seeded again keeps its first creation time.
  if (stored.createTime.empty()) stored.createTime = time;
  stored.fields = typedFields;
  stored.updateTime = time;
}

// Returns a copy, so later writes do not show in a result already taken.
std::optional<FakeDocument> FakeFirestore::document(const std::string& path) const {
  auto found = documents_.find(path);
  if (found == documents_.end()) return std::nullopt;
  return found->second;
}

// Removing an unknown path does nothing. For a transaction that has read the document, its removal
// counts as a change.
void FakeFirestore::remove(const std::string& path) { documents_.erase(path); }

// Paths come in the map's byte order, not in the order of insertion.
std::vector<std::string> FakeFirestore::paths() const {
  std::vector<std::string> result;
  for (const auto& [path, document] : documents_) result.push_back(path);
  return result;
}

// The refusal covers the path itself and whatever lies below it; a second call for the same path
// replaces its status.
void FakeFirestore::refusePath(const std::string& path, int status) { refusedPaths_[path] = status; }

// A status of 0 lets transactions begin again. Transactions already open are not affected, since
// only beginTransaction looks at it.
void FakeFirestore::refuseTransactions(int status) { transactionRefusal_ = status; }

// An empty path gives the documents root without a trailing slash, which pathOfName and targetOf
// rely on when they build their prefixes.
std::string FakeFirestore::fullName(const std::string& path) const {
  return "projects/" + projectId_ + "/databases/(default)/documents" + (path.empty() ? "" : "/" + path);
}

// The reverse of fullName for documents only. Names from another project or database give no
// value, and so do collection names.
std::optional<std::string> FakeFirestore::pathOfName(const std::string& name) const {
  const std::string prefix = fullName("") + "/";
  if (name.rfind(prefix, 0) != 0) return std::nullopt;
  std::string path = name.substr(prefix.size());
  // A document path has an even number of segments.
  const auto segments = std::count(path.begin(), path.end(), '/') + 1;
  // Segments are slashes plus one: "users/a" has two and passes, while "users/a/notes" has three
  // and names a collection.
  if (path.empty() || segments % 2 != 0) return std::nullopt;
  return path;
}

Json FakeFirestore::documentJson(const std::string& path, const FakeDocument& document) const {
  Json result = {{"name", fullName(path)},
                 {"createTime", document.createTime},
                 {"updateTime", document.updateTime}};
  // The service leaves out "fields" for a document without any.
  if (!document.fields.empty()) result["fields"] = document.fields;
  return result;
}

ScriptedResponse FakeFirestore::error(int httpStatus, const std::string& status,
                                      const std::string& message) {
  return ScriptedResponse::json(
      Json{{"error", {{"code", httpStatus}, {"message", message}, {"status", status}}}}, httpStatus);
}

// The slash in the prefix test keeps the match on whole segments: refusing "users" also refuses
// "users/a" but not "users2/a". A status other than 401 is sent with the PERMISSION_DENIED text,
// whatever its number.
std::optional<ScriptedResponse> FakeFirestore::refusal(const std::string& path) const {
  for (const auto& [refused, status] : refusedPaths_) {
    if (path == refused || path.rfind(refused + "/", 0) == 0) {
      if (status == 401) {
        return error(401, "UNAUTHENTICATED",
                     "Request had invalid authentication credentials.");
      }
      return error(status, "PERMISSION_DENIED", "Missing or insufficient permissions.");
    }
  }
  return std::nullopt;
}

// ---- Serving ---------------------------------------------------------------------------------

std::optional<FakeFirestore::Target> FakeFirestore::targetOf(const RecordedRequest& request) const {
  // Decoding comes first because the parentheses of "(default)" may arrive percent-encoded, and
  // the root is compared as plain text.
  const std::string path = percentDecoded(request.path);
  const std::string root = "/v1/" + fullName("");
  if (path.rfind(root, 0) != 0) return std::nullopt;
  std::string rest = path.substr(root.size());
  Target target;
  // A colon starts an operation suffix only when no slash follows it. "/users/a:runQuery" splits
  // into the path "users/a" and ":runQuery", while a colon in an earlier segment stays part of the
  // path.
  const auto colon = rest.rfind(':');
  if (colon != std::string::npos && rest.find('/', colon) == std::string::npos) {
    target.suffix = rest.substr(colon);
    rest = rest.substr(0, colon);
  }
  if (!rest.empty()) {
    // The root matched only as text, so the next character must be a slash; otherwise a longer
    // name that merely begins like the root would be accepted.
    if (rest[0] != '/') return std::nullopt;
    target.path = rest.substr(1);
  }
  return target;
}

// Gives no value for requests outside the documents root and for suffixes that are not served.
std::optional<std::string> FakeFirestore::operationOf(const RecordedRequest& request) const {
  auto target = targetOf(request);
  if (!target) return std::nullopt;
  if (target->suffix.empty()) {
    // A collection's path has an odd number of segments.
    const auto segments = std::count(target->path.begin(), target->path.end(), '/') + 1;
    // The empty path needs its own test because it would count as one segment and look like a
    // collection. It goes to get instead, which answers it with an error.
    return std::string(!target->path.empty() && segments % 2 == 1 ? kList : kGet);
  }
  if (target->suffix == ":runQuery") return std::string(kRunQuery);
  // A query may run below a document, so it is settled before this check; the three operations
  // after it are accepted only on the documents root.
  if (!target->path.empty()) return std::nullopt;
  if (target->suffix == ":commit") return std::string(kCommit);
  if (target->suffix == ":beginTransaction") return std::string(kBeginTransaction);
  if (target->suffix == ":rollback") return std::string(kRollback);
  return std::nullopt;
}

ScriptedResponse FakeFirestore::handle(const std::string& operation, const RecordedRequest& request) {
  // The target is used unchecked, so the operation must come from operationOf for this same
  // request.
  const Target target = *targetOf(request);
  // Public paths open single reads and lists only. A query or commit needs a token even when it
  // touches a public path.
  const bool publicRead = (operation == kGet || operation == kList) &&
                          std::any_of(publicPaths_.begin(), publicPaths_.end(), [&](const std::string& open) {
                            return target.path == open || target.path.rfind(open + "/", 0) == 0;
                          });
  const std::string authorization = request.headers.get("Authorization").value_or("");
  // The prefix test comes first, so substr(7) gets a header of at least seven characters and
  // uidForToken_ sees only the text after "Bearer ". commit cuts the header the same way and
  // depends on this check having run.
  if (!publicRead && (authorization.rfind("Bearer ", 0) != 0 || !uidForToken_(authorization.substr(7)))) {
    return error(401, "UNAUTHENTICATED",
                 "Request is missing required authentication credential. Expected OAuth 2 "
                 "access token, login cookie or other valid authentication credential.");
  }
  if (operation == kGet || operation == kList) {
    if (request.method != "GET") return error(400, "INVALID_ARGUMENT", "Invalid method.");
    return operation == kGet ? get(request, target.path) : list(request, target.path);
  }
  if (request.method != "POST") return error(404, "NOT_FOUND", "Not found.");
  if (operation == kRunQuery) return runQuery(request, target.path);
  if (operation == kCommit) return commit(request);
  if (operation == kBeginTransaction) return beginTransaction(request);
  // Rollback is the fallthrough, so a newly added operation must be dispatched above this line or
  // it would be handled as a rollback.
  return rollback(request);
}

ScriptedResponse FakeFirestore::get(const RecordedRequest& request, const std::string& path) {
  // Turning the path into a full name and back applies the even-segment rule, which here also
  // catches the empty path.
  if (!pathOfName(fullName(path))) {
    return error(400, "INVALID_ARGUMENT", "Document name \"" + fullName(path) + "\" lacks \"/\" at index " +
                                              std::to_string(fullName(path).size()) + ".");
  }
  // Refusal is checked before the lookup, so a refused path answers the same whether or not the
  // document exists.
  if (auto refused = refusal(path)) return *refused;
  const std::string transactionId = queryParameter(request.query, "transaction");
  auto stored = documents_.find(path);
  if (!transactionId.empty()) {
    auto transaction = transactions_.find(transactionId);
    if (transaction == transactions_.end()) {
      return error(400, "INVALID_ARGUMENT",
                   "The referenced transaction has expired or is no longer valid.");
    }
    // The version read is noted before the 404 below, with an empty string for an absent document.
    // If another write then creates that document, the transaction's commit sees the difference
    // and aborts.
    transaction->second.reads[path] = stored == documents_.end() ? "" : stored->second.updateTime;
  }
  if (stored == documents_.end()) {
    return error(404, "NOT_FOUND", "Document \"" + fullName(path) + "\" not found.");
  }
  return ScriptedResponse::json(documentJson(path, stored->second));
}

ScriptedResponse FakeFirestore::list(const RecordedRequest& request, const std::string& collection) {
  if (auto refused = refusal(collection)) return *refused;
  const std::string sizeText = queryParameter(request.query, "pageSize");
  // Without a page size the limit is the number of all stored documents, which no single
  // collection can exceed, so the reply has no next page. A page size of 0 means the same.
  std::size_t pageSize = documents_.size();
  if (!sizeText.empty()) {
    char* end = nullptr;
    const long long parsed = std::strtoll(sizeText.c_str(), &end, 10);
    // Refuses text without digits, text with something after the number such as "10x", and
    // negative numbers.
    if (end == sizeText.c_str() || *end || parsed < 0) {
      return error(400, "INVALID_ARGUMENT", "Invalid value at 'page_size' (TYPE_INT32), \"" + sizeText + "\"");
    }
    if (parsed > 0) pageSize = static_cast<std::size_t>(parsed);
  }
  // The token is the name of the last document of the page before.
  std::string after;
  if (const std::string token = queryParameter(request.query, "pageToken"); !token.empty()) {
    diro::platform::Bytes decoded;
    try {
      // Text that cannot be decoded leaves the bytes empty. The prefix check below then fails, so
      // it gets the same 400 as a token from another collection.
      decoded = diro::platform::base64UrlDecode(token);
    } catch (const std::exception&) {
    }
    after.assign(decoded.begin(), decoded.end());
    if (after.rfind(collection + "/", 0) != 0) {
      return error(400, "INVALID_ARGUMENT", "The page token is not valid for this request.");
    }
  }
  const std::string prefix = collection + "/";
  Json documents = Json::array();
  std::string last;
  bool more = false;
  // Ordered paths put everything with the prefix in one run, so the loop can stop at the first
  // path without it. upper_bound starts strictly after the token's document and works even if that
  // document has since been deleted.
  for (auto it = after.empty() ? documents_.lower_bound(prefix) : documents_.upper_bound(after);
       it != documents_.end() && it->first.rfind(prefix, 0) == 0; ++it) {
    // Documents of sub-collections lie below the collection's documents.
    if (it->first.find('/', prefix.size()) != std::string::npos) continue;
    // The page counts as incomplete only once a further document has been found. Four documents at
    // page size 2 give a token on the first page and none on the second.
    if (documents.size() == pageSize) {
      more = true;
      break;
    }
    documents.push_back(documentJson(it->first, it->second));
    last = it->first;
  }
  // An empty page answers an empty object, as the service does.
  Json reply = Json::object();
  if (!documents.empty()) reply["documents"] = documents;
  if (more) reply["nextPageToken"] = diro::platform::base64UrlEncode(diro::platform::asBytes(last));
  return ScriptedResponse::json(reply);
}

namespace {

// Filters other than AND composites and field filters, and operators not listed here, match
// nothing rather than raising an error. An AND without members matches each document.
bool matchesFilter(const Json& filter, const Json& fields) {
  if (filter.contains("compositeFilter")) {
    const Json& composite = filter["compositeFilter"];
    if (composite.value("op", "") != "AND") return false;
    for (const Json& member : composite.value("filters", Json::array())) {
      if (!matchesFilter(member, fields)) return false;
    }
    return true;
  }
  if (!filter.contains("fieldFilter")) return false;
  const Json& field = filter["fieldFilter"];
  const Json* value = fieldAt(fields, field["field"].value("fieldPath", ""));
  // An absent field fails each operator, NOT_EQUAL included.
  if (!value) return false;
  const std::string op = field.value("op", "");
  const Json& wanted = field["value"];
  if (op == "EQUAL") return sameValue(*value, wanted);
  if (op == "ARRAY_CONTAINS") {
    // Membership uses sameValue, so a wanted 1 is found in an array that holds 1.0.
    for (const Json& member : arrayValues(*value)) {
      if (sameValue(member, wanted)) return true;
    }
    return false;
  }
  const int order = compareValues(*value, wanted);
  // The remaining operators match only within one kind: "less than 5" does not select a string,
  // though strings have their place in the value order. An integer and a double share a rank and
  // can be compared.
  if (kindRank(*value) != kindRank(wanted)) return false;
  if (op == "LESS_THAN") return order < 0;
  if (op == "LESS_THAN_OR_EQUAL") return order <= 0;
  if (op == "GREATER_THAN") return order > 0;
  if (op == "GREATER_THAN_OR_EQUAL") return order >= 0;
  if (op == "NOT_EQUAL") return order != 0;
  return false;
}

}  // namespace

// Runs in fixed stages: filter, drop documents lacking an ordered field, sort, apply the cursor,
// then the limit. The cursor needs the sorted order's direction, and the limit has to come last or
// it would count documents that the cursor removes.
ScriptedResponse FakeFirestore::runQuery(const RecordedRequest& request, const std::string& parent) {
  if (!parent.empty() && !pathOfName(fullName(parent))) {
    return error(400, "INVALID_ARGUMENT", "Invalid parent \"" + fullName(parent) + "\".");
  }
  // Parsing without exceptions yields a discarded value for bad JSON, which the next check turns
  // into a 400 reply.
  Json body = Json::parse(request.body, nullptr, false);
  if (body.is_discarded() || !body.is_object() || !body.contains("structuredQuery") ||
      !body["structuredQuery"].is_object()) {
    return error(400, "INVALID_ARGUMENT", "Invalid JSON payload received.");
  }
  const Json& query = body["structuredQuery"];
  const Json from = query.value("from", Json::array());
  if (from.size() != 1 || !from[0].contains("collectionId")) {
    return error(400, "INVALID_ARGUMENT", "A query must name exactly one collection.");
  }
  const std::string collection = from[0]["collectionId"].get<std::string>();
  // With the parent "users/a" and the collection "notes" the prefix is "users/a/notes/"; a query
  // at the root uses just "notes/".
  const std::string prefix = parent.empty() ? collection + "/" : parent + "/" + collection + "/";
  if (auto refused = refusal(parent.empty() ? collection : parent + "/" + collection)) return *refused;

  std::vector<std::string> matches;
  for (const auto& [path, document] : documents_) {
    // A further slash after the prefix means that the document belongs to a sub-collection, which
    // this query does not cover.
    if (path.rfind(prefix, 0) != 0 || path.find('/', prefix.size()) != std::string::npos) continue;
    if (query.contains("where") && !matchesFilter(query["where"], document.fields)) continue;
    matches.push_back(path);
  }
  const Json orderBy = query.value("orderBy", Json::array());
  // A document without an ordered field is left out, as the service does.
  std::erase_if(matches, [&](const std::string& path) {
    for (const Json& order : orderBy) {
      const std::string field = order["field"].value("fieldPath", "");
      // This has to happen before sorting, because the comparison below dereferences fieldAt
      // without testing for null. The document name always exists and needs no field.
      if (field != "__name__" && !fieldAt(documents_[path].fields, field)) return true;
    }
    return false;
  });
  std::stable_sort(matches.begin(), matches.end(), [&](const std::string& a, const std::string& b) {
    for (const Json& order : orderBy) {
      const std::string field = order["field"].value("fieldPath", "");
      const bool descending = order.value("direction", "ASCENDING") == "DESCENDING";
      // Comparing paths gives the same order as comparing full names, since those differ only
      // after a common prefix. The cursor below compares full names and depends on this.
      int result = field == "__name__" ? a.compare(b)
                                       : compareValues(*fieldAt(documents_[a].fields, field),
                                                       *fieldAt(documents_[b].fields, field));
      if (result != 0) return descending ? result > 0 : result < 0;
    }
    // Documents equal in each ordered field fall back to ascending path, which keeps the result
    // the same from run to run.
    return a < b;
  });
  if (query.contains("startAt")) {
    // A cursor on the document name: the position of the first page's last document.
    const Json& cursor = query["startAt"];
    const Json values = cursor.value("values", Json::array());
    if (orderBy.empty() || orderBy[0]["field"].value("fieldPath", "") != "__name__" ||
        values.size() != 1 || !values[0].is_object() || !values[0].contains("referenceValue") ||
        !values[0]["referenceValue"].is_string()) {
      return error(400, "INVALID_ARGUMENT",
                   "The cursor must hold one reference value on the ordered document name.");
    }
    const std::string after = values[0]["referenceValue"].get<std::string>();
    const bool before = cursor.value("before", false);
    const bool descending = orderBy[0].value("direction", "ASCENDING") == "DESCENDING";
    std::erase_if(matches, [&](const std::string& path) {
      // The sign is turned for a descending order so that negative means "earlier in the result".
      // With documents c, b, a and a cursor on b, c gives a negative order and is dropped, and a
      // is kept; b itself stays only when "before" is set.
      const int order = fullName(path).compare(after) * (descending ? -1 : 1);
      return before ? order < 0 : order <= 0;
    });
  }
  if (query.contains("limit")) {
    const Json& limit = query["limit"];
    // The limit may come as a bare number or wrapped in an object with a "value"; an object
    // without one counts as 0 and leaves no documents.
    const std::size_t count = limit.is_object() ? limit.value("value", 0) : limit.get<std::size_t>();
    if (matches.size() > count) matches.resize(count);
  }
  // Taken from the same increasing clock as the update times, so it is later than the stamps given
  // to the documents returned.
  const std::string readTime = nextTime();
  Json reply = Json::array();
  for (const std::string& path : matches) {
    reply.push_back(Json{{"document", documentJson(path, documents_[path])}, {"readTime", readTime}});
  }
  // A query without results still answers its read time.
  if (reply.empty()) reply.push_back(Json{{"readTime", readTime}});
  return ScriptedResponse::json(reply);
}

ScriptedResponse FakeFirestore::beginTransaction(const RecordedRequest& request) {
  if (transactionRefusal_ == 401) {
    return error(401, "UNAUTHENTICATED", "Request had invalid authentication credentials.");
  }
  if (transactionRefusal_ != 0) {
    return error(transactionRefusal_, "PERMISSION_DENIED", "Missing or insufficient permissions.");
  }
  // An empty body is read as an empty object and starts a read-write transaction.
  Json body = Json::parse(request.body.empty() ? "{}" : request.body, nullptr, false);
  Transaction transaction;
  if (body.is_object() && body.contains("options") && body["options"].contains("readOnly")) {
    transaction.readOnly = true;
  }
  // The counter only goes up, so an id is not used again after its transaction has ended.
  const std::string serial = "fake-transaction-" + std::to_string(++transactionCounter_);
  const std::string id = diro::platform::base64Encode(diro::platform::asBytes(serial));
  transactions_[id] = transaction;
  return ScriptedResponse::json(Json{{"transaction", id}});
}

ScriptedResponse FakeFirestore::rollback(const RecordedRequest& request) {
  Json body = Json::parse(request.body, nullptr, false);
  const std::string id = body.is_object() ? body.value("transaction", "") : "";
  // Erasing nothing means that the id is unknown or that its transaction has already been
  // committed, aborted or rolled back. A body without an id ends here too, since no transaction
  // has an empty one.
  if (transactions_.erase(id) == 0) {
    return error(400, "INVALID_ARGUMENT",
                 "The referenced transaction has expired or is no longer valid.");
  }
  return ScriptedResponse::json(Json::object());
}

namespace {

// Computes the field's new value and leaves storing it to commit. current is null when the field
// is absent; an unknown transform throws, which refuses the whole commit.
Json applyTransform(const Json* current, const Json& transform, const std::string& commitTime) {
  if (transform.contains("setToServerValue")) {
    if (transform["setToServerValue"] != "REQUEST_TIME") {
      throw CommitRefusal{400, "INVALID_ARGUMENT", "Unknown server value."};
    }
    // All server timestamps in one commit get this same time, which is also the commit time in the
    // reply.
    return FakeFirestore::timestamp(commitTime);
  }
  if (transform.contains("appendMissingElements") || transform.contains("removeAllFromArray")) {
    const bool append = transform.contains("appendMissingElements");
    const Json& given = transform[append ? "appendMissingElements" : "removeAllFromArray"];
    Json values = current ? arrayValues(*current) : Json::array();
    for (const Json& element : given.value("values", Json::array())) {
      auto same = [&element](const Json& member) { return sameValue(member, element); };
      if (append) {
        // The check runs against the growing list, so an element given twice is added once: [1]
        // with 2 and 2 appended gives [1, 2]. Removal, in contrast, takes out each equal member.
        if (std::none_of(values.begin(), values.end(), same)) values.push_back(element);
      } else {
        values.erase(std::remove_if(values.begin(), values.end(), same), values.end());
      }
    }
    return Json{{"arrayValue", {{"values", values}}}};
  }
  if (transform.contains("increment")) {
    const Json& by = transform["increment"];
    if (!isNumber(by)) throw CommitRefusal{400, "INVALID_ARGUMENT", "Increment must be a number."};
    // A field that is not a number counts as 0.
    const Json base = current && isNumber(*current) ? *current : Json{{"integerValue", "0"}};
    // The sum stays an integer only if both sides are: 5 plus 2 gives integerValue "7", while 5
    // plus 0.5 gives doubleValue 5.5.
    if (isInteger(base) && isInteger(by)) {
      return Json{{"integerValue", std::to_string(integerOf(base) + integerOf(by))}};
    }
    return Json{{"doubleValue", numberOf(base) + numberOf(by)}};
  }
  throw CommitRefusal{400, "INVALID_ARGUMENT", "Unknown field transform."};
}

// The backend's rule for shared-file documents ("orb_vesh/..."): only their sender creates one,
// and only its sender or receiver changes it.
void shareRule(const std::string& caller, const FakeDocument* existing, const FakeDocument& written) {
  // Reads a string field, giving an empty string when it is absent or of another kind.
  auto text = [](const Json& fields, const char* key) {
    const Json* value = fieldAt(fields, key);
    return value && value->contains("stringValue") ? (*value)["stringValue"].get<std::string>() : std::string();
  };
  // For an existing document the stored fields decide, so changing senderUid in the write itself
  // does not gain the caller access. A new document has no stored fields, so its written sender
  // must be the caller.
  const bool allowed = existing ? (caller == text(existing->fields, "senderUid") ||
                                   caller == text(existing->fields, "receiverUid"))
                                : caller == text(written.fields, "senderUid");
  if (!allowed) throw CommitRefusal{403, "PERMISSION_DENIED", "Missing or insufficient permissions."};
}

}  // namespace

ScriptedResponse FakeFirestore::commit(const RecordedRequest& request) {
  // Cutting off the first seven characters throws on a shorter header, so this must run only after
  // handle has checked the "Bearer " prefix.
  const std::string caller =
      uidForToken_(request.headers.get("Authorization").value_or("").substr(7)).value_or("");
  Json body = Json::parse(request.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) {
    return error(400, "INVALID_ARGUMENT", "Invalid JSON payload received.");
  }
  const Json writes = body.value("writes", Json::array());
  Transaction* transaction = nullptr;
  std::string transactionId;
  if (body.contains("transaction")) {
    transactionId = body["transaction"].get<std::string>();
    auto found = transactions_.find(transactionId);
    if (found == transactions_.end()) {
      return error(400, "INVALID_ARGUMENT",
                   "The referenced transaction has expired or is no longer valid.");
    }
    transaction = &found->second;
  }
  if (transaction) {
    // A document the transaction read that changed since aborts it.
    for (const auto& [path, seen] : transaction->reads) {
      // Compares the update time now with the one noted by get, with an empty string for absence
      // on both sides. A document created, changed or deleted since the read is thus noticed in
      // the same way.
      auto now = documents_.find(path);
      const std::string current = now == documents_.end() ? "" : now->second.updateTime;
      if (current != seen) {
        // This also destroys the reads being looped over, so the return has to follow at once. The
        // client must begin a new transaction to try again.
        transactions_.erase(transactionId);
        return error(409, "ABORTED",
                     "Transaction lock timeout. Aborted due to cross-transaction contention.");
      }
    }
    // A read-only transaction may still be committed without writes, which simply ends it.
    if (transaction->readOnly && !writes.empty()) {
      transactions_.erase(transactionId);
      return error(400, "INVALID_ARGUMENT", "Cannot modify entities in a read-only transaction.");
    }
  }

  const std::string commitTime = nextTime();
  // Writes go to this copy, so a refusal halfway through leaves the stored documents untouched.
  // Later writes look here as well and see what earlier writes of the same commit did.
  std::map<std::string, FakeDocument> staged = documents_;
  Json results = Json::array();
  try {
    for (const Json& write : writes) {
      std::string name;
      if (write.contains("update")) name = write["update"].value("name", "");
      else if (write.contains("delete")) name = write["delete"].get<std::string>();
      else if (write.contains("transform")) name = write["transform"].value("document", "");
      else throw CommitRefusal{400, "INVALID_ARGUMENT", "A write must have an operation."};
      auto path = pathOfName(name);
      if (!path) throw CommitRefusal{400, "INVALID_ARGUMENT", "Invalid document name \"" + name + "\"."};
      if (auto refused = refusal(*path)) {
        ScriptedResponse reply = *refused;
        // The ready-made reply is taken apart and thrown so that a refused path leaves through the
        // same handler as other failures, which also ends the transaction.
        const Json error = Json::parse(reply.body)["error"];
        throw CommitRefusal{reply.status, error["status"].get<std::string>(),
                            error["message"].get<std::string>()};
      }
      auto existing = staged.find(*path);
      const bool exists = existing != staged.end();
      if (write.contains("currentDocument")) {
        const Json& precondition = write["currentDocument"];
        if (precondition.contains("exists")) {
          const bool wanted = precondition["exists"].get<bool>();
          if (wanted && !exists) throw CommitRefusal{404, "NOT_FOUND", "No document to update: " + name};
          if (!wanted && exists) throw CommitRefusal{409, "ALREADY_EXISTS", "Document already exists: " + name};
        }
        if (precondition.contains("updateTime")) {
          const std::string wanted = precondition["updateTime"].get<std::string>();
          // Versions are compared as parsed times, so a different spelling of the same time still
          // matches. The existence test must come first, as the iterator may be the end.
          const bool same = exists && diro::platform::parseIsoDateTime(wanted) ==
                                          diro::platform::parseIsoDateTime(existing->second.updateTime);
          if (!same) {
            throw CommitRefusal{exists ? 400 : 404, exists ? "FAILED_PRECONDITION" : "NOT_FOUND",
                                exists ? "the stored version (" + existing->second.updateTime +
                                             ") does not match the required base version (" + wanted + ")."
                                       : "No document to update: " + name};
          }
        }
      }
      if (write.contains("delete")) {
        // Deleting an absent document succeeds unless a precondition forbids it. The empty result
        // below keeps the results in step with the writes, one for each.
        staged.erase(*path);
        results.push_back(Json::object());
        continue;
      }
      FakeDocument document = exists ? existing->second : FakeDocument{};
      // Kept from before the mask and the transforms, to tell at the end whether the write changed
      // anything.
      const Json before = document.fields;
      Json transformResults = Json::array();
      if (write.contains("update")) {
        const Json& fields = write["update"].value("fields", Json::object());
        if (write.contains("updateMask")) {
          for (const Json& field : write["updateMask"].value("fieldPaths", Json::array())) {
            const std::string fieldPath = field.get<std::string>();
            const Json* value = fieldAt(fields, fieldPath);
            // A path named in the mask but absent from the sent fields is deleted. With the mask
            // "a", "b" and only "a" sent, "a" is set, "b" is removed and other fields stay;
            // without a mask the sent fields replace them all.
            setFieldAt(document.fields, fieldPath, value ? std::optional<Json>(*value) : std::nullopt);
          }
        } else {
          document.fields = fields;
        }
      }
      // Transforms may form a write of their own or accompany an update; both are applied after
      // the fields.
      const Json transforms = write.contains("transform")
                                  ? write["transform"].value("fieldTransforms", Json::array())
                                  : write.value("updateTransforms", Json::array());
      for (const Json& transform : transforms) {
        const std::string fieldPath = transform.value("fieldPath", "");
        // Reads the document as changed so far: an update that sets a field to 5 and increments it
        // by 2 stores 7, and a second transform on the field builds on the first.
        Json value = applyTransform(fieldAt(document.fields, fieldPath), transform, commitTime);
        setFieldAt(document.fields, fieldPath, value);
        transformResults.push_back(value);
      }
      // Runs once the fields are final, so a new document is judged by what would be stored. The
      // existing entry is still the earlier version here, because the staged copy is replaced only
      // below.
      if (path->rfind("orb_vesh/", 0) == 0) shareRule(caller, exists ? &existing->second : nullptr, document);
      // A write that changes nothing keeps the document's update time.
      if (!exists) {
        document.createTime = commitTime;
        document.updateTime = commitTime;
      } else if (document.fields != before) {
        document.updateTime = commitTime;
      }
      staged[*path] = document;
      Json result = {{"updateTime", document.updateTime}};
      if (!transforms.empty()) result["transformResults"] = transformResults;
      results.push_back(result);
    }
  } catch (const CommitRefusal& refusal) {
    // A refusal ends the transaction too, so the same id cannot be used for a second attempt.
    if (transaction) transactions_.erase(transactionId);
    return error(refusal.httpStatus, refusal.status, refusal.message);
  }
  // The one point where the commit takes effect, reached only when no write was refused.
  documents_ = std::move(staged);
  if (transaction) transactions_.erase(transactionId);
  // Commits without writes, such as those that only end a read-only transaction, are not counted.
  if (!writes.empty()) ++appliedCommits_;
  return ScriptedResponse::json(Json{{"writeResults", results}, {"commitTime", commitTime}});
}

}  // namespace diro::testing
