// The account page and the route guard as the user meets them: by their keys, against the
// loopback fake backend, under the presentations the root installs.

#include <diro/accounts/diro_username.h>
#include <diro/accounts/pages/account_page.h>
#include <diro/accounts/pages/account_palettes.h>
#include <diro/accounts/pages/account_route_guard.h>
#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/dashboard/community_colors.h>
#include <diro/page_services/appearance.h>
#include <diro/sound/os_sound_scope.h>
#include <diro/testing/os_sound_engine_harness.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>
#include <diro/ui/text_field.h>

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <any>

namespace diro::accounts {
namespace {

using diro::testing::find;
using diro::testing::maybeFind;
using diro::testing::press;
using diro::testing::pumpFrame;
using diro::testing::pumpUntil;
using diro::testing::typeInto;

constexpr const char* kPassword = "correct horse";

// A signed-out phone with one account "alice" on the fake backend, the account page pushed
// over a first page, inside a presentation, the appearance scope and the OS sound scope.
class AccountPageTest : public ::testing::Test {
 public:
  explicit AccountPageTest(const diro::testing::PresentationCase& look = diro::testing::allPresentations().front())
      : backend(testing::fakeHostsFor(config)), presented(root, look) {
    aliceUid = backend.addAccount(DiroUsername::firebaseEmail("alice"), kPassword);
    controller = DiroAuthController::signedOut(testing::fakeBackendDependencies(backend, config));
    sounds.clock.advanceOnEveryReading();
    appearanceScope = page_services::DiroAppearanceScope::attach(root, appearance);
    soundScope = sound::DiroOsSoundScope::attach(root, *sounds.engine);
    root.pack_start(navigator, Gtk::PACK_EXPAND_WIDGET);
    (void)navigator.push(std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Label>("Home"), ui::RouteSettings{"home", {}}));
    result = navigator.push(std::make_shared<ui::PageRoute>(std::make_unique<DiroAccountPage>(controller),
                                                            ui::RouteSettings{"account", {}}));
    result->then([closed = closedWith](const std::any& value) { *closed = value; });
    window.show(root);
    pumpFrame(window.window());
  }
  ~AccountPageTest() override { controller->dispose(); }

  std::string notice() {
    Gtk::Widget* bar = maybeFind(window, "diro-account-notice");
    if (!bar) return {};
    return firstText(*bar);
  }
  static std::string firstText(Gtk::Widget& widget) {
    if (auto* label = dynamic_cast<Gtk::Label*>(&widget); label && !label->get_text().empty()) return label->get_text();
    if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
      for (Gtk::Widget* child : container->get_children()) {
        if (std::string text = firstText(*child); !text.empty()) return text;
      }
    }
    return {};
  }
  // Selects what the field holds and types over it.
  void retype(const char* key, const std::string& text) {
    auto& field = find<ui::TextField>(window, key);
    typeInto(field, "");
    diro::testing::pressKey(field.entry(), GDK_KEY_a, GDK_CONTROL_MASK);
    typeInto(field, text);
  }
  void type(const char* key, const std::string& text) { typeInto(find<ui::TextField>(window, key), text); }
  bool shown(const char* key) { return maybeFind(window, key) != nullptr; }
  // The notice on screen, read and then left to go by itself after its 4 s.
  std::string readNotice() {
    std::string text = notice();
    clock.advance(std::chrono::milliseconds(4500));
    diro::testing::pumpUntil([&] { return notice().empty(); }, "the notice going");
    pumpFrame(window.window());
    return text;
  }
  // Presses and lets the page take the press and draw what it changed.
  void tapButton(const char* key) {
    press(window, key);
    diro::testing::pump();
    pumpFrame(window.window());
  }

  FirebaseProjectConfig config = testing::testProjectConfig();
  diro::testing::FakeFirebaseBackend backend;
  std::string aliceUid;
  std::shared_ptr<DiroAuthController> controller;
  platform::ManualClock clock;
  diro::testing::TestWindow window{360, 720, clock};
  Gtk::Box root{Gtk::ORIENTATION_VERTICAL};
  diro::testing::Presented presented;
  page_services::DiroAppearanceController appearance;
  ui::ScopeAttachment appearanceScope;
  diro::testing::OsSoundEngineHarness sounds;
  ui::ScopeAttachment soundScope;
  ui::Navigator navigator;
  std::optional<ui::RouteResult> result;
  // What the page closed with; shared, since the navigator completes the route when it goes.
  std::shared_ptr<std::optional<std::any>> closedWith = std::make_shared<std::optional<std::any>>();
};

// Each check speaks before anything reaches the backend; in sign-in mode only the username and
// the password are asked for.
TEST_F(AccountPageTest, TheChecksSayWhatIsMissingBeforeAnythingIsSent) {
  EXPECT_FALSE(shown("diro-account-confirm"));
  EXPECT_FALSE(shown("diro-account-first-pet"));
  EXPECT_EQ(find<Gtk::Label>(window, "diro-account-title").get_text(), "Sign in");
  type("diro-account-username", "alice");
  type("diro-account-password", "12345");
  tapButton("diro-account-submit");
  EXPECT_EQ(readNotice(), "Enter a username and a password of at least 6 characters.");

  tapButton("diro-account-switch");
  EXPECT_EQ(find<Gtk::Label>(window, "diro-account-title").get_text(), "Create account");
  EXPECT_EQ(find<ui::TextField>(window, "diro-account-username").controller().text(), "alice") << "switching keeps it";
  type("diro-account-password", "6");
  type("diro-account-confirm", "123457");
  tapButton("diro-account-submit");
  EXPECT_EQ(readNotice(), "The two passwords do not match.");

  retype("diro-account-confirm", "123456");
  tapButton("diro-account-submit");
  EXPECT_EQ(readNotice(), "Enter your name.");

  type("diro-account-name", "Alice Example");
  type("diro-account-first-pet", " a ");
  type("diro-account-first-job", "baker");
  tapButton("diro-account-submit");
  EXPECT_EQ(readNotice(), "Answer both recovery questions.") << "one letter after trimming";
  EXPECT_EQ(backend.requestCount("signUp"), 0u);
  EXPECT_EQ(backend.requestCount("signInWithPassword"), 0u);
}

TEST_F(AccountPageTest, AWrongPasswordPlaysTheFailureAndSaysSoAndTheRightOneClosesThePageWithTrue) {
  type("diro-account-username", "alice");
  type("diro-account-password", "wrong password");
  tapButton("diro-account-submit");
  ASSERT_TRUE(pumpUntil([&] { return !notice().empty(); }, "the failure's notice"));
  // The notice can show before the list has laid out the button it rebuilt.
  ASSERT_TRUE(pumpUntil([&] { return shown("diro-account-submit"); }, "the button back"));
  EXPECT_EQ(notice(), "The username or password is not correct.");
  EXPECT_EQ(sounds.count(sound::DiroOsSoundEvent::authenticationFailed), 1);
  EXPECT_FALSE(closedWith->has_value());
  EXPECT_TRUE(find<Gtk::Button>(window, "diro-account-submit").get_sensitive()) << "ready for another try";

  retype("diro-account-password", kPassword);
  tapButton("diro-account-submit");
  ASSERT_TRUE(pumpUntil([&] { return closedWith->has_value(); }, "the page's result"));
  EXPECT_EQ(std::any_cast<bool>(**closedWith), true);
  EXPECT_EQ(controller->uid(), aliceUid);
  EXPECT_EQ(notice(), "Firebase sign-in successful.");
  EXPECT_EQ(sounds.count(sound::DiroOsSoundEvent::authenticationFailed), 1);
}

// The password's button shows and hides both password fields, and says which it will do.
TEST_F(AccountPageTest, ThePasswordButtonShowsAndHidesBothPasswordFields) {
  tapButton("diro-account-forgot");
  EXPECT_EQ(find<Gtk::Label>(window, "diro-account-title").get_text(), "Recover account");
  // The confirmation lies just below the screen: the form's list builds it between the frames
  // after the first, as it builds every row below the view.
  for (int frame = 0; frame < 5 && !shown("diro-account-confirm"); ++frame) pumpFrame(window.window());
  auto& password = find<ui::TextField>(window, "diro-account-password");
  auto& confirm = find<ui::TextField>(window, "diro-account-confirm");
  auto& toggle = find<Gtk::Button>(window, "diro-account-password-visibility");
  EXPECT_FALSE(password.entry().get_visibility());
  EXPECT_FALSE(confirm.entry().get_visibility());
  EXPECT_EQ(toggle.get_tooltip_text(), "Show password");
  press(toggle);
  pumpFrame(window.window());
  EXPECT_TRUE(password.entry().get_visibility());
  EXPECT_TRUE(confirm.entry().get_visibility());
  EXPECT_EQ(toggle.get_tooltip_text(), "Hide password");
  tapButton("diro-account-password-visibility");
  EXPECT_FALSE(password.entry().get_visibility());
  EXPECT_FALSE(confirm.entry().get_visibility());
  EXPECT_EQ(find<Gtk::Label>(window, "diro-account-password-label").get_text(), "New password");
}

// A signed-in user without a display name sees the username as the name; there is no form.
TEST_F(AccountPageTest, ASignedInUserSeesTheUsernameAsTheNameWithoutADisplayName) {
  ASSERT_TRUE(platform::runUntilComplete(controller->signIn("alice", kPassword)));
  pumpFrame(window.window());
  EXPECT_EQ(find<Gtk::Label>(window, "diro-account-title").get_text(), "Your identity");
  EXPECT_EQ(find<Gtk::Label>(window, "diro-account-member").get_text(), "alice");
  EXPECT_EQ(find<Gtk::Label>(window, "diro-account-handle").get_text(), "@alice");
  EXPECT_FALSE(shown("diro-account-submit"));
}

// While the saved identity is being restored nothing can be sent or switched, and the refined
// presentation says what is going on.
TEST_F(AccountPageTest, WhileTheIdentityRestoresTheButtonsWaitAndSaySo) {
  ASSERT_TRUE(platform::runUntilComplete(controller->signIn("alice", kPassword)));
  backend.holdNext("lookup");
  bool restored = false;
  platform::spawn([](std::shared_ptr<DiroAuthController> session, bool* done) -> platform::Task<void> {
    co_await session->restore();
    *done = true;
  }(controller, &restored));
  ASSERT_TRUE(pumpUntil([&] { return controller->status() == DiroAuthStatus::restoring; }, "the restore"));
  pumpFrame(window.window());
  EXPECT_FALSE(find<Gtk::Button>(window, "diro-account-submit").get_sensitive());
  EXPECT_FALSE(find<Gtk::Button>(window, "diro-account-switch").get_sensitive());
  EXPECT_FALSE(find<Gtk::Button>(window, "diro-account-forgot").get_sensitive());
  EXPECT_EQ(find<Gtk::Label>(window, "diro-account-progress").get_text(), "Restoring identity\u2026");
  ASSERT_TRUE(pumpUntil([&] { return backend.heldCount("lookup") == 1u; }, "the held lookup"));
  backend.release("lookup");
  ASSERT_TRUE(pumpUntil([&] { return restored; }, "the restore's end"));
  pumpFrame(window.window());
  EXPECT_EQ(find<Gtk::Label>(window, "diro-account-member").get_text(), "alice") << "signed in again";
}

// The guard follows the controller it is given last: a change of user of the old one no longer
// reaches the home.
TEST(AccountRouteGuardTest, ARebuildWithAnotherControllerMovesTheListener) {
  const FirebaseProjectConfig config = testing::testProjectConfig();
  diro::testing::FakeFirebaseBackend backend(testing::fakeHostsFor(config));
  backend.addAccount(DiroUsername::firebaseEmail("alice"), kPassword);
  auto first = DiroAuthController::signedOut(testing::fakeBackendDependencies(backend, config));
  auto second = DiroAuthController::signedOut(testing::fakeBackendDependencies(backend, config));
  std::shared_ptr<DiroAuthController> current = first;
  int changes = 0;
  DiroAccountRouteGuard guard(first, [&current] { return current->uid(); }, [&changes] { ++changes; },
                              std::make_unique<Gtk::Label>("Dashboard"));
  current = second;
  guard.update(second);
  EXPECT_EQ(changes, 0) << "both signed out: the same key";
  ASSERT_TRUE(platform::runUntilComplete(first->signIn("alice", kPassword)));
  EXPECT_EQ(changes, 0) << "the old controller is no longer heard";
  ASSERT_TRUE(platform::runUntilComplete(second->signIn("alice", kPassword)));
  EXPECT_EQ(changes, 1);
  first->dispose();
  second->dispose();
}

// The form in each presentation.
TEST(AccountPageScreenshotTest, TheFormInEachPresentation) {
  for (const diro::testing::PresentationCase& look : diro::testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    struct Shown : AccountPageTest {
      explicit Shown(const diro::testing::PresentationCase& look) : AccountPageTest(look) {}
      void TestBody() override {}
    } page(look);
    page.type("diro-account-username", "alice");
    pumpFrame(page.window.window());
    diro::testing::saveScreenshot(page.window.window(), look.screenshotName("account-360x720"));
  }
}

// The wide-screen palette: a presentation's, only from 760 pixels of width.
TEST(AccountTabletPaletteTest, ComesFromThePresentationOnWideScreensOnly) {
  struct Case {
    int width;
    bool presented;
    bool expected;
  };
  for (const Case& shown : {Case{1440, true, true}, Case{760, true, true}, Case{759, true, false},
                            Case{1440, false, false}}) {
    SCOPED_TRACE(std::to_string(shown.width) + (shown.presented ? " presented" : " bare"));
    diro::testing::TestWindow window(shown.width, 900);
    Gtk::Box root;
    Gtk::Label inside{"inside"};
    root.pack_start(inside);
    std::optional<diro::testing::Presented> presented;
    if (shown.presented) presented.emplace(root, diro::testing::allPresentations().front());
    window.show(root);
    pumpFrame(window.window());
    const dashboard::DiroDashPalette* palette = accountTabletPalette(inside);
    EXPECT_EQ(palette != nullptr, shown.expected);
    if (palette) EXPECT_EQ(palette, dashboard::diroCommunityPalette(inside));
  }
}

}  // namespace
}  // namespace diro::accounts
