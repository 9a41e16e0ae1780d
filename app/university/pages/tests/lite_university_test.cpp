/*
 * Drives the university page against a fake backend and checks both what the window shows and what
 * the backend received. A test seeds documents, opens the page, pumps events until a condition
 * holds, then looks up rows, buttons and labels by key. Seeding comes before opening because the
 * page reads the catalogue and the progress as it loads. Replies arrive asynchronously, so checks
 * that depend on one wait with pumpUntil first. The exam tests go through a derived fixture that
 * opens the course with an exam directly, since the materials list leaves such courses out.
 */
#include "university_page_fixture.h"

namespace diro::university::test {
namespace {

TEST_F(LiteUniversityTest, SignedOutShowsOnlyTheSignInLineAndSendsNothing) {
  // Compared as a difference, not with zero, because the account is set up before the page opens
  // and may have sent requests of its own.
  const std::size_t before = account_.backend.server().requests().size();
  DiroLiteUniversity& page = open(nullptr);
  EXPECT_EQ(testing::textOf(page), "University \u2014 Zizede du Dazizod\nSign in to begin Quorith University.\n");
  EXPECT_EQ(account_.backend.server().requests().size(), before);
  // The page reports true when it opens and false when it goes, once each. Comparing the whole
  // vector also catches a repeated report.
  EXPECT_EQ(activity_, std::vector<bool>{true});
  navigator_.removeRoute(route_);
  // The fixture shares ownership of the route, and the route owns the page. Dropping this pointer
  // lets the page go, and it also stops the fixture's destructor from removing the same route
  // again.
  route_.reset();
  testing::pump();
  EXPECT_EQ(activity_, (std::vector<bool>{true, false}));
}

TEST_F(LiteUniversityTest, APageClosedWhileItLoadsDoesNothingMore) {
  // One financial degree and no active one is the setup in which the page joins by itself. A load
  // that carried on after closing would therefore show up as a join call.
  seedCatalog(Json::array({financialDegree()}));
  // Holds back one read so that the page can be closed while its load is still in flight.
  account_.backend.holdNext(FakeFirestore::kGet);
  open(service());
  ASSERT_TRUE(testing::pumpUntil([&] { return account_.backend.heldCount(FakeFirestore::kGet) == 1; }, "the held read"));
  navigator_.removeRoute(route_);
  route_.reset();
  testing::pump();
  account_.backend.release(FakeFirestore::kGet);
  // Gives the released answer a chance to reach whatever is left of the load before the checks
  // below.
  testing::pump();
  EXPECT_EQ(activity_, (std::vector<bool>{true, false}));
  EXPECT_EQ(calls("setZuvoUniversityActiveDegree"), 0u) << "the single degree is not joined after the page went";
}

TEST_F(LiteUniversityTest, ACatalogueThatCannotBeLoadedIsUnavailable) {
  // Nothing is seeded, so the catalogue read finds no document and the load fails.
  DiroLiteUniversity& page = open(service());
  EXPECT_TRUE(testing::pumpUntil([&] { return testing::showsText(page, "University is unavailable. Please try again."); },
                                 "the failed load"));
  // Two reads are expected although the catalogue fails: the progress request does not wait for
  // the catalogue to succeed.
  EXPECT_TRUE(testing::pumpUntil([&] { return account_.backend.requestCount(FakeFirestore::kGet) == 2; },
                                 "the catalogue and the progress, asked for at once"));
}

TEST_F(LiteUniversityTest, OneFinancialDegreeIsJoinedAtOnceAndCannotBeExited) {
  seedCatalog(Json::array({financialDegree()}));
  DiroLiteUniversity& page = openSettled();
  // Loading may end before the automatic join has opened the degree, so the wait needs both an
  // open degree and an idle page.
  ASSERT_TRUE(testing::pumpUntil([&] { return page.currentDegree().has_value() && !page.loading(); }, "the degree opened"));
  EXPECT_EQ(calls("setZuvoUniversityActiveDegree"), 1u);
  // Compares the whole payload, so an extra or renamed field fails as well as a wrong value.
  EXPECT_EQ(account_.backend.calls("setZuvoUniversityActiveDegree").at(0).data,
            (Json{{"action", "join"}, {"degreeId", "zuvo-financial"}}));
  EXPECT_EQ(page.progress().activeDegreeId, "zuvo-financial");
  testing::pumpFrame(page);
  EXPECT_TRUE(testing::showsText(page, "Financial Foundations Degree"));
  EXPECT_TRUE(testing::showsText(page, "ZUVO Materials"));
  EXPECT_FALSE(testing::maybeFind(window_, "university-exit-degree")) << "a financial degree is not left";

  // Books, then audio; the course with an exam is not listed.
  EXPECT_EQ(rowKeys("university-browser"),
            (std::vector<std::string>{"university-heading-Books", "university-course-books1", "university-course-empty1",
                                      "university-heading-Audio", "university-course-audio1"}));
  // The fixture seeds books1, audio1, empty1, exam1, and grouping moves empty1 ahead of audio1: a
  // course without readings counts among the books and is called "Material". These courses came
  // inside the catalogue, so books1 keeps its own title; the renaming after a packaged book shows
  // up in the tests that load a degree by id.
  EXPECT_TRUE(testing::showsText(testing::findRow(window_, "university-course-books1"), "Course books1"));
  EXPECT_TRUE(testing::showsText(testing::findRow(window_, "university-course-books1"), "Financial book \u00b7 Open and read"));
  EXPECT_TRUE(testing::showsText(testing::findRow(window_, "university-course-empty1"), "Material \u00b7 Open and read"));
  EXPECT_TRUE(testing::showsText(testing::findRow(window_, "university-course-audio1"), "Financial audio \u00b7 Open and listen"));
}

TEST_F(LiteUniversityTest, WithAnotherDegreeActiveTheListShowsAndJoiningWaits) {
  seedCatalog(Json::array({financialDegree()}));
  // The active degree is not in the catalogue. Having one at all is enough to stop the automatic
  // join that a lone financial degree otherwise gets.
  seedActive("law");
  DiroLiteUniversity& page = openSettled();
  EXPECT_FALSE(page.currentDegree());
  EXPECT_EQ(rowKeys("university-degree-list"),
            (std::vector<std::string>{"university-degree-zuvo-financial", "university-degrees-end"}));
  tapRow("university-degree-zuvo-financial");
  EXPECT_TRUE(testing::showsText(page, "Exit your active degree before joining another."));
  // The refusal is made on the page itself, from the progress it has loaded, without asking the
  // backend.
  EXPECT_EQ(calls("setZuvoUniversityActiveDegree"), 0u);
  EXPECT_FALSE(page.currentDegree());
}

TEST_F(LiteUniversityTest, TheActiveDegreeComesFirstThenTheFinancialOnes) {
  const Json law = degree("law", "Law", Json::array({course("c1", Json::array(), true)}));
  const Json arts = degree("arts", "Arts", Json::array({course("c2", Json::array(), true)}));
  const Json money = degree("money", "Financial Literacy", Json::array({course("c3", Json::array(), true)}));
  // Seeded as law, arts, money and expected as arts, money, law. The active degree goes first,
  // then the one titled "Financial Literacy", and law, although seeded first, comes last.
  seedCatalog(Json::array({law, arts, money}));
  seedActive("arts");
  // With several degrees listed, the active one is not opened for the user. The list stays up
  // until a row is tapped.
  openSettled();
  EXPECT_EQ(rowKeys("university-degree-list"),
            (std::vector<std::string>{"university-degree-arts", "university-degree-money", "university-degree-law",
                                      "university-degrees-end"}));
  EXPECT_TRUE(testing::showsText(testing::findRow(window_, "university-degree-arts"), "Active degree"));
  EXPECT_FALSE(testing::showsText(testing::findRow(window_, "university-degree-law"), "Active degree"));

  // The active degree opens without a join call.
  tapRow("university-degree-arts");
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window_, "university-browser") != nullptr; }, "the browser"));
  EXPECT_EQ(calls("setZuvoUniversityActiveDegree"), 0u);
  // Every course needs an exam: the materials list is empty.
  EXPECT_TRUE(testing::showsText(window_, "ZUVO Materials"));
  // The list must still exist for this to pass: rowKeys reports a failure when the keyed widget
  // holds no list, so an empty result means a list with no rows.
  EXPECT_TRUE(rowKeys("university-browser").empty());
}

TEST_F(LiteUniversityTest, ADegreeListedWithoutCoursesIsLoadedByIdAndLeft) {
  // Both degrees are listed without courses, but only law gets a full document below. That is why
  // law can be opened and arts fails at the end of the test.
  seedCatalog(Json::array({degree("law", "Law", Json::array()), degree("arts", "Arts", Json::array())}));
  seedDegree(degree("law", "Law", Json::array({course("c1", Json::array({reading(kBookReading, "pdf")}), false)})));
  DiroLiteUniversity& page = openSettled();
  tapRow("university-degree-law");
  ASSERT_TRUE(testing::pumpUntil([&] { return page.currentDegree().has_value() && !page.loading(); }, "the degree opened"));
  // The catalogue entry had no courses, so the one course here can only have come from the
  // degree's own document.
  EXPECT_EQ(page.currentDegree()->courses.size(), 1u);
  EXPECT_EQ(calls("setZuvoUniversityActiveDegree"), 1u);
  testing::pumpFrame(page);
  EXPECT_EQ(rowKeys("university-browser"), (std::vector<std::string>{"university-heading-Books", "university-course-c1"}));
  // A course without an exam is titled after its packaged book.
  EXPECT_TRUE(testing::showsText(testing::findRow(window_, "university-course-c1"), "Money Foundations"));

  // Only the next call is answered with this error. The second press on exit reaches the fixture's
  // normal handler and succeeds.
  account_.backend.scriptNext("setZuvoUniversityActiveDegree", FakeFirebaseBackend::callableError("INTERNAL", "no", 500));
  testing::press(window_, "university-exit-degree");
  ASSERT_TRUE(testing::pumpUntil([&] { return !page.loading() && page.message().has_value(); }, "the failed exit"));
  testing::pumpFrame(page);
  EXPECT_TRUE(testing::showsText(page, "The degree could not be exited. Please try again."));
  // A failed exit must leave the degree open, otherwise the page would disagree with the backend,
  // where it is still active.
  EXPECT_TRUE(page.currentDegree());

  testing::press(window_, "university-exit-degree");
  ASSERT_TRUE(testing::pumpUntil([&] { return !page.currentDegree() && !page.loading(); }, "the degree left"));
  EXPECT_EQ(account_.backend.calls("setZuvoUniversityActiveDegree").back().data,
            (Json{{"action", "exit"}, {"degreeId", "law"}}));
  testing::pumpFrame(page);
  EXPECT_TRUE(testing::showsText(page, "Choose your degree"));
  // A successful exit has to clear the earlier failure. The wait for the failed open below also
  // relies on this, since it looks for any message being present.
  EXPECT_FALSE(testing::showsText(page, "The degree could not be exited. Please try again."));

  // A degree that cannot be loaded stays closed, with the sentence over the list.
  tapRow("university-degree-arts");
  ASSERT_TRUE(testing::pumpUntil([&] { return !page.loading() && page.message().has_value(); }, "the failed open"));
  testing::pumpFrame(page);
  EXPECT_TRUE(testing::showsText(page, "The degree could not be opened. Please try again."));
  EXPECT_FALSE(page.currentDegree());
}

TEST_F(LiteUniversityTest, ACourseOpensOnItsBookTabAndCloses) {
  seedCatalog(Json::array({financialDegree()}));
  // Makes the only degree active, so it opens without a tap or a join. It also marks the packaged
  // book's reading as completed, which turns the books1 subtitle from "Open and read" into
  // "Completed".
  seedActive("zuvo-financial");
  DiroLiteUniversity& page = openSettled();
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window_, "university-browser") != nullptr; }, "the browser"));
  EXPECT_TRUE(testing::showsText(testing::findRow(window_, "university-course-books1"), "Financial book \u00b7 Completed"));

  // A course without readings can still be opened, but its reading tab has nothing to show and is
  // disabled.
  tapRow("university-course-empty1");
  ASSERT_TRUE(testing::maybeFind(window_, "university-course-view"));
  EXPECT_TRUE(testing::showsText(window_, "ZUVO material"));
  EXPECT_FALSE(testing::find<Gtk::Button>(window_, "university-reading-tab").get_sensitive())
      << "no reading is open in a course without readings";
  EXPECT_EQ(testing::find<Gtk::Button>(window_, "university-book-tab").get_label(), "Book");
  EXPECT_FALSE(testing::maybeFind(window_, "university-open-exam")) << "a course without an exam";

  testing::press(window_, "university-close-course");
  testing::pump();
  EXPECT_TRUE(testing::maybeFind(window_, "university-browser"));
  // The same two tabs change their labels with the kind of reading: "Book" becomes "Audio details"
  // for an audio lesson, and the reading tab says "Listen".
  tapRow("university-course-audio1");
  EXPECT_EQ(testing::find<Gtk::Button>(window_, "university-book-tab").get_label(), "Audio details");
  EXPECT_EQ(testing::find<Gtk::Button>(window_, "university-reading-tab").get_label(), "Listen");
  (void)page;
}

TEST_F(LiteUniversityTest, TheMaterialsListKeepsItsPlaceWhileThePageLives) {
  Json courses = Json::array();
  // Fourteen courses, c0 to c13, make a list long enough to scroll in the test window. Without
  // scrolling there would be no place to keep.
  for (int index = 0; index < 14; ++index) {
    courses.push_back(course("c" + std::to_string(index), Json::array({reading("r" + std::to_string(index), "core")}), false));
  }
  seedCatalog(Json::array({degree("zuvo-financial", "Financial Foundations", courses)}));
  seedActive("zuvo-financial");
  DiroLiteUniversity& page = openSettled();
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window_, "university-browser") != nullptr; }, "the browser"));
  // Finding the row brings it into view, which scrolls the list. The reference is kept so that the
  // row can be pressed later without another search.
  Gtk::Widget& far = testing::findRow(window_, "university-course-c12");
  testing::pumpFrame(page);
  // Looks the list up on each call, because opening and closing a course builds a new one and a
  // stored reference would point to the old widget.
  auto browserList = [&]() -> ui::ListView& {
    auto& holder = testing::find<Gtk::Box>(window_, "university-browser");
    return dynamic_cast<ui::ListView&>(*holder.get_children().front());
  };
  // The first row in view and where it stands: the place the list keeps.
  auto place = [&]() -> std::pair<int, int> {
    const testing::ListTop top = testing::topRowOf(browserList());
    return {top.index, top.y};
  };
  const std::pair<int, int> before = place();
  // Guards the test itself: a list still at its top would compare equal afterwards even if no
  // place had been kept.
  ASSERT_GT(before.first, 3);
  // Presses the row found earlier instead of calling tapRow, which would search again and could
  // move the list after its place was recorded.
  testing::press(dynamic_cast<Gtk::Button&>(far));
  testing::pump();
  testing::press(window_, "university-close-course");
  testing::pump();
  testing::pumpFrame(page);
  testing::pumpFrame(page);
  EXPECT_EQ(place(), before) << "the list built again takes up its place";
}

class LiteUniversityExamTest : public LiteUniversityTest {
 protected:
  // Seeds and opens the exam course with the given pass mark. The materials list does not offer
  // courses with an exam, so the course is passed to openCourse directly; it is the last one in
  // financialDegree(). The mark is changed on a copy, leaving the degree held by the page at 65.
  // Returning a reference rules out ASSERT macros here, so a missing degree is only recorded with
  // EXPECT.
  DiroLiteUniversity& openExamCourse(int passing) {
    seedCatalog(Json::array({financialDegree()}));
    seedActive("zuvo-financial");
    seedExam("exam1", Json::array({Json{{"prompt", "What is interest?"}, {"answers", Json::array({"A cost", "A gift"})}},
                                   Json{{"prompt", "Why save?"}, {"answers", Json::array({"For later", "Never"})}}}));
    DiroLiteUniversity& page = openSettled();
    EXPECT_TRUE(testing::pumpUntil([&] { return page.currentDegree().has_value(); }, "the degree"));
    ZuvoCourse examCourse = page.currentDegree()->courses.back();
    examCourse.passingPercent = passing;
    page.openCourse(examCourse);
    testing::press(window_, "university-book-tab");
    testing::pumpFrame(page);
    return page;
  }
  // Opens the exam from the button in the last row of the book tab and waits for the bank to load.
  // A failed ASSERT leaves only this helper, not the test that called it. It expects success, so a
  // test of a broken bank presses the button itself.
  void takeExam(DiroLiteUniversity& page) {
    testing::press(testing::find<Gtk::Button>(testing::findRow(window_, "university-book-end"), "university-open-exam"));
    ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window_, "university-exam") != nullptr; }, "the exam"));
    testing::pumpFrame(page);
  }
};

TEST_F(LiteUniversityExamTest, AnUnansweredExamIsNotSent) {
  DiroLiteUniversity& page = openExamCourse(65);
  EXPECT_TRUE(testing::showsText(window_, "Course readings"));
  EXPECT_EQ(testing::find<Gtk::Button>(testing::findRow(window_, "university-book-end"), "university-open-exam").get_label(),
            "Take exam");
  testing::saveScreenshot(window_.window(), "university-course-360x720");
  takeExam(page);
  EXPECT_TRUE(testing::showsText(window_, "Pass with 65% toward your degree."));
  EXPECT_TRUE(testing::showsText(window_, "Financial Foundations Degree \u00b7 Exam can be closed and resumed later"));
  // Answers one of the two questions. The page has to notice the gap before sending, which the
  // empty submitted_ confirms.
  choose(0, "A cost");
  testing::press(window_, "university-submit-exam");
  testing::pump();
  EXPECT_EQ(testing::find<Gtk::Label>(window_, "university-exam-message").get_text(), "Answer every question before submitting.");
  EXPECT_TRUE(submitted_.empty());
  testing::saveScreenshot(window_.window(), "university-exam-360x720");
}

TEST_F(LiteUniversityExamTest, TheScoreIsJudgedAgainstTheCoursesPassMark) {
  struct Case {
    int passing;
    std::optional<int> score;
    const char* message;
  };
  // The mark itself passes: 65 against 65 is a pass and 64 is not. In the third case the fake
  // backend lists the course as passed, because it uses a fixed 65, yet 70 must fail against the
  // course's 80. With no score in the reply, the page counts 0.
  const Case cases[] = {
      {65, 64, "Not passed: 64%. You need 65%."},
      {65, 65, "Passed: 65%"},
      {80, 70, "Not passed: 70%. You need 80%."},
      {65, std::nullopt, "Not passed: 0%. You need 65%."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Each case opens a fresh page. The first has none to remove; later ones must take the old
    // page down, since the fixture keeps track of just one route.
    if (route_) {
      navigator_.removeRoute(route_);
      route_.reset();
      testing::pump();
    }
    // Without this the last case would see the 70 left by the third one, because the handler does
    // not touch scores_ when score_ is empty, and the page would report a pass instead of 0%.
    scores_.clear();
    passed_.clear();
    submitted_.clear();
    score_ = c.score;
    DiroLiteUniversity& page = openExamCourse(c.passing);
    takeExam(page);
    choose(0, "A gift");
    choose(1, "For later");
    // Holds the reply so that the busy state lasts long enough to check that the button is
    // disabled, which prevents a second submission meanwhile.
    account_.backend.holdNext("submitZuvoUniversityAssessment");
    testing::press(window_, "university-submit-exam");
    ASSERT_TRUE(testing::pumpUntil([&] { return account_.backend.heldCount("submitZuvoUniversityAssessment") == 1; }, "sent"));
    EXPECT_FALSE(testing::find<Gtk::Button>(window_, "university-submit-exam").get_sensitive()) << "busy";
    account_.backend.release("submitZuvoUniversityAssessment");
    ASSERT_TRUE(testing::pumpUntil([&] { return !page.busy(); }, "the result"));
    testing::pump();
    EXPECT_EQ(testing::find<Gtk::Label>(window_, "university-exam-message").get_text(), c.message);
    ASSERT_EQ(submitted_.size(), 1u);
    // Answers travel as their texts, in question order, not as option numbers.
    EXPECT_EQ(submitted_[0]["answers"], Json::array({"A gift", "For later"}));
    // The version is the 7 that seedCatalog writes, so the submission names the catalogue that was
    // on screen.
    EXPECT_EQ(submitted_[0]["catalogVersion"], 7);
    EXPECT_EQ(submitted_[0]["courseId"], "exam1");
    // A SHA-256 digest written in hexadecimal has 64 characters.
    EXPECT_EQ(submitted_[0]["bankChecksum"].get<std::string>().size(), 64u);
    EXPECT_TRUE(testing::find<Gtk::Button>(window_, "university-submit-exam").get_sensitive()) << "may be sent again";
  }
  // The last course passed 65 with 65: closing the exam shows "Retake exam".
  score_ = 65;
  testing::press(window_, "university-submit-exam");
  ASSERT_TRUE(testing::pumpUntil([&] { return submitted_.size() == 2; }, "sent again"));
  testing::pump();
  testing::press(window_, "university-close-exam");
  testing::pump();
  EXPECT_EQ(testing::find<Gtk::Button>(testing::findRow(window_, "university-book-end"), "university-open-exam").get_label(),
            "Retake exam");
}

TEST_F(LiteUniversityExamTest, ARefusedSubmissionIsNotAScoreAndCanBeSentAgain) {
  DiroLiteUniversity& page = openExamCourse(65);
  takeExam(page);
  choose(0, "A gift");
  choose(1, "For later");
  // The scripted error takes the place of the handler's reply, so the first attempt records no
  // score. The message must speak of a refused submission, not of 0%, which is what an accepted
  // reply without a score gives.
  account_.backend.scriptNext("submitZuvoUniversityAssessment",
                              FakeFirebaseBackend::callableError("UNAVAILABLE", "down", 503));
  testing::press(window_, "university-submit-exam");
  ASSERT_TRUE(testing::pumpUntil([&] { return !page.busy(); }, "the refusal"));
  testing::pump();
  EXPECT_EQ(testing::find<Gtk::Label>(window_, "university-exam-message").get_text(),
            "Exam submission was not accepted. Please try again.");
  EXPECT_TRUE(testing::find<Gtk::Button>(window_, "university-submit-exam").get_sensitive()) << "may be sent again";
  score_ = 70;
  testing::press(window_, "university-submit-exam");
  // Waiting for submitted_ as well as for an idle page ties the wait to the second attempt, as the
  // refused one leaves submitted_ empty.
  ASSERT_TRUE(testing::pumpUntil([&] { return !submitted_.empty() && !page.busy(); }, "sent again"));
  testing::pump();
  EXPECT_EQ(testing::find<Gtk::Label>(window_, "university-exam-message").get_text(), "Passed: 70%");
}

TEST_F(LiteUniversityExamTest, ReopeningTheExamClearsTheAnswers) {
  DiroLiteUniversity& page = openExamCourse(65);
  takeExam(page);
  choose(0, "A gift");
  testing::press(window_, "university-close-exam");
  testing::pump();
  EXPECT_TRUE(testing::maybeFind(window_, "university-course-view"));
  // Counted after the first opening, so that the check below measures just the second one.
  const std::size_t reads = account_.backend.requestCount(FakeFirestore::kGet);
  takeExam(page);
  Gtk::Widget& row = testing::findRow(window_, "university-question-0");
  // GTK reports -1 when no entry of the drop-down is selected, so the earlier "A gift" is gone.
  EXPECT_EQ(testing::find<Gtk::ComboBoxText>(row, "university-answer-0").get_active_row_number(), -1);
  EXPECT_EQ(account_.backend.requestCount(FakeFirestore::kGet), reads + 1) << "the bank is read again";
}

TEST_F(LiteUniversityExamTest, ABankThatCannotBeOpenedLeavesTheCourseView) {
  DiroLiteUniversity& page = openExamCourse(65);
  // Replaces the good bank that openExamCourse seeded, and so has to come after it. The new one
  // has no questions, and its checksum is not the digest of its text.
  db().seed("zuvo_university_exam_banks/exam1", {{"publicJson", "[]"}, {"checksum", "0"}});
  testing::press(testing::find<Gtk::Button>(testing::findRow(window_, "university-book-end"), "university-open-exam"));
  ASSERT_TRUE(testing::pumpUntil([&] { return !page.busy(); }, "the failed bank"));
  EXPECT_EQ(page.message(), "This exam could not be opened. Please try again.");
  EXPECT_TRUE(testing::maybeFind(window_, "university-course-view"));
  EXPECT_FALSE(testing::maybeFind(window_, "university-exam"));
}

TEST_F(LiteUniversityTest, TheBarLeavesTheUniversityAndTellsAboutIt) {
  seedCatalog(Json::array({financialDegree()}));
  // A route underneath gives the back button somewhere to return to. The history then shrinks from
  // two entries to one.
  auto first = std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Box>(), ui::RouteSettings{"home"});
  (void)navigator_.push(first);
  DiroLiteUniversity& page = openSettled();
  testing::press(window_, "university-about");
  ASSERT_TRUE(testing::pumpUntil([&] { return testing::maybeFind(window_, "university-about-close") != nullptr; }, "about"));
  EXPECT_TRUE(testing::showsText(window_, "Zizede du Dazizod brings together ZUVO \u2014 Quorith materials \u2014 and ZARQ "
                                          "\u2014 Praxoran courses. Browse every ZUVO book or resource freely. Read any ZARQ "
                                          "course in any order, and pass every ZARQ exam to complete the degree."));
  testing::press(window_, "university-about-close");
  testing::pump();
  testing::press(window_, "university-back");
  ASSERT_TRUE(testing::pumpUntil([&] { return navigator_.history().size() == 1; }, "the university left"));
  // The back button has already taken the route off the navigator. Clearing the pointer releases
  // the page and keeps the destructor from removing the route a second time.
  route_.reset();
  testing::pump();
  EXPECT_EQ(activity_, (std::vector<bool>{true, false}));
  (void)page;
}

// docs/university-browser-360x720.png is the first of these screenshots.
TEST_F(LiteUniversityTest, TheDegreeBrowserInEachPresentation) {
  // Listed without its courses: loaded by id, its book courses titled after their books.
  seedCatalog(Json::array({degree("zuvo-financial", "Financial Foundations", Json::array())}));
  Json books = Json::array();
  for (const char* id : {"zuvo-financial:money-foundations:3f2a9c41d07b8e65",
                         "zuvo-financial:household-budgets:a41c07e9b35d2f86",
                         "zuvo-financial:investing-basics:0c9e51b7d2a84f13"}) {
    books.push_back(course(std::string("course-") + id, Json::array({reading(id, "pdf")}), false));
  }
  // An audio lesson keeps the title it is given, unlike the book courses, so "Course listening" is
  // replaced with one that reads well in the picture.
  Json lesson = course("listening", Json::array({reading("lesson-1", "audio")}), false);
  lesson["title"] = "Reading a Pay Slip";
  books.push_back(lesson);
  seedDegree(degree("zuvo-financial", "Financial Foundations", books));
  seedActive("zuvo-financial");
  for (const testing::PresentationCase& look : testing::allPresentations()) {
    for (auto [width, height] : {std::pair{360, 720}, std::pair{1440, 900}}) {
      SCOPED_TRACE(look.name + " " + std::to_string(width));
      // Uses a window, root and navigator of its own, because size and presentation change with
      // each round while the fixture's are fixed. They are destroyed in reverse order, so the
      // navigator goes before the root that holds it.
      testing::TestWindow window(width, height);
      Gtk::Box root;
      testing::Presented presented(root, look);
      ui::Navigator navigator;
      root.pack_start(navigator);
      window.show(root);
      auto made = std::make_unique<DiroLiteUniversity>(service(), nullptr, DiroLiteUniversityOptions{.preferences = &preferences_});
      DiroLiteUniversity& page = *made;
      auto route = std::make_shared<ui::PageRoute>(std::move(made), ui::RouteSettings{"university"});
      (void)navigator.push(route);
      ASSERT_TRUE(testing::pumpUntil([&] { return page.currentDegree().has_value() && !page.loading(); }, "the browser"));
      testing::pumpFrame(page);
      testing::pumpFrame(page);
      testing::saveScreenshot(window.window(),
                              look.screenshotName("university-browser-" + std::to_string(width) + "x" + std::to_string(height)));
      // Takes the page down while its window and navigator still exist. The page reference must
      // not be used after this.
      navigator.removeRoute(route);
      testing::pump();
    }
  }
}

}  // namespace
}  // namespace diro::university::test
