/*
 * Builds the world the page tests run in and plays the server's part in it. The seed methods write
 * documents to the fake Firestore, and the page reads them through a real service object built on
 * the fake account. Joins, exits and submissions reach handlers that update the fixture's own
 * state and answer with a progress reply made from it. That state and the seeded progress document
 * must agree, or the first reply would change what the page had loaded. Tests seed first, then
 * open the page, and steer the next exam result through score_.
 */
#pragma once

// The university page in a test window: a signed-in account on the loopback fake backend, the
// catalogue, degrees, exams and progress it serves, a preference store of the test's own, and
// the page pushed on a navigator in a presentation.

#include <diro/university/pages/lite_university.h>

#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/platform/asset_bundle.h>
#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/list_view.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>

#include <gtest/gtest.h>
#include <gtkmm/comboboxtext.h>

#include <set>

namespace diro::university::test {

using platform::Json;
using testing::FakeCallableRequest;
using testing::FakeFirebaseBackend;
using testing::FakeFirestore;
using testing::ScriptedResponse;

// Names a packaged book. A degree loaded by id titles a course with this reading "Money
// Foundations", and seedActive marks it as completed.
inline constexpr const char* kBookReading = "zuvo-financial:money-foundations:3f2a9c41d07b8e65";

// The kind decides how a listed course is described: "pdf" gives a financial book and "audio" a
// financial audio.
inline Json reading(const std::string& id, const std::string& kind) {
  return Json{{"required", true}, {"id", id},   {"sequence", 1}, {"kind", kind}, {"sourceBookId", "b"},
              {"chapterIds", Json::array({"money_basics"})}, {"sourceLocator", "1"}};
}

// With assessment true the course needs an exam and is left out of the materials list; with false
// it is listed and offers no exam.
inline Json course(const std::string& id, Json readings, bool assessment, int passing = 65) {
  return Json{{"id", id},
              {"code", "FIN " + id},
              {"title", "Course " + id},
              {"passingPercent", passing},
              {"readings", std::move(readings)},
              {"examSourceLocators", Json::array({"bank"})},
              {"assessmentRequired", assessment}};
}

inline Json degree(const std::string& id, const std::string& title, Json courses) {
  return Json{{"id", id}, {"title", title}, {"courses", std::move(courses)}};
}

// The exam course must stay last, because openExamCourse takes the last course. The others cover a
// book, an audio lesson and a course without readings.
inline Json financialDegree() {
  return degree("zuvo-financial", "Financial Foundations",
                Json::array({course("books1", Json::array({reading(kBookReading, "pdf")}), false),
                             course("audio1", Json::array({reading("lesson-1", "audio")}), false),
                             course("empty1", Json::array(), false),
                             course("exam1", Json::array({reading("r-exam", "core")}), true)}));
}

class LiteUniversityTest : public ::testing::Test {
 protected:
  LiteUniversityTest() {
    platform::AssetBundle::setRootForTesting(DIRO_UNIVERSITY_ASSET_ROOT);
    account_.backend.function("setZuvoUniversityActiveDegree", [this](const FakeCallableRequest& call) {
      // Any action other than "join" clears the active degree, so "exit" needs no branch of its
      // own.
      if (call.data.value("action", "") == "join") {
        active_ = call.data.value("degreeId", "");
      } else {
        active_.reset();
      }
      return FakeFirebaseBackend::result(progressReply());
    });
    account_.backend.function("submitZuvoUniversityAssessment", [this](const FakeCallableRequest& call) {
      submitted_.push_back(call.data);
      // An empty score_ still accepts the submission but records nothing, so the reply has no
      // score for the course unless an earlier one is left in scores_.
      if (score_) scores_[call.data.value("courseId", "")] = *score_;
      // The mark is a fixed 65, whatever the course asks for. A 70 in a course that needs 80 is
      // therefore listed as passed here, and the page has to judge the score itself.
      if (score_ && *score_ >= 65) passed_.insert(call.data.value("courseId", ""));
      return FakeFirebaseBackend::result(progressReply());
    });
    root_.pack_start(navigator_);
    window_.show(root_);
  }
  // Removes the page while the navigator, backend and preferences it uses still exist, then undoes
  // the asset root, which is set for the whole process and would otherwise carry over into later
  // tests.
  ~LiteUniversityTest() override {
    if (route_) navigator_.removeRoute(route_);
    testing::pump();
    platform::AssetBundle::setRootForTesting({});
  }

  Json progressReply() const {
    // Starts as an object so that a reply without scores carries {} and not null.
    Json scores = Json::object();
    for (const auto& [id, score] : scores_) scores[id] = score;
    return Json{{"courseScores", scores},
                {"completedReadingIds", Json(completed_)},
                {"passedCourseIds", Json(passed_)},
                {"activeDegreeId", active_ ? Json(*active_) : Json(nullptr)}};
  }

  void seedCatalog(Json degrees) {
    // The text is dumped once and used for both fields, so the digest matches the stored bytes
    // exactly.
    const std::string text = Json{{"version", 7}, {"degrees", std::move(degrees)}}.dump();
    db().seed("zuvo_university/catalog", {{"catalogJson", text}, {"sha256", platform::sha256Hex(text)}});
  }
  void seedDegree(const Json& full) {
    const std::string text = full.dump();
    db().seed("zuvo_university_degrees/" + full["id"].get<std::string>(),
              {{"degreeJson", text}, {"sha256", platform::sha256Hex(text)}});
  }
  // Sets the state twice: in the document the page loads and in the members the handlers answer
  // from. Call it before opening the page. The document is written in Firestore's typed value
  // form.
  void seedActive(const std::string& id) {
    active_ = id;
    db().seedTyped("users/" + account_.uid + "/zuvoUniversity/progress",
                   Json{{"activeDegreeId", Json{{"stringValue", id}}},
                        {"completedReadingIds", Json{{"arrayValue", Json{{"values", Json::array({Json{{"stringValue", kBookReading}}})}}}}}});
    completed_.insert(kBookReading);
  }
  void seedExam(const std::string& courseId, Json questions) {
    const std::string text = questions.dump();
    db().seed("zuvo_university_exam_banks/" + courseId, {{"publicJson", text}, {"checksum", platform::sha256Hex(text)}});
  }
  FakeFirestore& db() { return account_.backend.firestore(); }

  std::shared_ptr<FirebaseZuvoUniversityService> service() {
    FirebaseZuvoUniversityDependencies dependencies;
    dependencies.config = account_.config;
    auto controller = account_.controller;
    dependencies.idToken = [controller] { return controller->requireIdToken(); };
    dependencies.userId = [controller]() -> platform::Task<std::string> {
      std::optional<std::string> uid = controller->uid();
      // An empty user id counts as signed out, the same as having none.
      if (!uid || uid->empty()) throw FormatError("Sign in to use ZUVO University.");
      co_return *uid;
    };
    dependencies.makeHttpClient = account_.backend.httpClientFactory();
    dependencies.supportDirectory = [root = support_.path()] { return root; };
    return std::make_shared<FirebaseZuvoUniversityService>(std::move(dependencies));
  }

  // Passing null opens the page as signed out. The returned reference stays valid only while the
  // route lives, since the route takes ownership of the page.
  DiroLiteUniversity& open(std::shared_ptr<FirebaseZuvoUniversityService> service) {
    auto made = std::make_unique<DiroLiteUniversity>(
        std::move(service), [this](bool active) { activity_.push_back(active); },
        DiroLiteUniversityOptions{.preferences = &preferences_, .audioPlayerFactory = audioPlayerFactory_});
    DiroLiteUniversity& page = *made;
    route_ = std::make_shared<ui::PageRoute>(std::move(made), ui::RouteSettings{"university"});
    (void)navigator_.push(route_);
    testing::pumpFrame(navigator_);
    return page;
  }
  // Waits for loading to end, not for a degree to open. Tests that need an open degree wait for
  // that themselves.
  DiroLiteUniversity& openSettled() {
    DiroLiteUniversity& page = open(service());
    EXPECT_TRUE(testing::pumpUntil([&] { return !page.loading(); }, "the university loaded"));
    testing::pumpFrame(page);
    return page;
  }

  std::size_t calls(const std::string& function) const { return account_.backend.calls(function).size(); }
  // The keys of the rows of the list keyed `key`, in order.
  std::vector<std::string> rowKeys(const std::string& key) {
    auto& holder = testing::find<Gtk::Widget>(window_, key);
    std::vector<std::string> keys;
    auto* box = dynamic_cast<Gtk::Box*>(&holder);
    // The key may belong to the list itself or to a box whose first child is the list; both are
    // accepted.
    auto* list = box ? dynamic_cast<ui::ListView*>(box->get_children().front()) : dynamic_cast<ui::ListView*>(&holder);
    if (!list) ADD_FAILURE() << key << " is not a list";
    for (int index = 0; list && index < list->model().count(); ++index) keys.push_back(list->model().keyAt(index));
    return keys;
  }
  void tapRow(const std::string& key) {
    // The row itself must be a button; for any other widget the reference cast throws.
    testing::press(dynamic_cast<Gtk::Button&>(testing::findRow(window_, key)));
    testing::pump();
  }
  // Picks `text` in the answer field of question `question`.
  void choose(int question, const std::string& text) {
    Gtk::Widget& row = testing::findRow(window_, "university-question-" + std::to_string(question));
    auto& field = testing::find<Gtk::ComboBoxText>(row, "university-answer-" + std::to_string(question));
    testing::chooseInDropDown(field, text);
    testing::pump();
    // Confirms that the pick took hold, so a misspelt answer fails here and not later as an
    // unanswered question.
    EXPECT_EQ(std::string(field.get_active_text()), text);
  }

  accounts::testing::SignedInTestAccount account_;
  testing::TemporaryDirectory support_;
  // The page is given a pointer to this, so it has to outlive every page the fixture opens.
  platform::PreferenceStore preferences_{support_ / "preferences.json"};
  testing::TestWindow window_;
  // The application always shows its pages in a presentation: Blue Linen by day here.
  Gtk::Box root_;
  // Declared after root_, which it refers to, so that it is destroyed first.
  testing::Presented presented_{root_, testing::allPresentations().front()};
  ui::Navigator navigator_;
  std::shared_ptr<ui::PageRoute> route_;
  // Logs each activity report in order, so tests can check the sequence and not just the last
  // value.
  std::vector<bool> activity_;
  // The audio lesson player the page makes; empty: the system's.
  ZuvoAudioPlayerFactory audioPlayerFactory_;
  std::optional<std::string> active_;
  std::set<std::string> completed_;
  std::set<std::string> passed_;
  std::map<std::string, int> scores_;
  std::optional<int> score_;
  std::vector<Json> submitted_;
};

}  // namespace diro::university::test
