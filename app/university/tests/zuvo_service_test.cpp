/*
 * Runs FirebaseZuvoUniversityService against a fake Firebase backend, a fake host for course
 * materials and temporary directories. A test seeds documents, scripts replies or writes assets,
 * builds the service through service(), and then checks the decoded result, the error text, the
 * requests that were sent or the files left in the cache. Settings such as the byte limit and the
 * timeouts are fixture members copied when the service is built, so they must be set before that
 * call. Requests in flight are driven by pumping the main loop, which lets a test hold a reply and
 * look at the state in between.
 */
#include <diro/university/firebase_zuvo_university_service.h>

#include "material_fixtures.h"

#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/files/file_system_error.h>
#include <diro/platform/asset_bundle.h>
#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/text_helpers.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/fake_firebase_backend.h>
#include <diro/testing/fake_tools.h>
#include <diro/testing/started_task.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <fstream>
#include <signal.h>

namespace diro::university {
namespace {

using platform::Json;
using platform::runUntilComplete;
using testing::FakeCallableRequest;
using testing::FakeFirebaseBackend;
using testing::FakeFirestore;
using testing::ScriptedResponse;
using testing::failureOf;
using testing::startTask;

// Used both to register the host with the backend and to build addresses, so the two cannot drift
// apart.
constexpr const char* kMaterialsHost = "materials.example.test";

// No "sourceUrl" and no "title": a title on a loaded reading must therefore come from the book
// index.
Json readingJson(const std::string& id, const std::string& kind) {
  return Json{{"required", true}, {"id", id}, {"sequence", 1}, {"kind", kind}, {"sourceBookId", "b"},
              {"chapterIds", Json::array()}, {"sourceLocator", "1"}};
}

// An empty optional leaves "assessmentRequired" out altogether, which is a different case from
// writing true or false.
Json courseJson(const std::string& id, Json readings, std::optional<bool> assessment) {
  Json course{{"id", id}, {"code", "FIN " + id}, {"title", "Course " + id}, {"passingPercent", 65},
              {"readings", std::move(readings)}, {"examSourceLocators", Json::array()}};
  if (assessment) course["assessmentRequired"] = *assessment;
  return course;
}

// Each test gets its own backend, account and directories. Members are initialised before the
// constructor body runs, so the handler and the asset root set up there can rely on them.
class ZuvoServiceTest : public ::testing::Test {
 protected:
  // Static because it supplies the argument for backend_, the first member, at a time when no
  // other member exists yet.
  static testing::FakeFirebaseHosts hosts() {
    testing::FakeFirebaseHosts hosts = accounts::testing::fakeHostsFor(accounts::testing::testProjectConfig());
    hosts.otherHosts = {kMaterialsHost};
    return hosts;
  }

  ZuvoServiceTest() {
    // The reply is looked up on every request, so a test can replace an entry in materials_
    // between two loads of the same service. A path without an entry answers 404.
    backend_.serveHost(kMaterialsHost, [this](const testing::RecordedRequest& request) {
      auto found = materials_.find(request.path);
      return found == materials_.end() ? ScriptedResponse::text("missing", 404) : found->second;
    });
    // The asset root is state of the whole process and not of this fixture, so the destructor has
    // to reset it; otherwise later tests would look in a deleted directory.
    platform::AssetBundle::setRootForTesting(assets_.path());
    std::filesystem::create_directories(assets_ / "assets/zuvo_books");
  }
  ~ZuvoServiceTest() override { platform::AssetBundle::setRootForTesting({}); }

  // Can be called several times in a test. Each call gives a new service with nothing remembered
  // from earlier loads, but on the same support directory, so downloaded files carry over.
  std::unique_ptr<FirebaseZuvoUniversityService> service(std::vector<std::string> tokens = {}) {
    if (tokens.empty()) tokens = {token_};
    // Held by shared_ptr so that copies of the callback keep one common count.
    auto turn = std::make_shared<std::size_t>(0);
    FirebaseZuvoUniversityDependencies dependencies;
    dependencies.config = accounts::testing::testProjectConfig();
    // Hands out the tokens in turn: with two tokens, the calls get the first, the second, the
    // first again. Captures are by value because the callback outlives this function. They live in
    // the lambda object and not in the coroutine, so that object must stay alive until the task is
    // done.
    dependencies.idToken = [tokens, turn]() -> platform::Task<std::string> { co_return tokens[(*turn)++ % tokens.size()]; };
    dependencies.userId = [uid = uid_]() -> platform::Task<std::string> { co_return uid; };
    dependencies.supportDirectory = [root = support_.path()] { return root; };
    dependencies.makeHttpClient = backend_.httpClientFactory();
    dependencies.materialByteLimit = byteLimit_;
    dependencies.pdfTimeout = pdfTimeout_;
    dependencies.materialHeadTimeout = materialWait_;
    dependencies.pdfToText = pdfToText_;
    return std::make_unique<FirebaseZuvoUniversityService>(std::move(dependencies));
  }

  // An empty digest means "use the right one", computed from the text; pass another string to seed
  // a document that fails its check.
  void seedChecked(const std::string& path, const std::string& textField, const std::string& text,
                   const std::string& digestField, std::string digest = {}) {
    backend_.firestore().seed(path, {{textField, text}, {digestField, digest.empty() ? platform::sha256Hex(text) : digest}});
  }
  // The path is taken from the degree's own id, so the two agree. Tests of a mismatch must seed
  // the document directly.
  void seedDegree(const Json& degree) {
    seedChecked("zuvo_university_degrees/" + degree["id"].get<std::string>(), "degreeJson", degree.dump(), "sha256");
  }
  void writeAsset(const std::string& name, const std::string& content) {
    // The stream is a temporary, so the file is flushed and closed by the end of this statement
    // and can be read at once.
    std::ofstream(assets_ / name) << content;
  }
  std::size_t gets() const { return backend_.requestCount(FakeFirestore::kGet); }
  // Gives an HTTPS address on the fake host; a test that needs another scheme overwrites sourceUrl
  // afterwards.
  ZuvoReadingAssignment material(const std::string& kind, const std::string& path) {
    ZuvoReadingAssignment reading;
    reading.id = "m1";
    reading.kind = kind;
    reading.sourceUrl = std::string("https://") + kMaterialsHost + path;
    return reading;
  }
  // Counts requests for this one path, whatever the reply, so loads that failed are included.
  std::size_t materialRequests() { return backend_.server().requestsTo("/lesson.pdf").size(); }
  // Returns everything in the cache folder, unfinished downloads as well. The order of the entries
  // is not fixed, so callers compare counts or a single file.
  std::vector<std::filesystem::path> cacheFiles() const {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path folder = support_ / "university-materials";
    // The folder does not exist until a download needs it, and iterating over a missing directory
    // would throw.
    if (!std::filesystem::exists(folder)) return files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
    return files;
  }

  // The order of these members matters: uid_ is made by backend_, and token_ needs both. C++
  // initialises them in the order of declaration.
  FakeFirebaseBackend backend_{hosts()};
  std::string uid_ = backend_.addAccount("tester@example.test", "secret");
  std::string token_ = backend_.issueTokens(uid_).idToken;
  testing::TemporaryDirectory support_;
  testing::TemporaryDirectory assets_;
  // For building PDF and DOCX fixtures, kept apart from the support directory that the service
  // writes to.
  testing::TemporaryDirectory scratch_;
  std::map<std::string, ScriptedResponse> materials_;
  // 250 MiB: 250 * 1024 * 1024 = 262144000 bytes.
  std::uint64_t byteLimit_ = 262144000;
  platform::Milliseconds pdfTimeout_{90000};
  platform::Milliseconds materialWait_{45000};
  std::filesystem::path pdfToText_ = "/usr/bin/pdftotext";
};

TEST_F(ZuvoServiceTest, TheCatalogueIsCheckedAgainstItsLowerCaseDigest) {
  const std::string catalog = Json{{"version", 4}, {"degrees", Json::array()}}.dump();
  // The right hash in the wrong case. The comparison is exact, so even this one is refused.
  std::string upper = platform::sha256Hex(catalog);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  seedChecked("zuvo_university/catalog", "catalogJson", catalog, "sha256", upper);
  EXPECT_EQ(failureOf(service()->loadCatalog()), "ZUVO catalog checksum mismatch.");

  seedChecked("zuvo_university/catalog", "catalogJson", catalog, "sha256");
  EXPECT_EQ(runUntilComplete(service()->loadCatalog()).version, 4);
  const testing::RecordedRequest sent = backend_.requests(FakeFirestore::kGet).back();
  EXPECT_EQ(sent.headers.get("Authorization"), "Bearer " + token_);
  EXPECT_EQ(sent.headers.get("Content-Type"), "application/json");

  // The digest fits the text "[1]", so the load gets past the checksum and fails on the shape.
  seedChecked("zuvo_university/catalog", "catalogJson", "[1]", "sha256");
  EXPECT_EQ(failureOf(service()->loadCatalog()), "ZUVO catalog must be an object.");
  // Both fields are unusable here, but the message names catalogJson: the type of the field is
  // checked before any digest is compared.
  backend_.firestore().seed("zuvo_university/catalog", {{"catalogJson", 4}, {"sha256", "x"}});
  EXPECT_EQ(failureOf(service()->loadCatalog()), "ZUVO Firestore field catalogJson is invalid.");
}

TEST_F(ZuvoServiceTest, RepliesAreJsonFirstThenStatusThenObject) {
  auto progress = service();
  // Nothing has been seeded for this user, so the backend answers 404, which is how a learner
  // without any progress looks.
  EXPECT_EQ(runUntilComplete(progress->loadProgress()), ZuvoLearnerProgress{}) << "404 is the empty progress";

  // A scripted reply applies to the next read only. This error body is valid JSON, so the status
  // is what gets reported.
  backend_.scriptNext(FakeFirestore::kGet, FakeFirestore::error(500, "INTERNAL", "boom"));
  EXPECT_EQ(failureOf(progress->loadProgress()), "ZUVO service request failed (500).");
  // The status is 500 again, but the body does not parse, and that takes precedence over the
  // status message.
  backend_.scriptNext(FakeFirestore::kGet, ScriptedResponse::text("<html>Server Error</html>", 500, "text/html"));
  EXPECT_EQ(failureOf(progress->loadProgress()), "ZUVO service returned invalid JSON (500).");
  backend_.scriptNext(FakeFirestore::kGet, ScriptedResponse::json(Json::array()));
  EXPECT_EQ(failureOf(progress->loadProgress()), "ZUVO service response must be an object.");
  backend_.scriptNext(FakeFirestore::kGet, ScriptedResponse::json(Json{{"name", "x"}}));
  EXPECT_EQ(failureOf(progress->loadProgress()), "ZUVO Firestore document has no fields.");

  // Seeds the wire form directly, with the integer as text, so the typed decoding is covered
  // through the service too.
  backend_.firestore().seedTyped("users/" + uid_ + "/zuvoUniversity/progress",
                                 Json::parse(R"({"courseScores": {"mapValue": {"fields": {"c1": {"integerValue": "87"}}}},
                                                 "activeDegreeId": {"stringValue": "d1"}})"));
  const ZuvoLearnerProgress stored = runUntilComplete(progress->loadProgress());
  EXPECT_EQ(stored.courseScores.at("c1"), 87);
  EXPECT_EQ(stored.activeDegreeId, "d1");
}

TEST_F(ZuvoServiceTest, FunctionsSendTheirBodyAndReadResultOrData) {
  // Used in order by the five calls below. The second has a null "result", which must fall through
  // to "data"; the third has a "result" that is present but not an object, which is an error; the
  // last is a failed call.
  std::vector<ScriptedResponse> replies = {
      ScriptedResponse::json(Json{{"data", Json{{"activeDegreeId", "d1"}, {"completedReadingIds", Json::array({"r1"})}}}}),
      ScriptedResponse::json(Json{{"result", nullptr}, {"data", Json{{"activeDegreeId", nullptr}}}}),
      ScriptedResponse::json(Json{{"result", Json::array()}}),
      ScriptedResponse::json(Json{{"result", Json{{"courseScores", Json{{"c1", 64}}}}}}),
      FakeFirebaseBackend::callableError("INTERNAL", "no", 500),
  };
  // Both functions draw from the same list, so adding or moving a call shifts every reply after
  // it. A sixth call would throw from at().
  std::size_t next = 0;
  auto answer = [&](const FakeCallableRequest&) { return replies.at(next++); };
  backend_.function("setZuvoUniversityActiveDegree", answer);
  backend_.function("submitZuvoUniversityAssessment", answer);
  auto university = service();

  const ZuvoLearnerProgress joined = runUntilComplete(university->joinDegree("d1"));
  EXPECT_EQ(joined.activeDegreeId, "d1");
  EXPECT_EQ(joined.completedReadingIds, std::set<std::string>{"r1"});
  // The null activeDegreeId in "data" is a valid answer and means that no degree is active.
  EXPECT_EQ(runUntilComplete(university->exitDegree("d1")).activeDegreeId, std::nullopt);
  EXPECT_EQ(failureOf(university->joinDegree("d2")), "ZUVO callable returned invalid progress.");
  EXPECT_EQ(runUntilComplete(university->submitAssessment({"a", "b"}, "abc", 7, "c1")).courseScores.at("c1"), 64);
  EXPECT_EQ(failureOf(university->submitAssessment({}, "abc", 7, "c1")), "ZUVO service request failed (500).");

  const std::vector<FakeCallableRequest> calls = backend_.calls("setZuvoUniversityActiveDegree");
  // Join, exit and the join that failed: the bad reply was noticed after the request had been
  // sent.
  ASSERT_EQ(calls.size(), 3u);
  // The raw text is compared, so the order of the keys counts as well as their values.
  EXPECT_EQ(calls[0].raw.body, R"({"data":{"action":"join","degreeId":"d1"}})");
  EXPECT_EQ(calls[1].raw.body, R"({"data":{"action":"exit","degreeId":"d1"}})");
  EXPECT_EQ(calls[0].uid, uid_);
  EXPECT_EQ(backend_.calls("submitZuvoUniversityAssessment").at(0).raw.body,
            R"({"data":{"catalogVersion":7,"courseId":"c1","bankChecksum":"abc","answers":["a","b"]}})");
}

TEST_F(ZuvoServiceTest, LoadsOfOneDegreeShareARequestOnlyWithOneToken) {
  seedDegree(Json{{"id", "d1"}, {"title", "Law"}, {"courses", Json::array()}});
  {
    // The scope ends this service before the one with two tokens is made; the request count runs
    // on across both.
    auto university = service();
    // Holding the reply keeps the first load in flight while the second starts. Without it the
    // first might be done, and there would be nothing to share.
    backend_.holdNext(FakeFirestore::kGet);
    auto first = startTask(university->loadDegree("d1"));
    auto second = startTask(university->loadDegree("d1"));
    ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return backend_.heldCount(FakeFirestore::kGet) == 1; }, std::chrono::seconds(5)));
    // Gives a second request the chance to go out before the release; otherwise the count of one
    // could be true merely because it was taken too early.
    platform::drainMainLoop();
    backend_.release(FakeFirestore::kGet);
    ASSERT_TRUE(first.finish() && second.finish());
    EXPECT_EQ(first.failure() + second.failure(), "");
    EXPECT_EQ(gets(), 1u);
    // Sharing lasts as long as the request does. A later load reads again and so sees newer data.
    EXPECT_EQ(runUntilComplete(university->loadDegree("d1")).title, "Law") << "nothing kept after a read";
    EXPECT_EQ(gets(), 2u);
  }
  // Both tokens belong to the same user, so this shows that sharing depends on the token and not
  // on the account.
  auto twoTokens = service({token_, backend_.issueTokens(uid_).idToken});
  // Two holds, because two separate reads are expected and both must be seen waiting at the same
  // time.
  backend_.holdNext(FakeFirestore::kGet);
  backend_.holdNext(FakeFirestore::kGet);
  auto first = startTask(twoTokens->loadDegree("d1"));
  auto second = startTask(twoTokens->loadDegree("d1"));
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return backend_.heldCount(FakeFirestore::kGet) == 2; }, std::chrono::seconds(5)));
  backend_.release(FakeFirestore::kGet);
  ASSERT_TRUE(first.finish() && second.finish());
  // One shared read, one repeated read, and two with different tokens make four.
  EXPECT_EQ(gets(), 4u);
}

TEST_F(ZuvoServiceTest, AFailedReadIsNotShared) {
  seedDegree(Json{{"id", "d1"}, {"title", "Law"}, {"courses", Json::array()}});
  auto university = service();
  // The error is scripted for one read, so the second load succeeds only if the failed one was not
  // kept and a new request is sent.
  backend_.scriptNext(FakeFirestore::kGet, FakeFirestore::error(503, "UNAVAILABLE", "later"));
  EXPECT_EQ(failureOf(university->loadDegree("d1")), "ZUVO service request failed (503).");
  EXPECT_EQ(runUntilComplete(university->loadDegree("d1")).id, "d1");
}

TEST_F(ZuvoServiceTest, CoursesWithoutAnExamAreTitledAfterTheirBooks) {
  // The three courses cover the flag as false, true and absent. Only the first counts as having no
  // exam, since an absent flag defaults to true.
  const Json degree{{"id", "d1"},
                    {"title", "Financial"},
                    {"courses", Json::array({courseJson("c1", Json::array({readingJson("fin:a", "pdf"), readingJson("fin:b", "pdf"),
                                                                           readingJson("fin:c", "pdf")}),
                                                        false),
                                             courseJson("c2", Json::array({readingJson("fin:a", "pdf")}), true),
                                             courseJson("c3", Json::array({readingJson("fin:a", "pdf")}), std::nullopt)})}};
  seedDegree(degree);
  auto university = service();
  // A missing index fails the whole load. The failure is not remembered either: the same service
  // succeeds below once the file is there.
  EXPECT_NE(failureOf(university->loadDegree("d1")), "") << "no index in the bundle";

  // The value for "fin:c" is a number and is ignored, so that book counts as unknown to the index.
  writeAsset("assets/zuvo_books/index.json", R"({"fin:a": "Book A", "fin:b": "Book B", "fin:c": 3})");
  const ZuvoDegree loaded = runUntilComplete(university->loadDegree("d1"));
  // The readings are a, b, c. The index has no usable title for c, so b is the last one known and
  // names the course.
  EXPECT_EQ(loaded.courses[0].title, "Book B") << "the last reading the index knows";
  EXPECT_EQ(loaded.courses[0].readings[0].title, "Book A");
  EXPECT_EQ(loaded.courses[0].readings[2].title, std::nullopt);
  EXPECT_EQ(loaded.courses[1].title, "Course c2") << "a course with an exam keeps its title";
  EXPECT_EQ(loaded.courses[2].title, "Course c3");

  // Read once for the service's life.
  std::filesystem::remove(assets_ / "assets/zuvo_books/index.json");
  // The file is gone, so this title can only come from the index kept in memory.
  EXPECT_EQ(runUntilComplete(university->loadDegree("d1")).courses[0].title, "Book B");

  seedDegree(Json{{"id", "d2"}, {"title", "Other"}, {"courses", Json::array()}});
  // A degree with id "d1" is stored under "d3" with a correct digest, so that the identity check
  // alone can fail.
  backend_.firestore().seed("zuvo_university_degrees/d3", {{"degreeJson", degree.dump()}, {"sha256", platform::sha256Hex(degree.dump())}});
  EXPECT_EQ(failureOf(university->loadDegree("d3")), "ZUVO degree identity mismatch.");
  // Here both the digest and the id are wrong, and the checksum is reported: it is checked before
  // the id inside the text is looked at.
  backend_.firestore().seed("zuvo_university_degrees/d4", {{"degreeJson", degree.dump()}, {"sha256", "0"}});
  EXPECT_EQ(failureOf(university->loadDegree("d4")), "ZUVO degree checksum mismatch.");
}

TEST_F(ZuvoServiceTest, IdsBecomeEncodedSegmentsAndDotsAreRefused) {
  // An empty id would leave a path without its last segment, and dot segments are resolved away by
  // URL rules, so none of them can name a document.
  for (const std::string id : {"", ".", ".."}) {
    EXPECT_EQ(failureOf(service()->loadDegree(id)), FirebaseZuvoUniversityService::kInvalidPath) << id;
    ZuvoCourse course;
    course.id = id;
    EXPECT_EQ(failureOf(service()->loadExam(course)), FirebaseZuvoUniversityService::kInvalidPath) << id;
  }
  // The ids are refused before anything is sent, not by the server's answer.
  EXPECT_EQ(gets(), 0u);
  // Unencoded, "?" and "#" would end the path: the document would be "a".
  seedDegree(Json{{"id", "a b?c#d"}, {"title", "Spaced"}, {"courses", Json::array()}});
  // This is where a path cut off at the "?" would end, so reading the wrong document would show up
  // as the title "Wrong".
  seedDegree(Json{{"id", "a b"}, {"title", "Wrong"}, {"courses", Json::array()}});
  EXPECT_EQ(runUntilComplete(service()->loadDegree("a b?c#d")).title, "Spaced");
  // The "?" has to travel as part of the path; if it were left as it is, the rest of the id would
  // appear here as a query.
  EXPECT_EQ(backend_.requests(FakeFirestore::kGet).back().query, "");
}

TEST_F(ZuvoServiceTest, ExamsAreCheckedAndReadingsReadFromTheirDocuments) {
  const std::string questions = R"([{"prompt": "Why?", "answers": ["a", "b"]}])";
  seedChecked("zuvo_university_exam_banks/c1", "publicJson", questions, "checksum");
  ZuvoCourse course;
  // The id is the one field set on this course; it selects the exam bank's document.
  course.id = "c1";
  const ZuvoExam exam = runUntilComplete(service()->loadExam(course));
  // The exam carries the digest of its questions. submitAssessment takes such a checksum, so an
  // answer sheet can be tied to the bank it was made from.
  EXPECT_EQ(exam.checksum, platform::sha256Hex(questions));
  EXPECT_EQ(exam.questions, (std::vector<ZuvoExamQuestion>{{"Why?", {"a", "b"}}}));
  seedChecked("zuvo_university_exam_banks/c1", "publicJson", questions, "checksum", "abc");
  EXPECT_EQ(failureOf(service()->loadExam(course)), "ZUVO exam checksum mismatch.");

  // Unlike catalogues, degrees and exams, the text of a reading is stored as it is, without a
  // digest beside it.
  backend_.firestore().seed("zuvo_university_readings/r1", {{"text", "Chapter one."}});
  ZuvoReadingAssignment reading;
  reading.id = "r1";
  reading.kind = "pdf";  // without an address: the reading's own text
  EXPECT_EQ(runUntilComplete(service()->loadReading(reading)), "Chapter one.");
}

TEST_F(ZuvoServiceTest, BooksAreNamedByTheirEditionPart) {
  const std::string edition = "0123456789abcdef";
  // The file is named by the last part of the id alone, while the readingId inside holds the whole
  // id. The two are compared after loading.
  writeAsset("assets/zuvo_books/" + edition + ".json",
             Json{{"version", 1}, {"readingId", "fin:basics:" + edition}, {"title", "Basics"},
                  {"blocks", Json::array({Json{{"type", "paragraph"}, {"text", "One"}}})}, {"sections", Json::array()}}
                 .dump());
  ZuvoReadingAssignment reading;
  reading.id = "fin:basics:" + edition;
  EXPECT_EQ(runUntilComplete(service()->loadBook(reading)).title, "Basics");
  struct Case {
    std::string id;
    const char* message;
  };
  // The edition must be exactly 16 lower-case hex digits, so capitals, 15 digits and 17 digits are
  // refused. The last two ids end in a valid edition and do find the file, but its readingId is
  // "fin:basics:" plus the edition, so the identity check stops them.
  const Case cases[] = {
      {"fin:basics:0123456789ABCDEF", "Unknown book edition"},
      {"fin:basics:0123456789abcde", "Unknown book edition"},
      {"fin:basics:0123456789abcdef0", "Unknown book edition"},
      {"fin:0123456789abcdef", "Book identity mismatch"},
      {"0123456789abcdef", "Book identity mismatch"},
  };
  for (const Case& c : cases) {
    reading.id = c.id;
    EXPECT_EQ(failureOf(service()->loadBook(reading)), c.message) << c.id;
  }
}

TEST_F(ZuvoServiceTest, AMaterialIsDownloadedOnceAndReadWithPdfToText) {
  const std::string pdf = test::pdfBytes(scratch_.path(), {"Compound interest grows."});
  // A download that stalls after its first chunk: the part written so far goes.
  ScriptedResponse stalled;
  // The first 100 bytes arrive at once and the rest is held back, which leaves a partial file to
  // look at.
  stalled.chunks = {pdf.substr(0, 100), pdf.substr(100)};
  // Nothing in the test releases this name, so the load can end only through its own wait.
  stalled.holdChunksUntil = "never";
  materials_["/lesson.pdf"] = stalled;
  // Must come before service(), which copies the value. It is short so that the stall costs 300 ms
  // and not 45 seconds.
  materialWait_ = platform::Milliseconds(300);
  auto university = service();
  auto loading = startTask(university->loadReading(material("pdf", "/lesson.pdf")));
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return cacheFiles().size() == 1; }, std::chrono::seconds(5)))
      << "the first chunk written beside the cache file";
  // While loading, the data goes to a file with another name, so a broken download cannot be taken
  // for a finished one.
  EXPECT_NE(cacheFiles().at(0).filename().string().find(".part."), std::string::npos);
  ASSERT_TRUE(loading.finish());
  EXPECT_NE(loading.failure(), "");
  EXPECT_TRUE(cacheFiles().empty()) << "a download that broke off leaves nothing";

  // A chunked body cut at a chunk's boundary reads as complete: the file the tool cannot read
  // is not kept.
  ScriptedResponse cut;
  cut.chunks = {pdf.substr(0, 100), pdf.substr(100)};
  // Held until the partial file has been seen; the test then releases the rest itself.
  cut.holdChunksUntil = "rest";
  // The connection is closed after the last chunk, without the normal end of the body.
  cut.dropAfterChunks = true;
  materials_["/lesson.pdf"] = cut;
  auto cutShort = startTask(university->loadReading(material("pdf", "/lesson.pdf")));
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return cacheFiles().size() == 1; }, std::chrono::seconds(5)));
  backend_.server().release("rest");
  ASSERT_TRUE(cutShort.finish());
  EXPECT_NE(cutShort.failure(), "");
  // The file must be gone after the failed extraction, or the next load would find it present and
  // fail again without downloading.
  EXPECT_TRUE(cacheFiles().empty());

  materials_["/lesson.pdf"] = ScriptedResponse::text(pdf, 200, "application/pdf");
  const std::string text = runUntilComplete(university->loadReading(material("pdf", "/lesson.pdf")));
  EXPECT_NE(text.find("Compound interest grows."), std::string::npos) << text;
  // The stalled, the cut and the complete download make three: neither failure left anything that
  // could be used in place of a new request.
  EXPECT_EQ(materialRequests(), 3u);
  // The cache name is the SHA-256 of the whole address plus an extension for the kind, so a
  // different address gives a different file.
  const std::filesystem::path cached =
      support_ / "university-materials" /
      (platform::sha256Hex(std::string("https://") + kMaterialsHost + "/lesson.pdf") + ".pdf");
  EXPECT_EQ(cacheFiles(), std::vector<std::filesystem::path>{cached});
  EXPECT_EQ(university->materialFile(std::string("https://") + kMaterialsHost + "/lesson.pdf", "pdf"), cached);

  EXPECT_EQ(runUntilComplete(university->loadReading(material("pdf", "/lesson.pdf"))), text);
  EXPECT_EQ(materialRequests(), 3u) << "a present file is used again";

  // An empty file does not count as present.
  std::ofstream(cached, std::ios::trunc).close();
  EXPECT_EQ(runUntilComplete(university->loadReading(material("pdf", "/lesson.pdf"))), text);
  EXPECT_EQ(materialRequests(), 4u);
}

TEST_F(ZuvoServiceTest, MaterialFailures) {
  auto university = service();
  ZuvoReadingAssignment plain = material("pdf", "/lesson.pdf");
  // Same host and path as before; only the scheme differs, so nothing else can cause the refusal.
  plain.sourceUrl = std::string("http://") + kMaterialsHost + "/lesson.pdf";
  EXPECT_EQ(failureOf(university->loadReading(plain)), "University material must use HTTPS.");
  EXPECT_FALSE(std::filesystem::exists(support_ / "university-materials")) << "refused before any file";

  // No reply has been registered for this path yet, so the fake host answers 404.
  EXPECT_EQ(failureOf(university->loadReading(material("pdf", "/lesson.pdf"))), "University material returned 404");
  EXPECT_TRUE(cacheFiles().empty());

  materials_["/blank.pdf"] = ScriptedResponse::text(test::pdfBytes(scratch_.path(), {}), 200, "application/pdf");
  // Trimmed before comparing, because the tool may still put out white space such as a page break
  // for an empty page.
  EXPECT_EQ(platform::diroTrimmedText(runUntilComplete(university->loadReading(material("pdf", "/blank.pdf")))), "")
      << "a PDF without a text layer reads as nothing";

  materials_["/notes.pdf"] = ScriptedResponse::text("not a pdf at all", 200, "application/pdf");
  // Worked out from the address and the kind before anything is downloaded, to compare with the
  // path in the error below.
  const std::filesystem::path notes = university->materialFile(std::string("https://") + kMaterialsHost + "/notes.pdf", "pdf");
  try {
    runUntilComplete(university->loadReading(material("pdf", "/notes.pdf")));
    ADD_FAILURE() << "read a broken PDF";
  } catch (const files::DiroFileSystemError& error) {
    EXPECT_EQ(error.description(), "PDF could not be read");
    EXPECT_EQ(error.path(), notes.string());
  }
  // The download itself went well, so the file was complete in the cache; it has to be removed
  // when the tool cannot read it.
  EXPECT_FALSE(std::filesystem::exists(notes)) << "an unreadable file is not used again";
}

TEST_F(ZuvoServiceTest, TheByteLimitIsInclusive) {
  const std::string pdf = test::pdfBytes(scratch_.path(), {"Exactly enough."});
  materials_["/lesson.pdf"] = ScriptedResponse::text(pdf, 200, "application/pdf");
  // One byte below the size fails and the exact size passes, which fixes the limit as the largest
  // size allowed.
  byteLimit_ = pdf.size() - 1;
  // Each call to service() picks up the current byteLimit_. The second service here only works out
  // the file's path for the message and downloads nothing.
  EXPECT_EQ(failureOf(service()->loadReading(material("pdf", "/lesson.pdf"))),
            "University material is too large: " +
                service()->materialFile(std::string("https://") + kMaterialsHost + "/lesson.pdf", "pdf").string());
  EXPECT_TRUE(cacheFiles().empty());
  byteLimit_ = pdf.size();
  EXPECT_NE(runUntilComplete(service()->loadReading(material("pdf", "/lesson.pdf"))).find("Exactly enough."), std::string::npos);
}

TEST_F(ZuvoServiceTest, DocumentsAreReadByTheExtractionScript) {
  materials_["/plan.docx"] = ScriptedResponse::text(
      test::docxBytes(scratch_.path(),
                      "<w:p><w:r><w:t> Budget </w:t><w:tab/><w:t>plan</w:t></w:r></w:p>"
                      "<w:p><w:r><w:t>   </w:t></w:r></w:p>"
                      "<w:p><w:r><w:t>Line</w:t><w:br/><w:t>two</w:t><w:cr/><w:t/></w:r>"
                      "<w:sdt><w:p><w:r><w:t>inner</w:t></w:r></w:p></w:sdt></w:p>"),
      200);
  // The text of a paragraph is trimmed at its ends, so " Budget ", tab, "plan" keeps the inner
  // space before the tab. The blank paragraph is dropped. Breaks become newlines, and paragraphs
  // are joined by an empty line. The nested paragraph shows up twice: once inside the text of the
  // outer one and once by itself.
  EXPECT_EQ(runUntilComplete(service()->loadReading(material("document", "/plan.docx"))),
            "Budget \tplan\n\nLine\ntwo\ninner\n\ninner");
  EXPECT_TRUE(std::filesystem::exists(
      service()->materialFile(std::string("https://") + kMaterialsHost + "/plan.docx", "document")));

  materials_["/blank.docx"] = ScriptedResponse::text(test::docxBytes(scratch_.path(), "<w:p><w:r><w:t> </w:t></w:r></w:p><w:p/>"), 200);
  // A document without text is an error, whereas a PDF without text reads as empty.
  EXPECT_EQ(failureOf(service()->loadReading(material("document", "/blank.docx"))),
            "Document has no readable text: " +
                service()->materialFile(std::string("https://") + kMaterialsHost + "/blank.docx", "document").string());
  materials_["/broken.docx"] = ScriptedResponse::text("PK but not a zip", 200);
  // rfind with position 0 tests for a prefix; what follows it in the message is left open.
  EXPECT_EQ(failureOf(service()->loadReading(material("document", "/broken.docx"))).rfind("Document could not be read", 0), 0u);
}

TEST_F(ZuvoServiceTest, ATextToolIsKilledWhenItsWaitRunsOut) {
  testing::FakeToolDirectory tools;
  const std::filesystem::path pids = scratch_ / "pid";
  // exec replaces the shell with sleep under the same process id, so the number written to the
  // file is that of the process still running when the wait ends.
  pdfToText_ = tools.addShellTool("pdftotext", "echo $$ > '" + pids.string() + "'; exec sleep 60");
  pdfTimeout_ = platform::Milliseconds(300);
  // The content does not matter, since the fake tool does not read it; it just has to be a
  // non-empty download.
  materials_["/lesson.pdf"] = ScriptedResponse::text("%PDF-1.4", 200, "application/pdf");
  try {
    runUntilComplete(service()->loadReading(material("pdf", "/lesson.pdf")));
    ADD_FAILURE() << "the tool's wait did not run out";
  } catch (const platform::TimeoutError&) {
  }
  // Stays 0 if the tool did not get as far as writing its id. That must be ruled out first,
  // because kill with pid 0 addresses the caller's own process group.
  pid_t pid = 0;
  std::ifstream(pids) >> pid;
  ASSERT_GT(pid, 0);
  // Signal 0 sends nothing and only asks whether the process exists. A killed child that nobody
  // has waited for still exists, so this also requires that the service has reaped it.
  EXPECT_NE(::kill(pid, 0), 0) << "the tool still runs";
}

}  // namespace
}  // namespace diro::university
