// The home's app openers as its user meets them: the phone and its messages, the sound
// settings after the filter's start, the church on its sections, the Aleph reader signed out,
// the Throne Room, the Divizivir's living chat and the finance page's account.

#include <diro/shell/real_home.h>

#include <diro/church/pages/church_screen.h>
#include <diro/dashboard/aleph_library.h>
#include <diro/dashboard/aleph_reader.h>
#include <diro/dashboard/dash_route_frame.h>
#include <diro/desktop/pages/lite_desktop.h>
#include <diro/finance/pages/finance_page.h>
#include <diro/platform/completer.h>
#include <diro/sound/os_sound_route_settings.h>
#include <diro/sound/sound_settings.h>
#include <diro/study/pages/dizododav_entry.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/editable_text.h>

#include "real_home_fixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace diro::shell {
namespace {

namespace fs = std::filesystem;
using diro::testing::find;
using diro::testing::maybeFind;
using diro::testing::pumpUntil;

class RealHomeOpenersTest : public home_testing::RealHomeFixture {
 protected:
  // The route frame of the top route (null when that route shows something else).
  dashboard::DiroDashRouteFrame* topFrame() {
    auto* route = dynamic_cast<ui::PageRoute*>(navigator.currentRoute().get());
    Gtk::Widget* page = route ? route->page() : nullptr;
    Gtk::Widget* frame = page ? maybeFind(*page, "diro-route-frame", ui::Reach::all) : nullptr;
    return dynamic_cast<dashboard::DiroDashRouteFrame*>(frame);
  }
  // The page in the top route's frame, as a P (null when it is another page).
  template <class P>
  P* topPage() {
    dashboard::DiroDashRouteFrame* frame = topFrame();
    return frame ? dynamic_cast<P*>(&frame->page()) : nullptr;
  }
  // Signs `username` in and lets the route guard close what is above the home (it does so
  // after the next frame).
  void signInAndSettle(const std::string& username) {
    const int replacements = home->identityReplacements();
    accounts.signIn(username);
    EXPECT_GT(home->identityReplacements(), replacements);
    diro::testing::pumpFrame(window.window());
    diro::testing::pump();
  }
  // The sentence the Divizivir's local-corpus selection fails with ("" when it does not).
  static std::string selectionFailure(study::pages::DizododavEntry& entry, std::string question) {
    try {
      platform::runUntilComplete(entry.selectLocalContext(std::move(question)));
      return "";
    } catch (const std::exception& failure) {
      return failure.what();
    }
  }
  void tapKey(const std::string& key) {
    diro::testing::tap(find(window, key));
    diro::testing::pump();
  }
};

// As the phone the desktop starts on calls (messages when asked), and the back control of
// either page leaves it for the screen it was opened from.
TEST_F(RealHomeOpenersTest, ThePhoneOpensOnCallsOrMessagesAndItsBackReturnsToTheHome) {
  const struct {
    const char* id;
    const char* shown;
    const char* back;
  } cases[] = {
      {"utility/phone", "lite-dial-5", "lite-close-rovivev-ivoza"},
      {"utility/messages", "lite-message-send", "lite-close-tamblo-messages"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    open(c.id);
    ASSERT_EQ(routes(), 2u);
    ASSERT_NE(topPage<desktop::DiroLiteDesktop>(), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return maybeFind(window, c.shown) != nullptr; }, "the phone's page"));
    EXPECT_TRUE(diro::testing::showsText(window, "BACK"));
    tapKey(c.back);
    ASSERT_TRUE(pumpUntil([&] { return routes() == 1u; }, "the way back to the home"));
  }
}

// "church/" and a section opens the church there; the plain church id opens sacraments.
TEST_F(RealHomeOpenersTest, TheChurchOpensOnTheSectionItsIdNames) {
  const struct {
    const char* id;
    church::DiroChurchSection section;
  } cases[] = {
      {"church/stories", church::DiroChurchSection::stories},
      {"church/sermons", church::DiroChurchSection::sermons},
      {"church/sacraments", church::DiroChurchSection::sacraments},
      {"faith/church", church::DiroChurchSection::sacraments},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    open(c.id);
    auto* screen = topPage<church::DiroChurchScreen>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->section(), c.section);
    // Signed out, the load fails on the sign-in before anything is sent.
    ASSERT_TRUE(pumpUntil([&] { return diro::testing::showsText(window, church::DiroChurchScreen::kLoadFailed); },
                          "the church's sign-in failure"));
    navigator.maybePop();
    ASSERT_TRUE(pumpUntil([&] { return routes() == 1u; }, "the church closed"));
  }
}

std::string messageOf(std::exception_ptr error) {
  if (!error) return "";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& failure) {
    return failure.what();
  }
}

// The reader opens signed out, and its library's address refuses with the sentence that asks
// for a sign-in.
TEST_F(RealHomeOpenersTest, SignedOutTheAlephReaderOpensAndItsLoadAsksForASignIn) {
  open("faith/aleph");
  auto* reader = topPage<dashboard::DiroLiteAlephReader>();
  ASSERT_NE(reader, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return reader->loadError() != nullptr; }, "the reader's load"));
  EXPECT_EQ(messageOf(reader->loadError()), dashboard::DiroAlephLibrary::kSignInFirst);
  EXPECT_NE(maybeFind(window, "aleph-load-error"), nullptr) << "the reader says its library did not open";
  navigator.maybePop();
  ASSERT_TRUE(pumpUntil([&] { return routes() == 1u; }, "the reader closed"));

}

// Signed out the finance page keeps the local account; signed in it follows the session.
TEST_F(RealHomeOpenersTest, TheFinancePageGetsTheLocalAccountSignedOutAndTheUsersSignedIn) {
  open("markets/zu-vaderezuz");
  auto* page = topPage<finance::ZuVaderezuzPage>();
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->account(), nullptr);
  EXPECT_EQ(page->account()->uid(), "freeware-local");
  EXPECT_EQ(page->account()->currentUid(), "freeware-local");
  EXPECT_EQ(page->account()->controller(), nullptr);
  navigator.maybePop();
  ASSERT_TRUE(pumpUntil([&] { return routes() == 1u; }, "the finance page closed"));

  signInAndSettle("alice");
  open("markets/zu-vaderezuz");
  page = topPage<finance::ZuVaderezuzPage>();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->account()->uid(), accounts.alice);
  EXPECT_EQ(page->account()->controller(), accounts.controller);
}

// The Divizivir opens signed out, its local context refused; its living chat opens only for its
// three personas, titled as each is known and with the draft it was handed; any other persona
// ("chef" among them) opens nothing.
TEST_F(RealHomeOpenersTest, TheDivizivirHasNoLocalContextSignedOutAndItsLivingChatOpensForThreePersonasOnly) {
  open("faith/dizododav");
  auto* entry = topPage<study::pages::DizododavEntry>();
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(selectionFailure(*entry, "grace"), "Divizivir UL is unavailable.") << "no local context signed out";
  for (const char* persona : {"chef", "bible", "Kaelo", ""}) {
    SCOPED_TRACE(persona);
    entry->openLivingChat(persona, "A question");
    diro::testing::pump();
    EXPECT_EQ(routes(), 2u) << "no chat";
  }
  const struct {
    const char* persona;
    const char* title;
  } cases[] = {{"kaelo", "Kaelo"}, {"god", "God"}, {"word", "Living Word"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.persona);
    entry->openLivingChat(c.persona, "What does grace mean?");
    ASSERT_TRUE(pumpUntil([&] { return routes() == 3u; }, "the living chat"));
    ASSERT_NE(topFrame(), nullptr);
    Gtk::Widget& chat = *topFrame();
    auto& composer = find<ui::EditableText>(chat, std::string("chat-composer-") + c.persona);
    EXPECT_EQ(composer.controller().text(), "What does grace mean?");
    EXPECT_NE(diro::testing::textOf(find(chat, "dash-chat-title")).find(c.title), std::string::npos);
    diro::testing::press(chat, "dash-chat-back");
    ASSERT_TRUE(pumpUntil([&] { return routes() == 2u; }, "the chat closed by its back"));
  }
}

// Signed in, the Divizivir's selection goes to that user's local corpus (which refuses a blank
// question itself, before any worker starts).
TEST_F(RealHomeOpenersTest, SignedInTheDivizivirSelectsFromTheUsersLocalCorpus) {
  signInAndSettle("alice");
  open("faith/dizododav");
  auto* entry = topPage<study::pages::DizododavEntry>();
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(selectionFailure(*entry, "   "), "Invalid corpus query.");
}

// The chef's friend id opens Zidire Dare's service chat.
TEST_F(RealHomeOpenersTest, TheChefsFriendIdOpensZidireDaresChat) {
  open("ostrel/friend/chef");
  ASSERT_EQ(routes(), 2u);
  EXPECT_NE(maybeFind(window, "chat-composer-chef"), nullptr);
  EXPECT_TRUE(diro::testing::showsText(window, "Zidire Dare"));
}

// pactl on a phone without a sound server, whose first run waits for the test: the filter's
// start (and so the sound stack's readiness) is held until then.
struct HeldSoundServer {
  sound::CallAudioRunner runner() {
    return [this](fs::path, std::vector<std::string>, sound::CallAudioRunOptions) { return run(this); };
  }
  static platform::Task<sound::CallAudioProcessResult> run(HeldSoundServer* self) {
    if (self->runs++ == 0) co_await self->held;
    co_return sound::CallAudioProcessResult{1, "", "Connection failure: Connection refused"};
  }
  int runs = 0;
  platform::Completer<void> held;
};

// A second home above the first whose filter's start waits: the sound settings open only once
// it has ended, and not at all when that home went meanwhile.
class RealHomeSoundSettingsTest : public RealHomeOpenersTest {
 protected:
  RealHomeSoundSettingsTest() {
    fs::create_directories(library.path());
    std::ofstream(library.path() / "diro_sound.so").flush();
    RealDiroHome::Setup setup;
    setup.session = accounts.controller;
    setup.dependencies.clock = &clock;
    setup.dependencies.callingClient = calls;
    setup.dependencies.libraryDirectory = library.path();
    setup.dependencies.homeDirectory = [this] { return std::optional<std::string>(homeFiles.path().string()); };
    setup.dependencies.soundService.run = pactl.runner();
    setup.dependencies.osSoundRuntime = std::make_shared<sound::DiroOsSoundRuntime>(sounds->harness.engine);
    setup.dependencies.soundGlowInput = [](std::string) -> platform::Task<std::shared_ptr<sound::DiroSoundGlowInput>> {
      throw StateError("no monitor in this test");
    };
    auto built = std::make_unique<RealDiroHome>(std::move(setup));
    waiting = built.get();
    (void)navigator.push(std::make_shared<ui::PageRoute>(std::move(built), ui::RouteSettings{"second-home", {}}));
    EXPECT_TRUE(pumpUntil([&] { return pactl.runs > 0; }, "the filter's start asking the sound server"));
  }
  void openSoundSettings() {
    platform::runUntilComplete(waiting->openRingPressDestination("system/sound"));
    diro::testing::pump();
  }

  diro::testing::TemporaryDirectory homeFiles;
  diro::testing::TemporaryDirectory library{"diro-lib"};
  HeldSoundServer pactl;
  RealDiroHome* waiting = nullptr;
};

TEST_F(RealHomeSoundSettingsTest, TheSettingsOpenSilentlyOnceTheFilterStartEndedAndTheirChoicesReachIt) {
  openSoundSettings();
  EXPECT_EQ(routes(), 2u) << "nothing before the filter's start ends";
  EXPECT_EQ(maybeFind(window, "sound-settings"), nullptr);
  pactl.held.complete();
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(window, "sound-settings") != nullptr; }, "the sound settings"));
  ASSERT_EQ(routes(), 3u);
  const std::optional<sound::DiroOsSoundRouteSettings> settings =
      sound::DiroOsSoundRouteSettings::of(*navigator.currentRoute());
  ASSERT_TRUE(settings.has_value());
  EXPECT_EQ(settings->name, "/settings/sound-filters");
  EXPECT_TRUE(settings->silent);
  EXPECT_FALSE(settings->event.has_value());
  auto* page = topPage<sound::DiroSoundSettings>();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->frequency(), 0);
  EXPECT_EQ(page->quality(), 0);

  // The filter did not start (no sound server): a choice fails as the stack's apply does.
  diro::testing::press(window, "sound-frequency-528");
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(window, "sound-settings-error") != nullptr; }, "the failed choice"));
  EXPECT_TRUE(diro::testing::showsText(window, sound::DiroSoundSettings::kFailureMessage));
  EXPECT_EQ(page->frequency(), 0) << "the active setting stays";
}

TEST_F(RealHomeSoundSettingsTest, AHomeThatWentWhileTheFilterStartedOpensNoSettings) {
  openSoundSettings();
  navigator.replace(navigator.currentRoute(),
                    std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Box>(), ui::RouteSettings{"other", {}}));
  diro::testing::pump();
  waiting = nullptr;
  pactl.held.complete();
  for (int i = 0; i < 20; ++i) diro::testing::pump();
  EXPECT_EQ(routes(), 2u);
  EXPECT_EQ(maybeFind(window, "sound-settings"), nullptr);
}

}  // namespace
}  // namespace diro::shell
