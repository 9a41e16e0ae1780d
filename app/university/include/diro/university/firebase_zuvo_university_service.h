#pragma once

// FirebaseZuvoUniversityService: the university app's only way to the backend. It reads the
// catalogue, degrees, reading texts, exam banks and the learner's progress as documents of the
// document database (REST v1), checks each catalogue, degree and exam text against the SHA-256
// stored beside it, and changes progress only through three backend functions whose replies
// carry the whole new progress. It opens the books that ship in the asset bundle and, for remote
// course materials, downloads the file into the materials cache and extracts its text with the
// system's tools.
//
//   auto service = std::make_shared<FirebaseZuvoUniversityService>(FirebaseZuvoUniversityDependencies{
//       .idToken = [auth] { return auth->requireIdToken(); }, .userId = ...});
//   ZuvoCatalog catalog = co_await service->loadCatalog();
//
// Concurrent reads of one document with one token share one request; nothing is kept once a
// read ends. The book index is read once and shared by every degree load (again after a failed
// read). Ids become document path segments percent-encoded; an empty, "." or ".." id fails with
// FormatError kInvalidPath before anything is sent. Destroying the service ends every request
// it has in flight.

#include <diro/accounts/firebase_http.h>
#include <diro/accounts/firebase_project_config.h>
#include <diro/platform/http.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/university/zuvo_book.h>
#include <diro/university/zuvo_records.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace diro::university {

struct FirebaseZuvoUniversityDependencies {
  // The project id, the document database's origin and the backend functions' origin (which
  // names their region).
  accounts::FirebaseProjectConfig config = accounts::FirebaseProjectConfig::build();
  // The signed-in user's identity token; its failure passes through unchanged.
  std::function<platform::Task<std::string>()> idToken;
  // The signed-in user's id; its failure passes through unchanged.
  std::function<platform::Task<std::string>()> userId;
  // The per-application support directory; nothing: ~/.local/share/diro.
  std::function<std::filesystem::path()> supportDirectory;
  // The one client of the service; nothing: a plain platform client.
  accounts::HttpClientFactory makeHttpClient;
  platform::Milliseconds requestTimeout{20000};
  platform::Milliseconds materialHeadTimeout{45000};
  platform::Milliseconds pdfTimeout{90000};
  platform::Milliseconds documentTimeout{45000};
  std::uint64_t materialByteLimit = 262144000;
  std::filesystem::path pdfToText = "/usr/bin/pdftotext";
  std::filesystem::path python = "/usr/bin/python3";
};

// A material that answered with a status outside 200 to 299: "University material returned
// <status>", with the address it was fetched from.
class ZuvoMaterialHttpError : public platform::HttpError {
 public:
  ZuvoMaterialHttpError(int status, std::string address)
      : platform::HttpError(platform::HttpFailure::protocol, "University material returned " + std::to_string(status)),
        status_(status),
        address_(std::move(address)) {}
  int status() const { return status_; }
  const std::string& address() const { return address_; }

 private:
  int status_;
  std::string address_;
};

class FirebaseZuvoUniversityService {
 public:
  static constexpr const char* kInvalidPath = "ZUVO document path is invalid.";
  static constexpr const char* kMaterialsFolder = "university-materials";
  static constexpr const char* kBookIndexAsset = "assets/zuvo_books/index.json";

  explicit FirebaseZuvoUniversityService(FirebaseZuvoUniversityDependencies dependencies);
  ~FirebaseZuvoUniversityService();
  FirebaseZuvoUniversityService(const FirebaseZuvoUniversityService&) = delete;
  FirebaseZuvoUniversityService& operator=(const FirebaseZuvoUniversityService&) = delete;

  // Failures of the document reads: FormatError "ZUVO service returned invalid JSON (<status>).",
  // StateError "ZUVO service request failed (<status>).", FormatError "ZUVO service response must
  // be an object.", "ZUVO Firestore document has no fields.", "ZUVO Firestore field <name> is
  // invalid."; the client's HttpError (a time-out after 20 s); the records' own format errors.
  platform::Task<ZuvoCatalog> loadCatalog();
  // A progress document that is not there (404) is the empty progress.
  platform::Task<ZuvoLearnerProgress> loadProgress();
  platform::Task<ZuvoDegree> loadDegree(std::string degreeId);
  // A remote pdf or document material's text, else the reading's document text.
  platform::Task<std::string> loadReading(ZuvoReadingAssignment reading);
  // The packaged book of the reading's edition (the part of its id after the last ":").
  platform::Task<ZuvoBook> loadBook(ZuvoReadingAssignment reading);
  platform::Task<ZuvoExam> loadExam(ZuvoCourse course);

  // The backend functions; each answers with the learner's whole new progress, or fails with
  // the reply errors above or FormatError "ZUVO callable returned invalid progress.".
  platform::Task<ZuvoLearnerProgress> confirmReading(std::int64_t catalogVersion, std::string readingId);
  platform::Task<ZuvoLearnerProgress> joinDegree(std::string degreeId);
  platform::Task<ZuvoLearnerProgress> exitDegree(std::string degreeId);
  platform::Task<ZuvoLearnerProgress> submitAssessment(std::vector<std::string> answers, std::string bankChecksum,
                                                       std::int64_t catalogVersion, std::string courseId);

  // The cache file of a material: <support>/university-materials/<sha256 of the address>.pdf
  // (or .docx for a document).
  std::filesystem::path materialFile(const std::string& address, const std::string& kind) const;

  // The service's state, shared with its loads so that they never outlive what they use.
  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace diro::university
