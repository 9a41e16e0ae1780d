/*
 * Loads the catalog, degrees, readings, exams and learner progress from a document store over
 * HTTP, and changes progress through callable functions. Document reads that go through readFields
 * share one running request per document and token. The catalog, a degree and the exam questions
 * are stored as JSON text beside a SHA-256 digest, which is compared before the text is parsed.
 * Books and the index of their titles come from bundled assets instead. Running calls hold the
 * shared State, which owns the HTTP client, the reads in flight and the index once it is loaded.
 */
#include <diro/university/firebase_zuvo_university_service.h>

#include "zuvo_service_state.h"

#include <diro/platform/asset_bundle.h>
#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/platform/pattern_cache.h>
#include <diro/platform/text_helpers.h>

#include <exception>
#include <regex>
#include <utility>

namespace diro::university {
namespace {

using platform::HttpHeaders;
using platform::HttpRequest;
using platform::HttpResponse;
using platform::Json;
using platform::OrderedJson;
using platform::Task;
using State = FirebaseZuvoUniversityService::State;

// Computed afresh for every request: the token may have been refreshed meanwhile.
Task<HttpHeaders> requestHeaders(std::shared_ptr<State> state) {
  Task<std::string> asking = state->dependencies.idToken();
  const std::string token = co_await std::move(asking);
  HttpHeaders headers;
  headers.set("Authorization", "Bearer " + token);
  headers.set("Content-Type", "application/json");
  co_return headers;
}

std::string documentUrl(const State& state, const std::string& path) {
  return state.dependencies.config.documentsRoot() + "/" + path;
}

// Hands the reply back undecoded, so that loadProgress can look for a 404 first.
Task<HttpResponse> getDocument(std::shared_ptr<State> state, std::string path, HttpHeaders headers) {
  HttpRequest request = HttpRequest::get(documentUrl(*state, path));
  request.headers = std::move(headers);
  request.timeout = state->dependencies.requestTimeout;
  std::shared_ptr<platform::HttpClient> client = state->client;
  Task<HttpResponse> sending = client->send(std::move(request));
  co_return co_await std::move(sending);
}

Task<Json> fetchFields(std::shared_ptr<State> state, std::string path, HttpHeaders headers) {
  Task<HttpResponse> getting = getDocument(state, std::move(path), std::move(headers));
  const HttpResponse reply = co_await std::move(getting);
  co_return detail::zuvoDocumentFields(detail::zuvoReplyObject(reply));
}

// The document's fields; concurrent reads of one document with one token share one request,
// and the entry goes once its read has ended.
Task<Json> readFields(std::shared_ptr<State> state, std::string path) {
  Task<HttpHeaders> making = requestHeaders(state);
  HttpHeaders headers = co_await std::move(making);
  // The token is part of the key, so after a refresh or a change of user the same path gets its
  // own request and cannot join a read made with the earlier token. requestHeaders sets
  // Authorization each time, so there is a value to dereference.
  const auto key = std::make_pair(path, *headers.get("Authorization"));
  std::shared_ptr<platform::SharedPending<Json>>& slot = state->inFlight[key];
  if (!slot) slot = std::make_shared<platform::SharedPending<Json>>();
  // The reference points into the map, and another reader may erase that entry during the wait;
  // the rest works on this copy of the pointer.
  std::shared_ptr<platform::SharedPending<Json>> pending = slot;
  auto start = [state, path, headers] { return fetchFields(state, path, headers); };
  Task<Json> shared = pending->get(start);
  std::exception_ptr failure;
  Json fields;
  // The failure is held back until the entry has been cleaned up. Thrown at once, it would leave a
  // finished read in the map.
  try {
    fields = co_await std::move(shared);
  } catch (...) {
    failure = std::current_exception();
  }
  auto entry = state->inFlight.find(key);
  // Several readers of one request pass here. If A and B shared it and A has erased the entry, B
  // finds nothing, or a newer read begun by C. Comparing the pointers keeps B from removing C's
  // entry, and inFlight() keeps an entry whose request is running again.
  if (entry != state->inFlight.end() && entry->second == pending && !pending->inFlight()) state->inFlight.erase(entry);
  if (failure) std::rethrow_exception(failure);
  co_return fields;
}

// The text under `textName` after its digest was found equal to the one under `digestName`.
Task<std::string> checkedText(std::shared_ptr<State> state, std::string path, std::string textName,
                              std::string digestName, std::string mismatch) {
  Task<Json> reading = readFields(state, std::move(path));
  const Json fields = co_await std::move(reading);
  std::string text = detail::zuvoTextField(fields, textName);
  const std::string digest = detail::zuvoTextField(fields, digestName);
  // The digest covers the stored text byte for byte, so it is compared before any parsing; even
  // one changed space fails the call.
  if (platform::sha256Hex(text) != digest) throw FormatError(mismatch);
  co_return text;
}

Task<ZuvoBookIndex> readBookIndex() {
  Task<std::string> reading = platform::AssetBundle::read(FirebaseZuvoUniversityService::kBookIndexAsset);
  const std::string text = co_await std::move(reading);
  const Json index = platform::parseJsonOrDiscarded(text);
  if (!index.is_object()) throw FormatError("ZUVO book index must be an object.");
  ZuvoBookIndex titles;
  for (auto entry = index.begin(); entry != index.end(); ++entry) {
    // An entry that is not a string is passed over, so it costs its own title and not the whole
    // index.
    if (entry.value().is_string()) titles[entry.key()] = entry.value().get<std::string>();
  }
  co_return titles;
}

// Read once and kept; a failed read leaves nothing behind, so the next degree load tries again.
Task<ZuvoBookIndex> bookIndex(std::shared_ptr<State> state) {
  if (state->bookIndex) co_return *state->bookIndex;
  Task<ZuvoBookIndex> shared = state->bookIndexLoad.get([] { return readBookIndex(); });
  ZuvoBookIndex index = co_await std::move(shared);
  // Callers that waited on the same load all arrive here; the first stores the index and the
  // others leave it alone.
  if (!state->bookIndex) state->bookIndex = index;
  co_return index;
}

// A course without an exam is titled after the last of its readings that the index knows, and
// each such reading after its book.
Task<void> titleFromBooks(std::shared_ptr<State> state, Json& degree) {
  // Edits the caller's JSON in place, so degree must live until this task has ended; loadDegree
  // keeps it in its own frame. Without a courses array nothing changes.
  auto courses = degree.find("courses");
  if (courses == degree.end() || !courses->is_array()) co_return;
  for (Json& course : *courses) {
    if (!course.is_object()) continue;
    auto assessment = course.find("assessmentRequired");
    // Only an explicit false counts. A course where the field is missing, null or anything else is
    // treated as having an exam and keeps its title.
    if (assessment == course.end() || *assessment != Json(false)) continue;
    // Asked for inside the loop, so a degree whose courses all have exams does not touch the asset
    // at all.
    Task<ZuvoBookIndex> loading = bookIndex(state);
    const ZuvoBookIndex index = co_await std::move(loading);
    auto readings = course.find("readings");
    if (readings == course.end() || !readings->is_array()) continue;
    for (Json& reading : *readings) {
      if (!reading.is_object()) continue;
      auto id = reading.find("id");
      if (id == reading.end() || !id->is_string()) continue;
      auto title = index.find(id->get<std::string>());
      if (title == index.end()) continue;
      // With readings A, B and C of which the index knows A and B, the course is first titled
      // after A and then after B, and C keeps its own title.
      reading["title"] = title->second;
      course["title"] = title->second;
    }
  }
}

// Posts the body as {"data": body} to the named function and decodes the learner progress it
// answers with. Confirming a reading, joining, leaving and submitting all end here, so their
// callers get the new progress without a second read.
Task<ZuvoLearnerProgress> callFunction(std::shared_ptr<State> state, std::string name, OrderedJson body) {
  Task<HttpHeaders> making = requestHeaders(state);
  HttpHeaders headers = co_await std::move(making);
  OrderedJson envelope;
  envelope["data"] = std::move(body);
  HttpRequest request = HttpRequest::postJson(state->dependencies.config.functionsOrigin + "/" + name, envelope);
  // Set one by one instead of replacing the whole set, so that headers postJson may have put there
  // under other names stay.
  for (const auto& [field, value] : headers.fields()) request.headers.set(field, value);
  request.timeout = state->dependencies.requestTimeout;
  std::shared_ptr<platform::HttpClient> client = state->client;
  Task<HttpResponse> sending = client->send(std::move(request));
  const HttpResponse reply = co_await std::move(sending);
  const Json object = detail::zuvoReplyObject(reply);
  auto result = object.find("result");
  // A null result counts as missing: {"result": null, "data": {...}} is read from data. When
  // neither holds an object, the call fails.
  if (result == object.end() || result->is_null()) result = object.find("data");
  if (result == object.end() || !result->is_object()) throw FormatError("ZUVO callable returned invalid progress.");
  co_return ZuvoLearnerProgress::fromPlainJson(*result);
}

}  // namespace

FirebaseZuvoUniversityService::FirebaseZuvoUniversityService(FirebaseZuvoUniversityDependencies dependencies)
    : state_(std::make_shared<State>()) {
  state_->dependencies = std::move(dependencies);
  state_->client = accounts::makeHttpClient(state_->dependencies.makeHttpClient);
}

// Running tasks hold State themselves, so it is not freed beneath them; their requests are aborted
// instead of running on.
FirebaseZuvoUniversityService::~FirebaseZuvoUniversityService() { state_->client->abortAll(); }

std::filesystem::path FirebaseZuvoUniversityService::materialFile(const std::string& address,
                                                                  const std::string& kind) const {
  return detail::zuvoMaterialFile(*state_, address, kind);
}

Task<ZuvoCatalog> FirebaseZuvoUniversityService::loadCatalog() {
  std::shared_ptr<State> state = state_;
  Task<std::string> reading =
      checkedText(state, "zuvo_university/catalog", "catalogJson", "sha256", "ZUVO catalog checksum mismatch.");
  const std::string text = co_await std::move(reading);
  const Json catalog = platform::parseJsonOrDiscarded(text);
  // Text that does not parse arrives as a discarded value, which is not an object, so broken JSON
  // and JSON of the wrong kind end in the same error.
  if (!catalog.is_object()) throw FormatError("ZUVO catalog must be an object.");
  co_return ZuvoCatalog::fromJson(catalog);
}

Task<ZuvoLearnerProgress> FirebaseZuvoUniversityService::loadProgress() {
  std::shared_ptr<State> state = state_;
  Task<std::string> asking = state->dependencies.userId();
  const std::string userId = co_await std::move(asking);
  const std::string path = detail::zuvoDocumentPath("users", userId) + "/zuvoUniversity/progress";
  Task<HttpHeaders> making = requestHeaders(state);
  HttpHeaders headers = co_await std::move(making);
  Task<HttpResponse> getting = getDocument(state, path, std::move(headers));
  const HttpResponse reply = co_await std::move(getting);
  // A learner who has saved nothing yet has no document, which is an ordinary start and gives
  // empty progress. readFields cannot serve here, because it decodes the reply before the status
  // can be looked at.
  if (reply.status == 404) co_return ZuvoLearnerProgress{};
  co_return ZuvoLearnerProgress::fromDocumentFields(detail::zuvoDocumentFields(detail::zuvoReplyObject(reply)));
}

Task<ZuvoDegree> FirebaseZuvoUniversityService::loadDegree(std::string degreeId) {
  std::shared_ptr<State> state = state_;
  const std::string path = detail::zuvoDocumentPath("zuvo_university_degrees", degreeId);
  Task<std::string> reading = checkedText(state, path, "degreeJson", "sha256", "ZUVO degree checksum mismatch.");
  const std::string text = co_await std::move(reading);
  Json degree = platform::parseJsonOrDiscarded(text);
  if (!degree.is_object()) throw FormatError("ZUVO degree must be an object.");
  // Comes after the digest check, as the digest belongs to the stored text and not to the retitled
  // degree.
  Task<void> titling = titleFromBooks(state, degree);
  co_await std::move(titling);
  ZuvoDegree decoded = ZuvoDegree::fromJson(degree);
  // Catches a document that is stored under one degree's id but holds another degree.
  if (decoded.id != degreeId) throw FormatError("ZUVO degree identity mismatch.");
  co_return decoded;
}

Task<std::string> FirebaseZuvoUniversityService::loadReading(ZuvoReadingAssignment reading) {
  std::shared_ptr<State> state = state_;
  // A PDF or document with a source address is read from that material. Without an address, or for
  // another kind, the text comes from the reading's own document.
  if (reading.sourceUrl && (reading.kind == "pdf" || reading.kind == "document")) {
    Task<std::string> material = detail::zuvoMaterialText(state, *reading.sourceUrl, reading.kind);
    co_return co_await std::move(material);
  }
  const std::string path = detail::zuvoDocumentPath("zuvo_university_readings", reading.id);
  Task<Json> fetching = readFields(state, path);
  const Json fields = co_await std::move(fetching);
  co_return detail::zuvoTextField(fields, "text");
}

Task<ZuvoBook> FirebaseZuvoUniversityService::loadBook(ZuvoReadingAssignment reading) {
  const std::string edition = platform::diroLastSegment(reading.id, ":");
  // The edition becomes part of an asset name, so it must be exactly 16 characters from 0-9 and
  // a-f, which leaves no room for a slash or a dot. A reading id ending in :0123456789abcdef leads
  // to assets/zuvo_books/0123456789abcdef.json.
  if (!std::regex_match(edition, platform::diroPattern("^[a-f0-9]{16}$"))) throw FormatError("Unknown book edition");
  Task<std::string> loading = platform::AssetBundle::read("assets/zuvo_books/" + edition + ".json");
  const std::string text = co_await std::move(loading);
  ZuvoBook book = ZuvoBook::fromJson(platform::parseJson(text, "The book edition"));
  // The asset was found by the last part of the id alone, so two ids with the same ending would
  // share it; the full id settles whether it is the right book.
  if (book.readingId != reading.id) throw FormatError("Book identity mismatch");
  co_return book;
}

Task<ZuvoExam> FirebaseZuvoUniversityService::loadExam(ZuvoCourse course) {
  std::shared_ptr<State> state = state_;
  const std::string path = detail::zuvoDocumentPath("zuvo_university_exam_banks", course.id);
  Task<Json> reading = readFields(state, path);
  const Json fields = co_await std::move(reading);
  ZuvoExam exam;
  exam.checksum = detail::zuvoTextField(fields, "checksum");
  const std::string questions = detail::zuvoTextField(fields, "publicJson");
  // The checksum stays on the exam after the check, where a caller can take it for
  // submitAssessment's bankChecksum.
  if (platform::sha256Hex(questions) != exam.checksum) throw FormatError("ZUVO exam checksum mismatch.");
  exam.questions = ZuvoExam::questionsFromJson(platform::parseJsonOrDiscarded(questions));
  co_return exam;
}

Task<ZuvoLearnerProgress> FirebaseZuvoUniversityService::confirmReading(std::int64_t catalogVersion,
                                                                        std::string readingId) {
  OrderedJson body;
  body["catalogVersion"] = catalogVersion;
  body["readingId"] = std::move(readingId);
  return callFunction(state_, "confirmZuvoUniversityReading", std::move(body));
}

// Joining and leaving call the same function and differ in the action value alone.
Task<ZuvoLearnerProgress> FirebaseZuvoUniversityService::joinDegree(std::string degreeId) {
  OrderedJson body;
  body["action"] = "join";
  body["degreeId"] = std::move(degreeId);
  return callFunction(state_, "setZuvoUniversityActiveDegree", std::move(body));
}

Task<ZuvoLearnerProgress> FirebaseZuvoUniversityService::exitDegree(std::string degreeId) {
  OrderedJson body;
  body["action"] = "exit";
  body["degreeId"] = std::move(degreeId);
  return callFunction(state_, "setZuvoUniversityActiveDegree", std::move(body));
}

Task<ZuvoLearnerProgress> FirebaseZuvoUniversityService::submitAssessment(std::vector<std::string> answers,
                                                                          std::string bankChecksum,
                                                                          std::int64_t catalogVersion,
                                                                          std::string courseId) {
  OrderedJson body;
  body["catalogVersion"] = catalogVersion;
  body["courseId"] = std::move(courseId);
  body["bankChecksum"] = std::move(bankChecksum);
  // Sent as an array in the order given, so the caller must keep the answers in the order the
  // function expects.
  body["answers"] = std::move(answers);
  return callFunction(state_, "submitZuvoUniversityAssessment", std::move(body));
}

}  // namespace diro::university
