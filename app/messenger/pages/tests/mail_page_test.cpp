// The DIRO Mail program as alice meets it: her mailbox on the fake backend's in-memory DIRO
// Mail, bob as the other member, the composer pushed over the page.

#include "messenger_fixture.h"

#include "../src/mail_screens.h"

#include <diro/messenger/pages/mail_page.h>
#include <diro/sound/os_sound_event.h>
#include <diro/testing/list_rows.h>
#include <diro/ui/text_field.h>

#include <gtkmm/button.h>
#include <gtkmm/label.h>

namespace diro::messenger {
namespace {

using diro::testing::FakeFirebaseBackend;
using diro::testing::FakeMailbox;
using diro::testing::find;
using diro::testing::maybeFind;
using diro::testing::press;
using diro::testing::pumpUntil;
using diro::testing::showsText;
using platform::Json;

// The page's generic sentence for a call the backend answers with an error. The error's own text,
// such as "Boom." below, is not what the page shows; names and replies refused by the service
// bring other, specific sentences.
constexpr const char* kUnavailable = "DIRO Mail is temporarily unavailable. Please try again.";

// Alice's phone with the mail program open on it.
class MailScreen : public MessengerFixture {
 public:
  // Every argument has a default because gtest builds the fixture of a TEST_F without arguments;
  // those tests run on a 360 x 720 window with no presentation. The screenshot test passes its own
  // look and size.
  explicit MailScreen(std::optional<diro::testing::PresentationCase> look = std::nullopt, int width = 360,
                      int height = 720)
      : MessengerFixture(look, width, height) {}

  const std::string suffix = DiroMailService::buildMailDomainSuffix();

  // Call this before openMail() when the first load should find a claimed mailbox; a test that
  // skips it gets the claim panel.
  void claimBoth() {
    mail.claim(alice->uid, "alice");
    mail.claim(bob->uid, "bob");
  }
  // `page` has to be set before settle(), which reads it. Without `auth` the page runs on alice's
  // session; a test passes another controller to see the page without a usable one.
  DiroMailPage& openMail(std::shared_ptr<accounts::DiroAuthController> auth = nullptr) {
    page = &open(std::make_unique<DiroMailPage>(DiroMailService::forSession(auth ? auth : alice->auth)));
    settle();
    return *page;
  }
  // Waits for the load to end and then pumps frames, so the widgets show the result before a test
  // looks at them. It only waits for a load that has already begun: where a load starts later, as
  // after the composer closes, tests first wait for loads() to rise.
  void settle() {
    EXPECT_TRUE(pumpUntil([&] { return !page->loading(); }, "the mailbox"));
    pumpFrames();
  }
  std::string textAt(const std::string& key) {
    auto* label = dynamic_cast<Gtk::Label*>(maybeFind(window, key));
    return label ? std::string(label->get_text()) : std::string("<none>");
  }
  bool shown(const std::string& key) { return maybeFind(window, key) != nullptr; }
  bool sensitive(const std::string& key) { return find(window, key, ui::Reach::all).is_sensitive(); }
  // Counts since the start of the test, so tests take the number before an action and compare the
  // difference.
  std::size_t loads() const { return backend.calls(FakeMailbox::kGetMailbox).size(); }
  // Appends to what the field holds: "b" followed by "ob" gives "bob". Clear the field first to
  // replace its text.
  void type(const char* key, const std::string& text) { typeAtTheEnd(find<ui::EditableText>(window, key), text); }
  std::string fieldText(const char* key) { return find<ui::EditableText>(window, key).controller().text(); }
  bool composerOpen() { return shown("diro-mail-composer"); }

  // Not owned: the route takes the page over in open(). After that route is popped the pointer
  // must not be used until openMail() sets it again.
  DiroMailPage* page = nullptr;
};

class MailPageTest : public ::testing::Test, public MailScreen {};

TEST_F(MailPageTest, AnUnclaimedMailboxOffersItsNameAndAClaimReloadsTheFolder) {
  openMail();
  EXPECT_TRUE(shown("diro-mail-claim-panel"));
  EXPECT_TRUE(showsText(window, "Choose your DIRO Mail name"));
  EXPECT_EQ(textAt("diro-mail-name-suffix"), suffix);
  EXPECT_FALSE(sensitive("diro-mail-compose"));
  EXPECT_FALSE(shown("diro-mail-address"));
  EXPECT_EQ(textAt("diro-mail-empty"), "Your inbox is clear.");

  // While a load runs the panel gives way to the (absent) address.
  backend.holdNext(FakeMailbox::kGetMailbox);
  press(window, "diro-mail-refresh");
  // The checks that follow describe the page during a load, so the request must really be held
  // before they run.
  ASSERT_TRUE(pumpUntil([&] { return backend.heldCount(FakeMailbox::kGetMailbox) == 1; }, "the held reload"));
  pumpFrames();
  EXPECT_FALSE(shown("diro-mail-claim-panel"));
  backend.release(FakeMailbox::kGetMailbox);
  settle();
  ASSERT_TRUE(shown("diro-mail-claim-panel"));

  // A name that breaks the rule: the service's sentence, the name kept, nothing sent.
  type("diro-mail-name", "a!");
  press(window, "diro-mail-claim");
  ASSERT_TRUE(pumpUntil([&] { return shown("diro-mail-error"); }, "the error"));
  // "a!" breaks the rule twice: it has two characters where three are needed, and "!" is not among
  // the allowed ones.
  EXPECT_EQ(textAt("diro-mail-error"), "Use 3–32 letters, numbers, dots, dashes, or underscores.");
  EXPECT_EQ(fieldText("diro-mail-name"), "a!");
  EXPECT_TRUE(backend.calls(FakeMailbox::kClaimName).empty());

  // A name another member holds: the backend's refusal is no sentence of ours.
  mail.claim(bob->uid, "alice");
  // type() appends, so without this the field would hold "a! Alice ".
  find<ui::EditableText>(window, "diro-mail-name").controller().clear();
  type("diro-mail-name", " Alice ");
  press(window, "diro-mail-claim");
  ASSERT_TRUE(pumpUntil([&] { return textAt("diro-mail-error") == kUnavailable; }, "the refusal"));
  EXPECT_EQ(fieldText("diro-mail-name"), " Alice ");

  // Renaming bob's mailbox frees "alice", so pressing claim again with the text still in the field
  // now succeeds. The stored name is "alice" although the field holds " Alice ": the name is
  // trimmed and lowercased on its way, while the field keeps what was typed.
  mail.box(bob->uid).mailName = "bob";
  const std::size_t before = loads();
  const int presses = sounds.count(sound::DiroOsSoundEvent::primaryPress);
  press(window, "diro-mail-claim");
  ASSERT_TRUE(pumpUntil([&] { return shown("diro-mail-address"); }, "the claimed mailbox"));
  settle();
  EXPECT_EQ(mail.box(alice->uid).mailName, "alice");
  EXPECT_EQ(textAt("diro-mail-address"), "alice" + suffix);
  // One claim causes exactly one reload, and below one press gives exactly one sound.
  EXPECT_EQ(loads(), before + 1);
  EXPECT_FALSE(shown("diro-mail-claim-panel"));
  EXPECT_FALSE(shown("diro-mail-error"));
  EXPECT_TRUE(sensitive("diro-mail-compose"));
  EXPECT_EQ(sounds.count(sound::DiroOsSoundEvent::primaryPress), presses + 1);
}

TEST_F(MailPageTest, AMessageSentFromTheComposerIsListedInSent) {
  claimBoth();
  openMail();
  press(window, "diro-mail-compose");
  ASSERT_TRUE(pumpUntil([&] { return composerOpen(); }, "the composer"));
  // The leading space, the capital and the domain suffix are all gone from the request, which
  // carries just "bob".
  type("diro-mail-to", " Bob" + suffix);
  type("diro-mail-subject", "Supper");
  type("diro-mail-body", "Seven o'clock?");
  // Splits into "share-1", " ", "share-2 " and an empty end; trimming and dropping the blanks
  // leaves the two references expected in the request.
  type("diro-mail-vesh-share", "share-1, ,share-2 ,");
  const std::size_t before = loads();
  press(window, "diro-mail-send");
  ASSERT_TRUE(pumpUntil([&] { return !composerOpen(); }, "the composer closing"));
  // The composer can be gone before the page has begun its reload. Without this wait settle()
  // might find the page idle and return too early.
  ASSERT_TRUE(pumpUntil([&] { return loads() == before + 1; }, "the folder reloading after a send"));
  settle();
  const Json sent = backend.calls(FakeMailbox::kSendMail).back().data;
  // The whole request is compared, so an extra or missing field fails too. `draftId` is null
  // because this message did not start from a draft.
  EXPECT_EQ(sent, Json({{"to", "bob"}, {"subject", "Supper"}, {"body", "Seven o'clock?"},
                        {"veshShareRefs", {"share-1", "share-2"}}, {"draftId", nullptr}}));

  press(window, "diro-mail-folder-sent");
  settle();
  EXPECT_EQ(page->selectedFolder(), DiroMailFolder::sent);
  const std::string id = mail.box(alice->uid).sent.at(0)["messageId"];
  Gtk::Widget& row = diro::testing::findRow(window, "diro-mail-row-" + id);
  EXPECT_TRUE(showsText(row, "Supper"));
  // In Sent the subtitle names the recipient, while in the inbox it names the sender. The body
  // follows after a dot, and with an empty body the dot is left out as well.
  EXPECT_EQ(textAt("diro-mail-row-" + id + "-subtitle"), "bob" + suffix + " · Seven o'clock?");
  EXPECT_TRUE(shown("diro-mail-row-" + id + "-link"));

  // Opening it reads it; it never opens the composer.
  diro::testing::tap(row);
  ASSERT_TRUE(pumpUntil([&] { return shown("diro-mail-detail"); }, "the message view"));
  EXPECT_FALSE(composerOpen());
  EXPECT_EQ(textAt("diro-mail-detail-from"), "alice" + suffix);
  EXPECT_EQ(textAt("diro-mail-detail-body"), "Seven o'clock?");
  EXPECT_TRUE(shown("diro-mail-detail-share-share-2"));
}

TEST_F(MailPageTest, ADraftOpensTheComposerWithItsReferencesAndSendsWithItsId) {
  claimBoth();
  // The two drafts cover opposite cases: d7 has a recipient, a body and references but no subject,
  // and d8 has only a subject. They are stored before the page opens and are listed once Drafts is
  // loaded.
  mail.box(alice->uid).drafts.push_back({{"draftId", "d7"}, {"to", "bob" + suffix}, {"subject", ""},
                                         {"body", "Unfinished"}, {"veshShareRefs", {"s-1", "s-2"}}});
  mail.box(alice->uid).drafts.push_back({{"draftId", "d8"}, {"to", ""}, {"subject", "Blank"}, {"body", " "},
                                         {"veshShareRefs", Json::array()}});
  openMail();
  press(window, "diro-mail-folder-drafts");
  settle();
  EXPECT_EQ(textAt("diro-mail-row-d8-subtitle"), "") << "blank recipient and body";
  EXPECT_FALSE(shown("diro-mail-row-d8-link"));
  Gtk::Widget& row = diro::testing::findRow(window, "diro-mail-row-d7");
  EXPECT_TRUE(showsText(row, "(No subject)"));
  diro::testing::tap(row);
  ASSERT_TRUE(pumpUntil([&] { return composerOpen(); }, "the composer"));
  EXPECT_EQ(fieldText("diro-mail-to"), "bob" + suffix);
  EXPECT_EQ(fieldText("diro-mail-body"), "Unfinished");
  // The references are joined with ", ", which shareReferences() splits back into the same two, so
  // an untouched draft keeps them when it is sent.
  EXPECT_EQ(fieldText("diro-mail-vesh-share"), "s-1, s-2");
  const std::size_t before = loads();
  press(window, "diro-mail-send");
  ASSERT_TRUE(pumpUntil([&] { return !composerOpen(); }, "the send"));
  ASSERT_TRUE(pumpUntil([&] { return loads() == before + 1; }, "the reload"));
  settle();
  // The id tells the backend which draft was sent; the row's absence after the reload, checked
  // below, depends on it.
  EXPECT_EQ(backend.calls(FakeMailbox::kSendMail).back().data["draftId"], "d7");
  EXPECT_EQ(page->selectedFolder(), DiroMailFolder::drafts);
  EXPECT_FALSE(shown("diro-mail-row-d7")) << "the sent draft left Drafts";
}

TEST_F(MailPageTest, TheComposerKeepsEverythingWhenASaveFailsAndItsCloseReloadsNothing) {
  claimBoth();
  openMail();
  press(window, "diro-mail-compose");
  ASSERT_TRUE(pumpUntil([&] { return composerOpen(); }, "the composer"));
  // One character is below the minimum of three, so this save fails on the name. Adding "ob" later
  // makes it valid, and the second save gets as far as the scripted backend error.
  type("diro-mail-to", "b");
  type("diro-mail-body", "Hello");
  press(window, "diro-mail-save-draft");
  ASSERT_TRUE(pumpUntil([&] { return shown("diro-mail-composer-error"); }, "the error"));
  EXPECT_EQ(textAt("diro-mail-composer-error"), "Use 3–32 letters, numbers, dots, dashes, or underscores.");
  EXPECT_EQ(fieldText("diro-mail-to"), "b");
  EXPECT_EQ(fieldText("diro-mail-body"), "Hello");
  EXPECT_TRUE(sensitive("diro-mail-send"));

  // A refusal of the backend keeps the composer open too.
  backend.scriptNext(FakeMailbox::kSaveDraft, FakeFirebaseBackend::callableError("INTERNAL", "Boom.", 500));
  type("diro-mail-to", "ob");
  press(window, "diro-mail-save-draft");
  ASSERT_TRUE(pumpUntil([&] { return textAt("diro-mail-composer-error") == kUnavailable; }, "the refusal"));
  EXPECT_TRUE(composerOpen());

  const std::size_t before = loads();
  press(window, "diro-app-bar-close");
  ASSERT_TRUE(pumpUntil([&] { return !composerOpen(); }, "the close"));
  pumpFrames();
  // Only a composer that did its work reloads the folder. The frames pumped before this check give
  // an unwanted reload the chance to start.
  EXPECT_EQ(loads(), before);
  EXPECT_TRUE(mail.box(alice->uid).drafts.empty());
}

TEST_F(MailPageTest, OnlyTheNewestLoadChangesThePage) {
  claimBoth();
  mail.box(alice->uid).sent.push_back({{"messageId", "m-sent"}, {"to", "bob" + suffix}, {"subject", "Old"},
                                       {"body", ""}, {"veshShareRefs", Json::array()}});
  mail.box(alice->uid).drafts.push_back({{"draftId", "d-1"}, {"to", ""}, {"subject", "Later"}, {"body", ""},
                                         {"veshShareRefs", Json::array()}});
  const std::string inboxId = mail.deliver(alice->uid, {{"from", "bob" + suffix}, {"subject", "Hi"}, {"body", ""}})["messageId"];
  openMail();
  ASSERT_TRUE(sensitive("diro-mail-compose"));
  ASSERT_TRUE(shown("diro-mail-row-" + inboxId));
  backend.holdNext(FakeMailbox::kGetMailbox);
  press(window, "diro-mail-folder-sent");
  ASSERT_TRUE(pumpUntil([&] { return backend.heldCount(FakeMailbox::kGetMailbox) == 1; }, "the held Sent"));
  // While Sent loads the inbox's items are not Sent's: the list is empty, compose stays.
  pumpFrames();
  EXPECT_FALSE(shown("diro-mail-row-" + inboxId));
  EXPECT_EQ(textAt("diro-mail-empty"), "No sent mail yet.");
  EXPECT_TRUE(shown("diro-mail-empty"));
  EXPECT_TRUE(shown("diro-mail-loading"));
  EXPECT_FALSE(sensitive("diro-mail-refresh"));
  EXPECT_TRUE(sensitive("diro-mail-compose"));
  // Only the next call was held, so this load overtakes the one for Sent. The folder buttons work
  // during a load although refresh does not.
  press(window, "diro-mail-folder-drafts");
  // loading() turns false while the Sent request is still held, because the page follows its
  // newest load alone.
  ASSERT_TRUE(pumpUntil([&] { return !page->loading(); }, "the Drafts load"));
  backend.release(FakeMailbox::kGetMailbox);
  ASSERT_TRUE(pumpUntil([&] { return backend.heldCount(FakeMailbox::kGetMailbox) == 0; }, "the Sent reply"));
  // The late reply comes and is dropped.
  platform::pumpMainLoopUntil([] { return false; }, std::chrono::milliseconds(300));
  pumpFrames();
  EXPECT_EQ(page->selectedFolder(), DiroMailFolder::drafts);
  EXPECT_TRUE(shown("diro-mail-row-d-1"));
  EXPECT_FALSE(shown("diro-mail-row-m-sent"));
  EXPECT_FALSE(shown("diro-mail-loading"));
}

TEST_F(MailPageTest, FailedLoadsShowTheirSentenceAndKeepWhatWasLoaded) {
  // No usable session: the authenticated call's own sentence; no address, no claim panel.
  auto signedOut = accounts::DiroAuthController::signedOut(accounts::testing::fakeBackendDependencies(backend, config));
  openMail(signedOut);
  EXPECT_EQ(textAt("diro-mail-error"), "Firebase connection is not available yet.");
  EXPECT_FALSE(shown("diro-mail-claim-panel"));
  EXPECT_FALSE(shown("diro-mail-address"));
  // "Your inbox is clear." would claim something about a folder that was never read, so a failed
  // first load shows the error alone.
  EXPECT_FALSE(shown("diro-mail-empty")) << "nothing was loaded";
  EXPECT_FALSE(sensitive("diro-mail-compose"));
  EXPECT_TRUE(backend.calls(FakeMailbox::kGetMailbox).empty());
  // The page goes before its controller is disposed, since its service still works on that
  // session.
  navigator.pop();
  pumpFrames();
  signedOut->dispose();

  // A backend error after a good load: the generic sentence, the address stays; refresh retries.
  claimBoth();
  mail.deliver(alice->uid, {{"from", "bob" + suffix}, {"to", "alice" + suffix}, {"subject", "Hi"}, {"body", ""}});
  openMail();
  const std::string id = mail.box(alice->uid).inbox.at(0)["messageId"];
  backend.scriptNext(FakeMailbox::kGetMailbox, FakeFirebaseBackend::callableError("UNAVAILABLE", "Mail is resting.", 503));
  press(window, "diro-mail-refresh");
  settle();
  EXPECT_EQ(textAt("diro-mail-error"), kUnavailable);
  EXPECT_EQ(textAt("diro-mail-address"), "alice" + suffix);
  EXPECT_TRUE(shown("diro-mail-row-" + id)) << "the items of the folder shown stay";
  // A reply the service refuses shows the service's sentence.
  backend.scriptNext(FakeMailbox::kGetMailbox, FakeFirebaseBackend::result({{"claimed", true}}));
  press(window, "diro-mail-refresh");
  settle();
  EXPECT_EQ(textAt("diro-mail-error"), "DIRO Mail returned an invalid mailbox.");
  // Each scripted reply serves one call, so this refresh gets the real mailbox and clears the
  // error.
  press(window, "diro-mail-refresh");
  settle();
  EXPECT_FALSE(shown("diro-mail-error"));
  EXPECT_EQ(textAt("diro-mail-row-" + id + "-subtitle"), "bob" + suffix);
}

// Nobody claims a name here on purpose: the name field that takes the focus exists only in the
// claim panel.
TEST_F(MailPageTest, DraggingTheListTakesTheKeyboardAway) {
  for (int i = 0; i < 15; ++i) {
    mail.deliver(alice->uid, {{"from", "bob" + suffix}, {"subject", "Note " + std::to_string(i)}, {"body", "Hello"}});
  }
  openMail();
  auto& field = find<ui::EditableText>(window, "diro-mail-name");
  type("diro-mail-name", "alice");
  // Without focus at this point the check after the swipe would pass without proving anything.
  ASSERT_TRUE(field.editingWidget().has_focus());
  Gtk::Widget& row = diro::testing::findRow(window, "diro-mail-row-" + mail.box(alice->uid).inbox.at(3)["messageId"].get<std::string>());
  diro::testing::swipe(row, 7, {180, 600}, {180, 420}, 1000, 200, 8);
  pumpFrames();
  EXPECT_FALSE(field.editingWidget().has_focus());
  EXPECT_EQ(fieldText("diro-mail-name"), "alice");
}

TEST(MailComposerShares, TheShareFieldSplitsAtCommasAndLineFeeds) {
  EXPECT_EQ(DiroMailComposer::shareReferences(" a-1,,\n b-2 ,\n\n, c:3\n"),
            (std::vector<std::string>{"a-1", "b-2", "c:3"}));
  EXPECT_TRUE(DiroMailComposer::shareReferences(" , \n ").empty());
  // A space inside a piece does not split it; only the ends are trimmed.
  EXPECT_EQ(DiroMailComposer::shareReferences("x y"), std::vector<std::string>{"x y"}) << "the service refuses it";
}

// Does not derive from MailScreen, because each picture needs a screen of its own with its own
// look, size and mailbox.
class MailShotTest : public ::testing::Test {
 protected:
  static void shoot(MailScreen& f, const std::string& name) {
    f.claimBoth();
    const std::string s = f.suffix;
    f.mail.deliver(f.alice->uid, {{"from", "bob" + s}, {"to", "alice" + s}, {"subject", "Harvest supper on Saturday"},
                                  {"body", "Bring the bread; we have the soup. Seven o'clock at the hall."}});
    f.mail.deliver(f.alice->uid, {{"from", "grace" + s}, {"to", "alice" + s}, {"subject", "Choir notes"},
                                  {"body", "The new hymn sheets are in the shared folder."},
                                  {"veshShareRefs", {"vesh:hymns-2026"}}});
    f.mail.deliver(f.alice->uid, {{"from", "bob" + s}, {"to", "alice" + s}, {"subject", ""}, {"body", "Amen."}});
    f.openMail();
    diro::testing::saveScreenshot(f.window.window(), name);
  }
};

TEST_F(MailShotTest, OnThePhoneAndOnATabletInEachPresentation) {
  {
    // The inner block destroys this screen before the ones with presentations are built.
    MailScreen f;
    shoot(f, "messenger-mail-plain-360x720");
  }
  for (const diro::testing::PresentationCase& look : diro::testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    MailScreen phone(look);
    shoot(phone, look.screenshotName("messenger-mail-360x720"));
    MailScreen tablet(look, 1440, 900);
    shoot(tablet, look.screenshotName("messenger-mail-1440x900"));
  }
}

}  // namespace
}  // namespace diro::messenger
