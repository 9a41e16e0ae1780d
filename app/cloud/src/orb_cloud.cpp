/*
 * Changes and lists a user's cloud folders through JSON documents, for one fixed account. Changes
 * follow a read, build, commit cycle: getDocument supplies a document with its update time,
 * updateWrite turns that time into a precondition, and commit reports a refused precondition so
 * the caller can read again and retry a limited number of times. The account is checked again
 * after waits, so an answer that arrives after a switch of account is dropped. Public operations
 * that change folders pass their work through exclusive, while ensureSphere and moveSphere are the
 * inner steps they share. Listing calls wrap the base service with account checks, and
 * visibleFolders builds the displayed set on top of them.
 */
#include <diro/cloud/orb_cloud.h>

#include <diro/accounts/diro_auth_controller.h>
#include <diro/cloud/orb_fields.h>
#include <diro/files/time_limit.h>
#include <diro/platform/text_helpers.h>

#include "task_batch.h"

#include <glib.h>

#include <algorithm>
#include <set>

namespace diro::cloud {
namespace {

using platform::Json;
using platform::OrderedJson;

std::string trimmed(const std::string& text) { return platform::diroTrimmedText(text); }

// Counts a character outside the BMP as 2, so one emoji of that kind uses two units of a name
// limit. GLib returns null for invalid UTF-8, and the byte length is used instead.
std::size_t utf16Units(const std::string& text) {
  glong written = 0;
  gunichar2* units = g_utf8_to_utf16(text.c_str(), static_cast<glong>(text.size()), nullptr, &written, nullptr);
  g_free(units);
  return units ? static_cast<std::size_t>(written) : text.size();
}

}  // namespace

// Gives the form in which names are compared; the sets of taken names hold this form, not the
// original spelling.
std::string diroOrbLowerName(const std::string& name) {
  gchar* lower = g_utf8_strdown(name.c_str(), static_cast<gssize>(name.size()));
  std::string result = lower ? lower : name;
  g_free(lower);
  return result;
}

// Expects taken to hold lower-case names and adds the chosen one, so repeated calls with the same
// set never give the same name twice. With "photo.jpg" taken, "Photo.jpg" in file form becomes
// "Photo (1).jpg".
std::string diroOrbUniqueName(const std::string& name, std::set<std::string>& taken, bool fileForm) {
  std::string stem = name;
  std::string extension;
  if (fileForm) {
    const auto dot = name.rfind('.');
    // A leading dot does not start an extension: ".env" becomes ".env (1)". Outside file form dots
    // mean nothing, so "v1.2" becomes "v1.2 (1)".
    if (dot != std::string::npos && dot != 0) {
      stem = name.substr(0, dot);
      extension = name.substr(dot);
    }
  }
  std::string candidate = name;
  for (std::size_t counter = 1; taken.count(diroOrbLowerName(candidate)); ++counter) {
    candidate = stem + " (" + std::to_string(counter) + ")" + extension;
  }
  taken.insert(diroOrbLowerName(candidate));
  return candidate;
}

DiroOrbCloud::DiroOrbCloud(DiroOrbCloudSetup setup, DiroOrbDependencies dependencies)
    : DiroOrbsService(std::move(setup.uid), std::move(setup.idToken), std::move(setup.client),
                      std::move(dependencies)),
      isCurrentAccount_(std::move(setup.isCurrentAccount)) {}

// The reading methods call shared_from_this, which needs the object to be owned by a shared_ptr
// from the start.
std::shared_ptr<DiroOrbCloud> DiroOrbCloud::create(DiroOrbCloudSetup setup, DiroOrbDependencies dependencies) {
  return std::shared_ptr<DiroOrbCloud>(new DiroOrbCloud(std::move(setup), std::move(dependencies)));
}

// Binds the service to the user signed in at this moment; auth must not be null. Without a user
// the uid is empty and current stays false for good, even if somebody signs in later.
std::shared_ptr<DiroOrbCloud> DiroOrbCloud::forAccount(std::shared_ptr<accounts::DiroAuthController> auth,
                                                       std::shared_ptr<platform::HttpClient> client,
                                                       DiroOrbDependencies dependencies) {
  const std::string uid = auth->uid().value_or("");
  // Held weakly so the callbacks do not keep the controller alive; once it is gone, current
  // returns false.
  std::weak_ptr<accounts::DiroAuthController> weak = auth;
  auto current = [weak, uid] {
    auto controller = weak.lock();
    return controller && !uid.empty() && controller->status() == accounts::DiroAuthStatus::signedIn &&
           controller->uid() == uid;
  };
  DiroOrbCloudSetup setup;
  setup.uid = uid;
  setup.isCurrentAccount = current;
  // This lambda is a coroutine that reads its captures after the wait, so the function object
  // holding it must outlive each task it starts.
  setup.idToken = [weak, current]() -> platform::Task<std::string> {
    auto controller = weak.lock();
    if (!controller || !current()) throw StateError("Account changed");
    std::string token = co_await controller->requireIdToken();
    // The user may have changed while the token was being fetched, and a token of another account
    // must not be paired with this uid.
    if (!current()) throw StateError("Account changed");
    co_return token;
  };
  setup.client = std::move(client);
  return create(std::move(setup), std::move(dependencies));
}

// ---- Account, documents, commits -------------------------------------------------------------

void DiroOrbCloud::checkAccount() const {
  // A missing callback counts as not current, so an object set up without one refuses its
  // operations.
  if (uid_.empty() || !isCurrentAccount_ || !isCurrentAccount_()) throw StateError("Account changed");
}

// Checks the account before asking and again before the token is handed out. A token of nothing
// but white space is treated as not signed in.
platform::Task<std::string> DiroOrbCloud::token() {
  checkAccount();
  std::string token = co_await idToken_();
  checkAccount();
  if (trimmed(token).empty()) throw StateError("Sign in required");
  co_return token;
}

void DiroOrbCloud::checkId(const std::string& id) {
  if (!diroIsOrbId(id)) throw FormatError("Invalid sphere or file ID");
}

// Returns nothing only for a 404; other failures throw, so callers can take an empty result as
// "does not exist" and create the document.
platform::Task<std::optional<Json>> DiroOrbCloud::getDocument(std::string name) {
  const std::string bearer = co_await token();
  platform::HttpRequest request = platform::HttpRequest::get(databaseUrl(name));
  request.headers.set("Authorization", "Bearer " + bearer);
  request.timeout = kDocumentLimit;
  platform::HttpResponse reply = co_await client().send(std::move(request));
  // Comes before the status is read, so a reply for the previous account is reported as an account
  // change and not as a missing document.
  checkAccount();
  if (reply.status == 404) co_return std::nullopt;
  if (reply.status != 200) throw DiroOrbRefusal("Orb metadata unavailable", reply.status);
  Json doc = platform::parseJsonOrDiscarded(reply.body);
  // The update time is required here because updateWrite and deleteWrite later read it without
  // checking.
  if (!doc.is_object() || doc.value("name", Json()) != name || !doc.contains("fields") ||
      !doc["fields"].is_object() || !doc.contains("updateTime") || !doc["updateTime"].is_string()) {
    throw FormatError("Invalid Orb document");
  }
  if (diroOrbDocString(&doc, "uid") != uid_) throw FormatError("Invalid Orb owner");
  co_return doc;
}

// Returns true when the writes were accepted and false when a precondition no longer held, which
// tells the caller to read again and retry. Other statuses throw.
platform::Task<bool> DiroOrbCloud::commit(std::vector<OrderedJson> writes) {
  const std::string bearer = co_await token();
  OrderedJson body = OrderedJson::object();
  body["writes"] = OrderedJson(std::move(writes));
  platform::HttpRequest request = platform::HttpRequest::postJson(databaseUrl(":commit"), body);
  request.headers.set("Authorization", "Bearer " + bearer);
  request.timeout = kDocumentLimit;
  platform::HttpResponse reply = co_await client().send(std::move(request));
  checkAccount();
  // A failed precondition can arrive as 409 or as 400 with that status text; a 400 without it is a
  // real refusal and must not be retried.
  if (reply.status == 409 || (reply.status == 400 && reply.body.find("FAILED_PRECONDITION") != std::string::npos)) {
    co_return false;
  }
  if (reply.status == 200) co_return true;
  throw DiroOrbRefusal("Orb change refused", reply.status);
}

// Adds a third outcome to commit: true means done, nothing means the precondition failed and the
// caller may retry, and an error is rethrown only if settle cannot tell from the stored state what
// happened.
platform::Task<std::optional<bool>> DiroOrbCloud::commitOrSettle(std::vector<OrderedJson> writes, Settle settle) {
  std::exception_ptr failure;
  try {
    auto committing = commit(std::move(writes));
    if (co_await std::move(committing)) co_return true;
    co_return std::nullopt;
  } catch (const platform::OperationCancelled&) {
    // A cancelled operation must stop here and not start another request to settle the outcome.
    throw;
  } catch (...) {
    // Kept for later because co_await is not allowed inside a catch handler.
    failure = std::current_exception();
  }
  // The reply may have been lost after the change was made.
  checkAccount();
  auto settling = settle();
  std::optional<bool> outcome = co_await std::move(settling);
  if (!outcome) std::rethrow_exception(failure);
  co_return outcome;
}

// The update mask names exactly the given fields, so other fields of the document keep their
// values. Values are sent as strings, counters and flags included.
OrderedJson DiroOrbCloud::updateWrite(const std::string& name, const Fields& fields,
                                      const std::optional<Json>& current) const {
  OrderedJson values = OrderedJson::object();
  OrderedJson paths = OrderedJson::array();
  for (const auto& [key, text] : fields) {
    values[key] = OrderedJson{{"stringValue", text}};
    paths.push_back(key);
  }
  OrderedJson update = OrderedJson::object();
  update["name"] = name;
  update["fields"] = std::move(values);
  OrderedJson write = OrderedJson::object();
  write["update"] = std::move(update);
  write["updateMask"] = OrderedJson{{"fieldPaths", std::move(paths)}};
  // With a document read earlier the write holds only while its update time is unchanged; without
  // one it holds only if the document still does not exist. Passing nothing for an existing
  // document therefore makes the commit fail.
  if (current) {
    write["currentDocument"] = OrderedJson{{"updateTime", (*current)["updateTime"].get<std::string>()}};
  } else {
    write["currentDocument"] = OrderedJson{{"exists", false}};
  }
  return write;
}

// Carries the update time that was read, so a document changed since then is not deleted.
OrderedJson DiroOrbCloud::deleteWrite(const std::string& name, const Json& current) const {
  OrderedJson write = OrderedJson::object();
  write["delete"] = name;
  write["currentDocument"] = OrderedJson{{"updateTime", current["updateTime"].get<std::string>()}};
  return write;
}

std::string DiroOrbCloud::now() { return diroOrbTimeText(clock()); }

namespace {
// Stops at zero: a stored 100 with a change of -150 gives "0", not "-50".
std::string raised(std::int64_t stored, std::int64_t change) {
  const std::int64_t sum = stored + change;
  return std::to_string(sum < 0 ? 0 : sum);
}
}  // namespace

// Returns new totals computed from doc, not increments. They must be written with the same doc as
// the precondition, or a change made by another device in between would be overwritten.
DiroOrbCloud::Fields DiroOrbCloud::userCounters(const std::optional<Json>& doc, std::int64_t bytes,
                                                std::int64_t files, std::int64_t spheres) {
  const Json* read = doc ? &*doc : nullptr;
  return {{"uid", uid_},
          {"storageUsed", raised(diroOrbDocCounter(read, "storageUsed"), bytes)},
          {"fileCount", raised(diroOrbDocCounter(read, "fileCount"), files)},
          {"sphereCount", raised(diroOrbDocCounter(read, "sphereCount"), spheres)},
          {"updatedAt", now()}};
}

// Like userCounters, gives totals that hold only for the document they were computed from, so that
// document has to be the write's precondition.
DiroOrbCloud::Fields DiroOrbCloud::sphereCounters(const Json& doc, std::int64_t bytes, std::int64_t files) {
  return {{"storageUsed", raised(diroOrbDocCounter(&doc, "storageUsed"), bytes)},
          {"fileCount", raised(diroOrbDocCounter(&doc, "fileCount"), files)},
          {"updatedAt", now()}};
}

// ---- Folders ----------------------------------------------------------------------------------

void DiroOrbCloud::checkMovable(const Json& doc, const std::string& id) const {
  if (diroOrbDocString(&doc, "id") != id || diroOrbDocString(&doc, "storagePath") != "orb/" + uid_ + "/" + id ||
      id == kLoadingDockSphereId || diroOrbDocFlag(&doc, "deleting") || diroOrbDocFlag(&doc, "locked")) {
    throw StateError("Reserved Cloud Orbit cannot be moved");
  }
}

// Walks from the target parent up to the top and returns the documents it read, nearest first.
// moveSphere uses them as preconditions, so this is both the cycle check and the basis for keeping
// it valid.
platform::Task<DiroOrbCloud::Chain> DiroOrbCloud::targetAncestors(std::string sphereId,
                                                                  std::string parentSphereId) {
  Chain chain;
  std::optional<std::string> current = parentSphereId;
  while (current) {
    checkId(*current);
    const bool seen = std::any_of(chain.begin(), chain.end(), [&](const auto& entry) { return entry.first == *current; });
    // Moving A under C, where C is in B and B is in A, visits C and B and then meets A, which
    // throws. The seen test ends a walk through a loop already stored above the target.
    if (*current == sphereId || seen) throw StateError("A Cloud Orbit cannot contain itself");
    if (chain.size() >= kMaxChain) throw StateError("Cloud Orbit nesting is too deep");
    std::optional<Json> doc = co_await getDocument(documentName(kOrbSpheres, *current));
    if (!doc) throw StateError("Parent Cloud Orbit unavailable");
    checkMovable(*doc, *current);
    // Read before the document is moved into the chain on the next line.
    std::optional<std::string> next = diroOrbDocString(&*doc, "parentSphereId");
    chain.emplace_back(*current, std::move(*doc));
    // An empty parent field means top level, the same as a missing one.
    current = next && !next->empty() ? next : std::nullopt;
  }
  co_return chain;
}

platform::Task<void> DiroOrbCloud::ensureServer() {
  auto work = ensureSphere(kServerSphereId, "Server", true);
  co_await exclusive(std::move(work));
}

platform::Task<void> DiroOrbCloud::ensureLoadingDock() {
  auto work = ensureSphere(kLoadingDockSphereId, "Loading Dock", true);
  co_await exclusive(std::move(work));
}

// Creates the folder if it is missing and otherwise leaves it unchanged, so repeated calls do not
// raise sphereCount. An existing folder keeps its own name and lock state, whatever was passed in.
platform::Task<void> DiroOrbCloud::ensureSphere(std::string id, std::string name, bool locked) {
  checkId(id);
  const std::string sphereName = documentName(kOrbSpheres, id);
  const std::string path = "orb/" + uid_ + "/" + id;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::optional<Json> folder = co_await getDocument(sphereName);
    if (folder) {
      // For the server folder its name and path must match as well, because an existing document
      // with that id is otherwise accepted as it stands.
      if (id == kServerSphereId && (diroOrbDocString(&*folder, "name") != "Server" ||
                                    diroOrbDocString(&*folder, "storagePath") != path)) {
        throw StateError("Server folder identity differs");
      }
      if (diroOrbDocFlag(&*folder, "deleting")) throw StateError("Cloud Orbit is being deleted");
      co_return;
    }
    std::optional<Json> user = co_await getDocument(documentName(kOrbUsers, uid_));
    const std::string time = now();
    Fields folderFields = {{"id", id},           {"uid", uid_},          {"name", name},
                           {"storagePath", path}, {"storageUsed", "0"},   {"fileCount", "0"},
                           {"locked", locked ? "true" : "false"},         {"createdAt", time},
                           {"updatedAt", time}};
    Fields userFields = userCounters(user, 0, 0, 1);
    // Only a new user document gets createdAt; for an existing one the field stays out of the
    // update mask and keeps its value.
    if (!user) userFields.insert(userFields.begin(), {"createdAt", now()});
    std::vector<OrderedJson> writes;
    // Both writes go in one commit, so the folder and the raised sphereCount belong together. If
    // another device creates the folder first, the commit is refused and the next round finds it.
    writes.push_back(updateWrite(sphereName, folderFields, std::nullopt));
    writes.push_back(updateWrite(documentName(kOrbUsers, uid_), userFields, user));
    if (co_await commit(std::move(writes))) co_return;
  }
  throw StateError("Orb changed on another device; retry");
}

platform::Task<std::string> DiroOrbCloud::createSphere(std::string name, std::optional<std::string> parentSphereId) {
  const std::string clean = trimmed(name);
  if (clean.empty() || utf16Units(clean) > kMaxNameUnits) throw FormatError("Invalid sphere name");
  // A lambda without captures, given its data as parameters: those are copied into the coroutine
  // frame, while captures would be gone once this temporary lambda is destroyed at the end of the
  // statement.
  auto work = [](DiroOrbCloud* self, std::string clean,
                 std::optional<std::string> parent) -> platform::Task<std::string> {
    const std::string id = diroOrbTimeId(self->clock(), self->dependencies().random);
    // Run before anything is created, so an invalid, missing or locked parent leaves no new folder
    // behind.
    if (parent) co_await self->targetAncestors(id, *parent);
    co_await self->ensureSphere(id, clean, false);
    // Calls moveSphere and not initiateSphere, because this work as a whole is already passed to
    // exclusive.
    if (parent) co_await self->moveSphere(id, *parent);
    co_return id;
  }(this, clean, std::move(parentSphereId));
  co_return co_await exclusive(std::move(work));
}

platform::Task<void> DiroOrbCloud::initiateSphere(std::string sphereId, std::string parentSphereId) {
  auto work = moveSphere(std::move(sphereId), std::move(parentSphereId));
  co_await exclusive(std::move(work));
}

// Meant to run inside exclusive, as its callers do. Each attempt reads everything again, since a
// refused commit means that some document it relied on has changed.
platform::Task<void> DiroOrbCloud::moveSphere(std::string sphereId, std::string parentSphereId) {
  checkId(sphereId);
  checkId(parentSphereId);
  if (sphereId == parentSphereId || sphereId == kLoadingDockSphereId) {
    throw StateError("Choose two movable Cloud Orbits");
  }
  const std::string name = documentName(kOrbSpheres, sphereId);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::optional<Json> folder = co_await getDocument(name);
    if (!folder) throw StateError("Cloud Orbit unavailable");
    checkMovable(*folder, sphereId);
    Chain chain = co_await targetAncestors(sphereId, parentSphereId);
    const auto merged = diroOrbDocString(&*folder, "mergedInto");
    // Already in place and not combined, so nothing is written. This also makes repeating a
    // finished move harmless.
    if (diroOrbDocString(&*folder, "parentSphereId") == parentSphereId && (!merged || merged->empty())) co_return;
    const auto folderName = diroOrbDocString(&*folder, "name");
    if (!folderName || folderName->empty()) throw StateError("Cloud Orbit name unavailable");

    const std::vector<DiroOrbFolder> all = co_await folders();
    const std::vector<DiroOrbFile> parentFiles = co_await files(parentSphereId);
    std::set<std::string> taken;
    for (const DiroOrbFolder& other : all) {
      // The folder's own name is left out, or it would clash with itself and gain a number when it
      // already sits under this parent.
      if (other.parentSphereId == parentSphereId && other.id != sphereId) taken.insert(diroOrbLowerName(other.name));
    }
    // Files and folders share one set of names, so a folder called "Notes" moved beside a file
    // "notes" becomes "Notes (1)".
    for (const DiroOrbFile& file : parentFiles) taken.insert(diroOrbLowerName(file.name));
    const std::string chosen = diroOrbUniqueName(*folderName, taken, false);

    std::vector<OrderedJson> writes;
    writes.push_back(updateWrite(name, {{"parentSphereId", parentSphereId}, {"name", chosen}, {"mergedInto", ""}, {"updatedAt", now()}}, folder));
    // Each ancestor is written even if only its time changes, because the write carries the update
    // time read during the walk. If another device moved one of them meanwhile, the whole commit
    // is refused, which keeps two crossing moves from forming a cycle.
    for (const auto& [id, doc] : chain) {
      Fields fields = {{"updatedAt", now()}};
      // Only the direct parent loses its combined mark; folders further up keep theirs.
      if (id == parentSphereId) fields.emplace_back("mergedInto", "");
      writes.push_back(updateWrite(documentName(kOrbSpheres, id), fields, doc));
    }
    // Decides after a lost reply whether the move took effect by reading the folder again. The
    // references point into this coroutine's frame and stay valid because the commit is awaited
    // before the loop goes on.
    Settle settle = [this, &name, &parentSphereId]() -> platform::Task<std::optional<bool>> {
      std::optional<Json> after = co_await getDocument(name);
      const auto afterMerged = after ? diroOrbDocString(&*after, "mergedInto") : std::nullopt;
      if (after && diroOrbDocString(&*after, "parentSphereId") == parentSphereId &&
          (!afterMerged || afterMerged->empty())) {
        co_return true;
      }
      co_return std::nullopt;
    };
    auto committing = commitOrSettle(std::move(writes), std::move(settle));
    // Tests whether the optional holds a value, not the bool inside. That is enough here because
    // settle gives either true or nothing; one that could return false would need the value tested
    // too.
    if (co_await std::move(committing)) co_return;
  }
  throw StateError("Cloud Orbit changed on another device; retry");
}

// ---- Reading ----------------------------------------------------------------------------------

platform::Task<std::vector<DiroOrbFolder>> DiroOrbCloud::folders() {
  // Keeps the object alive until the coroutine ends, even if the caller lets go of its last
  // pointer during the wait.
  std::shared_ptr<DiroOrbCloud> self = shared_from_this();
  checkAccount();
  // The qualified name calls the base version; a plain folders() would call this method again.
  std::vector<DiroOrbFolder> result = co_await DiroOrbsService::folders();
  checkAccount();
  co_return result;
}

platform::Task<std::vector<DiroOrbFile>> DiroOrbCloud::files(std::string sphereId) {
  std::shared_ptr<DiroOrbCloud> self = shared_from_this();
  checkAccount();
  std::vector<DiroOrbFile> result = co_await DiroOrbsService::files(std::move(sphereId));
  checkAccount();
  co_return result;
}

platform::Task<bool> DiroOrbCloud::hasFiles(std::string sphereId) {
  std::shared_ptr<DiroOrbCloud> self = shared_from_this();
  checkAccount();
  const bool result = co_await DiroOrbsService::hasFiles(std::move(sphereId));
  checkAccount();
  co_return result;
}

platform::Task<std::shared_ptr<DiroByteStream>> DiroOrbCloud::download(DiroOrbFile file) {
  std::shared_ptr<DiroOrbCloud> self = shared_from_this();
  checkAccount();
  auto opening = DiroOrbsService::download(std::move(file));
  std::shared_ptr<DiroByteStream> stream =
      co_await files::withTimeLimit(std::move(opening), clock(), kReadLimit, "The download did not open in time");
  // Makes the same test as checkAccount but without throwing, so that the open stream can be
  // cancelled first.
  if (uid_.empty() || !isCurrentAccount_ || !isCurrentAccount_()) {
    // Nobody else will read it: release the connection before saying why.
    auto cancelling = stream->cancel();
    co_await std::move(cancelling);
    checkAccount();
  }
  co_return stream;
}

namespace {

// The effective parent of every folder: its own parent when that is listed and the walk up
// from it ends without a cycle; none otherwise.
std::map<std::string, std::optional<std::string>> effectiveParents(const std::vector<DiroOrbFolder>& all) {
  std::map<std::string, const DiroOrbFolder*> byId;
  for (const DiroOrbFolder& folder : all) byId[folder.id] = &folder;
  std::map<std::string, std::optional<std::string>> result;
  for (const DiroOrbFolder& folder : all) {
    std::optional<std::string> parent = folder.parentSphereId;
    if (parent && byId.count(*parent)) {
      // Starts with the folder itself, so a walk that returns to it is noticed. For A in B, B in
      // C, C in B, the walk from A meets B twice and A gets no parent.
      std::set<std::string> seen = {folder.id};
      std::optional<std::string> walk = parent;
      while (walk && byId.count(*walk)) {
        if (!seen.insert(*walk).second) {
          parent.reset();
          break;
        }
        walk = byId[*walk]->parentSphereId;
      }
    } else {
      parent.reset();
    }
    result[folder.id] = parent;
  }
  return result;
}

}  // namespace

// With includeNested the parent argument does not filter anything. Otherwise only direct children
// of that parent are returned, and no parent means the top level.
platform::Task<std::vector<DiroOrbFolder>> DiroOrbCloud::visibleFolders(bool includeNested,
                                                                        std::optional<std::string> parentSphereId) {
  std::shared_ptr<DiroOrbCloud> self = shared_from_this();
  if (parentSphereId) checkId(*parentSphereId);
  const std::vector<DiroOrbFolder> all = co_await folders();
  const auto parents = effectiveParents(all);
  std::vector<DiroOrbFolder> candidates;
  for (const DiroOrbFolder& folder : all) {
    if (includeNested || parents.at(folder.id) == parentSphereId) candidates.push_back(folder);
  }
  // Built from all folders and not just the candidates, because a candidate's children are usually
  // not candidates themselves.
  std::set<std::string> holding;
  for (const auto& [id, parent] : parents) {
    if (parent) holding.insert(*parent);
  }
  // Combined folders without a child folder still show while they hold a file; ask six at a time.
  std::vector<std::string> questions;
  for (const DiroOrbFolder& folder : candidates) {
    if (folder.mergedInto && !holding.count(folder.id)) questions.push_back(folder.id);
  }
  std::set<std::string> hidden;
  // With six at a time, 14 questions run as batches of 6, 6 and 2, each finished before the next
  // one starts.
  for (std::size_t start = 0; start < questions.size(); start += kHasFilesAtOnce) {
    const std::size_t end = std::min(questions.size(), start + kHasFilesAtOnce);
    std::vector<platform::Task<bool>> batch;
    for (std::size_t i = start; i < end; ++i) batch.push_back(hasFiles(questions[i]));
    auto answering = diroAllOf(std::move(batch));
    const std::vector<bool> answers = co_await std::move(answering);
    for (std::size_t i = start; i < end; ++i) {
      // Answers are numbered from the start of the batch, so in the second batch question 7 has
      // answer 1.
      if (!answers[i - start]) hidden.insert(questions[i]);
    }
  }
  checkAccount();
  std::vector<DiroOrbFolder> result;
  for (DiroOrbFolder& folder : candidates) {
    if (!hidden.count(folder.id)) result.push_back(std::move(folder));
  }
  co_return result;
}

}  // namespace diro::cloud
