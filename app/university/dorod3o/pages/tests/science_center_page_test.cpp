// The Science Center as the user meets it: each tap on Dorod 3O opens a page of its own with a
// session for whoever is signed in at that moment; closing a page ends only its session.

#include "dorod3o_page_fixture.h"


namespace diro::university::test {
namespace {

using ScienceCenterPageTest = ScienceCenterTest;

// Opens two tabs from one Science Center and closes the older, to show that the sessions share no
// lifetime.
TEST_F(ScienceCenterPageTest, EachOpeningHasASessionOfItsOwnAndClosingAPageDisposesOnlyItsOwn) {
  openCenter();
  EXPECT_TRUE(testing::showsText(window_, "Explore and ask questions"));
  EXPECT_TRUE(testing::showsText(window_, "Interactive experiences connected to the growing Dorod 3O Brain."));
  Dorod3oPage& first = enterDorod3o();
  Dorod3oPage& second = enterDorod3o();
  // A weak pointer watches the session without keeping it alive while the page is in use.
  const std::weak_ptr<const Dorod3oSession> firstSession = first.session().weak_from_this();
  const Dorod3oSession& secondSession = second.session();
  ASSERT_NE(firstSession.lock().get(), &secondSession);
  EXPECT_FALSE(firstSession.lock()->ended());
  EXPECT_FALSE(secondSession.ended());

  // Taken before the tab closes: the session object must outlive its page for disposed() to be
  // asked afterwards.
  const std::shared_ptr<const Dorod3oSession> held = firstSession.lock();
  // Index 0 is the tab opened first. The second moves down to 0, but `second` stays valid because
  // its navigator still owns the page.
  home_.closeTab(0);
  testing::pump();
  EXPECT_TRUE(held->disposed());
  EXPECT_FALSE(secondSession.disposed());
  // The page still open works.
  runExperience(second);
  EXPECT_TRUE(second.session().experience());
}

// Passes its own controller in place of the fixture's signed-in one, so the session has ended from
// the start.
TEST_F(ScienceCenterPageTest, OpenedWhileSignedOutThePageOnlyAsksToSignIn) {
  auto signedOut = accounts::DiroAuthController::signedOut(
      accounts::testing::fakeBackendDependencies(account.backend, account.config));
  openCenter(signedOut);
  Dorod3oPage& page = enterDorod3o();
  EXPECT_TRUE(page.session().ended());
  testing::pumpFrame(window_);
  EXPECT_TRUE(testing::showsText(window_, "Sign in and reopen Science Center to use the Dorod 3O Brain."));
  for (const char* key : {"dorod3o-intro", "dorod3o-setup", "dorod3o-brain", "dorod3o-connection"}) {
    EXPECT_EQ(testing::maybeFind(window_, key, ui::Reach::all), nullptr) << key;
  }
  // Covers every route: opening the page without an account must not contact the Brain.
  EXPECT_TRUE(brain.requests().empty());
}

// The Science Center stays open across the change of user, so the second page shows that the
// account is looked up at each tap.
TEST_F(ScienceCenterPageTest, AnotherUserEndsTheOpenPageAndTheNextOpeningIsTheirs) {
  openCenter();
  Dorod3oPage& first = enterDorod3o();
  runExperience(first);
  ASSERT_TRUE(first.session().experience());

  signInAsAnother();
  testing::pumpFrame(window_);
  EXPECT_TRUE(first.session().ended());
  // The first user's result must be gone from the session, not merely hidden behind the sign-in
  // text.
  EXPECT_FALSE(first.session().experience());
  EXPECT_TRUE(testing::showsText(window_, "Sign in and reopen Science Center to use the Dorod 3O Brain."));

  Dorod3oPage& second = enterDorod3o();
  EXPECT_FALSE(second.session().ended());
  runExperience(second);
  ASSERT_TRUE(second.session().experience());
  // One experience from each user's run; ending the first page removed nothing from the Brain.
  EXPECT_EQ(brain.experiences().size(), 2u);
}

TEST_F(ScienceCenterPageTest, AWideScreenGetsTheWideFormInItsModuleFrame) {
  DiroScienceCenterPage& center = openCenter();
  EXPECT_FALSE(center.wide());

  window_.window().resize(1440, 900);
  // A resize takes effect only once the window system has answered, so the form is waited for, not
  // read at once.
  ASSERT_TRUE(testing::pumpUntil([&] { return center.wide(); }, "the wide form"));
  testing::pumpFrame(window_);
  auto& heading = testing::find<Gtk::Label>(window_, "science-center-heading");
  EXPECT_TRUE(heading.get_style_context()->has_class("diro-headline-medium"));
  // The small heading class must go when the medium one comes, or both styles would apply
  // together.
  EXPECT_FALSE(heading.get_style_context()->has_class("diro-headline-small"));
  testing::saveScreenshot(window_.window(), "science-center-1440x900");

  // Going back to 360 shows that the form follows the width in both directions.
  window_.window().resize(360, 720);
  ASSERT_TRUE(testing::pumpUntil([&] { return !center.wide(); }, "the phone form again"));
}

TEST(ScienceCenterScreenshotTest, ThePhoneFormInEachPresentation) {
  for (const testing::PresentationCase& look : testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    // Made by hand for each look; the empty TestBody is what lets the fixture be instantiated
    // outside TEST_F.
    struct Shown : ScienceCenterTest {
      explicit Shown(const testing::PresentationCase& look) : ScienceCenterTest(look) {}
      void TestBody() override {}
    } shown(look);
    shown.openCenter();
    testing::saveScreenshot(shown.window_.window(), look.screenshotName("science-center-360x720"));
  }
}

}  // namespace
}  // namespace diro::university::test
