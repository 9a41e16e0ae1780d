// The Vadov List and the prayer page as alice meets them: bob is her Vadov on the backend;
// contacts kept only on this phone stay out of the backend and out of the prayer recipients.

#include "hub_fixture.h"

#include <diro/messenger/pages/contacts_page.h>
#include <diro/messenger/pages/prayer_page.h>
#include <diro/messenger/pages/thread_page.h>
#include <diro/ui/editable_text.h>

#include <gtkmm/comboboxtext.h>

namespace diro::messenger {
namespace {

using diro::testing::find;
using diro::testing::findRow;
using diro::testing::maybeFind;
using diro::testing::press;
using diro::testing::pumpUntil;
using diro::testing::showsText;

// Has no handle and is absent from alice's vadovIds, so tests push it into the shared contacts by
// hand. Its note holds the one word the note search looks for.
const DiroContact kLocal{"contact-local-9", "Miriam", "", "Choir on Sunday", false, true};

// A conversation with another person than the one asked for.
platform::Task<DiroConversationSummary> someoneElse() {
  // The call succeeds, but the last field names a person other than bob. The page has to compare
  // it with the contact that was tapped.
  co_return DiroConversationSummary{"c9", "Someone", "", std::string("someone-else")};
}

class ContactsTest : public ::testing::Test, public HubFixture {
 public:
  // Seeds alice's account before any page is opened, so that the first load finds bob in her list.
  // Tests that need an empty list seed the same document again.
  ContactsTest() {
    db.seed("users/" + alice->uid, {{"uid", alice->uid}, {"displayName", "Alice"}, {"handle", "alice"},
                                    {"vadovIds", platform::Json::array({bob->uid})}});
  }
  VeshContactsPage& openContacts() {
    openEntry(DiroSocialDestination::vadov);
    return pageOf<VeshContactsPage>("vesh-contacts-page");
  }
  // Typing adds to what the field holds, so the old search is cleared first. The cast to a
  // reference throws if the key ever names another kind of widget, which ends the test there.
  void search(const std::string& text) {
    auto& field = find<Gtk::Widget>(window, "vesh-contact-search");
    dynamic_cast<ui::EditableText&>(field).controller().clear();
    diro::testing::typeInto(field, text);
    pumpFrames();
  }
  bool listed(const std::string& id) { return maybeFind(window, "vesh-contact-" + id) != nullptr; }
  // Fills the new contact dialog and saves it.
  void addVadov(const std::string& name, const std::string& handle) {
    // The assertions in this helper return from the helper alone. After a failure the calling test
    // still runs on, so its later failures may be mere consequences.
    press(window, "vesh-contact-add");
    ASSERT_TRUE(pumpUntil([&] { return maybeFind(window, "vesh-contact-name") != nullptr; }, "the dialog"));
    diro::testing::typeInto(find<Gtk::Widget>(window, "vesh-contact-name"), name);
    // An empty handle leaves the field untouched, which is how tests reach the case where the name
    // is used as the username.
    if (!handle.empty()) diro::testing::typeInto(find<Gtk::Widget>(window, "vesh-contact-handle"), handle);
    press(window, "vesh-contact-save");
    // The dialog closing does not mean that the contact has been added; drainLoads() lets the work
    // behind it finish before the caller looks at the list.
    ASSERT_TRUE(pumpUntil([&] { return maybeFind(window, "vesh-contact-name") == nullptr; }, "the dialog closes"));
    drainLoads();
  }
};

TEST_F(ContactsTest, ASearchInCapitalsFindsNamesHandlesAndNotesInSmallLetters) {
  openContacts();
  ASSERT_TRUE(listed(bob->uid));
  EXPECT_TRUE(showsText(window, "bob · ")) << "the handle, the dot and the empty note";
  // Pushed straight into the shared state, behind the page's back. The search typed next makes the
  // page list its contacts again.
  shared().contacts.push_back(kLocal);
  search("BO");
  EXPECT_TRUE(listed(bob->uid)) << "name and handle";
  EXPECT_FALSE(listed(kLocal.id));
  search("CHOIR");
  EXPECT_TRUE(listed(kLocal.id)) << "the note";
  EXPECT_FALSE(listed(bob->uid));
  search("   ");
  EXPECT_TRUE(listed(kLocal.id) && listed(bob->uid)) << "spaces match every contact";
  search("zz");
  EXPECT_TRUE(showsText(window, "No match found"));
  EXPECT_TRUE(showsText(window, "Try another name or handle."));
}

TEST_F(ContactsTest, AVadovAddedByAnAtNameInAnyCaseIsInsertedOnce) {
  // Seeds alice's document again, this time without vadovIds, so the list begins empty instead of
  // with bob.
  db.seed("users/" + alice->uid, {{"uid", alice->uid}, {"displayName", "Alice"}});
  openContacts();
  EXPECT_TRUE(showsText(window, "No contacts loaded"));
  const std::int64_t before = shared().counter;
  addVadov("bob", "");  // the name serves as the username
  EXPECT_EQ(shared().counter, before + 1) << "the dialog took a local id";
  ASSERT_EQ(shared().contacts.size(), 1u);
  // The local id taken by the dialog does not end up on the contact: the entry carries bob's uid
  // from the backend.
  EXPECT_EQ(shared().contacts.front().id, bob->uid);
  EXPECT_FALSE(shared().contacts.front().local) << "the backend's contact, not the typed one";
  EXPECT_TRUE(listed(bob->uid));

  // The capitals and the at sign must both be set aside to reach the handle "bob". The different
  // display name must not make him a second contact.
  addVadov("Bobby", "@BOB");
  EXPECT_FALSE(snackBarSays("Vadov was not added. Check the community username.")) << "found as bob";
  EXPECT_EQ(shared().contacts.size(), 1u) << "already listed";
  // Reads the stored document rather than the page, to show that the backend's list also holds bob
  // once after two additions.
  const platform::Json vadov = db.document("users/" + alice->uid)->plain()["vadovIds"];
  EXPECT_EQ(vadov, platform::Json::array({bob->uid}));

  addVadov("Nobody", "no such name");
  EXPECT_TRUE(snackBarSays("Vadov was not added. Check the community username."));
  // A name that resolves to nobody must not leave a local entry behind in place of the Vadov.
  EXPECT_EQ(shared().contacts.size(), 1u);
}

TEST_F(ContactsTest, TheDialogWantsANameAndACancelledOneAddsNothingButTakesAnId) {
  openContacts();
  const std::int64_t before = shared().counter;
  press(window, "vesh-contact-add");
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(window, "vesh-contact-save") != nullptr; }, "the dialog"));
  // Saved with nothing typed, which must bring the validation sentence and leave the dialog open
  // for the cancel below.
  press(window, "vesh-contact-save");
  ASSERT_TRUE(pumpUntil([&] { return showsText(window, "Add a name before keeping this local contact."); }, "validation"));
  press(window, "vesh-contact-cancel");
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(window, "vesh-contact-save") == nullptr; }, "the dialog closes"));
  // One dialog costs one id, although it was refused once and then cancelled. The gap in the
  // numbering is expected.
  EXPECT_EQ(shared().counter, before + 1);
  EXPECT_EQ(shared().contacts.size(), 1u);
}

TEST_F(ContactsTest, AContactIsNotKeptWhileItsNoteSettles) {
  // Taken by reference, because the test has to switch holding on and off in the runner that the
  // fields really use.
  auto& runner = underCorrection().adaptive.runner;
  openContacts();
  press(window, "vesh-contact-add");
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(window, "vesh-contact-note") != nullptr; }, "the dialog"));
  diro::testing::typeInto(find<Gtk::Widget>(window, "vesh-contact-name"), "Bob");
  diro::testing::typeInto(find<Gtk::Widget>(window, "vesh-contact-note"), "Met");
  // Switched on after the typing and just before the save, so the held work is what the save waits
  // for.
  runner.hold = true;
  press(window, "vesh-contact-save");
  ASSERT_TRUE(pumpUntil([&] { return !runner.held.empty(); }, "the note settling"));
  // Changes the note between the start of the save and the end of its settling. The held result
  // then belongs to "Met", while the field reads "Met at church".
  typeAtTheEnd(find<Gtk::Widget>(window, "vesh-contact-note"), " at church");
  runner.releaseHeld();
  ASSERT_TRUE(pumpUntil([&] { return showsText(window, "Your note is still changing. Try again when ready."); },
                        "the refusal"));
  EXPECT_NE(maybeFind(window, "vesh-contact-save"), nullptr) << "the dialog stays";
  // Bob from the seeded list is the one contact; the half-settled one was not added.
  EXPECT_EQ(shared().contacts.size(), 1u);
}

TEST_F(ContactsTest, ThePrayerButtonOpensTheThreadInPrayerMode) {
  openContacts();
  press(window, "vesh-contact-prayer-" + bob->uid);
  ASSERT_TRUE(pumpUntil([&] { return topIs("vesh-thread-page"); }, "the thread"));
  pumpFrames();
  EXPECT_TRUE(showsText(window, "Prayer Mode ON"));
  // The thread is reached through its route so that its mode can be asked directly, besides the
  // text on the screen.
  auto top = std::dynamic_pointer_cast<ui::PageRoute>(navigator.currentRoute());
  auto* thread = dynamic_cast<VeshThreadPage*>(top->page());
  ASSERT_NE(thread, nullptr);
  EXPECT_TRUE(thread->prayerMode());
  // The prayer button opened bob's existing conversation, which now stands first in the shared
  // list.
  EXPECT_EQ(shared().conversations.front().id, kChat);
  popTop();
  auto& page = pageOf<VeshContactsPage>("vesh-contacts-page");
  // Empty again after the thread has been opened and left. A value that stayed behind would keep
  // other taps from opening anything.
  EXPECT_EQ(page.openingContact(), "");

  // A tap on the card opens the same conversation, which keeps its place in the list.
  shared().conversations.insert(shared().conversations.begin(), DiroConversationSummary{"c0", "Carol", "", "carol"});
  press(window, "vesh-contact-open-" + bob->uid);
  ASSERT_TRUE(pumpUntil([&] { return topIs("vesh-thread-page"); }, "the thread"));
  // Carol was put in front so that a move would show: had bob's conversation been lifted to the
  // top, "c0" would no longer be first. The size of two rules out a duplicate.
  EXPECT_EQ(shared().conversations.front().id, "c0");
  EXPECT_EQ(shared().conversations.size(), 2u);
}

TEST_F(ContactsTest, ALocalContactOpensItsSheetAndOffersNoCalendarOrPrayer) {
  openContacts();
  shared().contacts.push_back(kLocal);
  // Three small letters match the start of "Miriam", and typing them also makes the page list the
  // contact pushed above.
  search("mir");
  EXPECT_TRUE(showsText(window, "ON THIS PHONE"));
  // Both buttons need an account on the other side, which a contact kept on the phone does not
  // have.
  EXPECT_EQ(maybeFind(window, "vesh-contact-prayer-" + kLocal.id), nullptr);
  EXPECT_EQ(maybeFind(window, "vesh-contact-calendar-" + kLocal.id), nullptr);
  EXPECT_TRUE(showsText(window, "Choir on Sunday")) << "no handle: the note alone";
  press(window, "vesh-contact-open-" + kLocal.id);
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(window, "vesh-contact-sheet-name") != nullptr; }, "the sheet"));
  EXPECT_TRUE(showsText(window, "This contact is kept on this phone for this session."));
  EXPECT_FALSE(navigator.currentRoute()->isPage()) << "the sheet, no conversation";
  // The sheet is a route of its own on top of the two entries that are there with the contacts
  // page alone.
  EXPECT_EQ(navigator.history().size(), 3u);
}

TEST_F(ContactsTest, TheCalendarButtonOpensTheFriendsCalendar) {
  openContacts();
  press(window, "vesh-contact-calendar-" + bob->uid);
  ASSERT_TRUE(pumpUntil([&] { return topIs("friend-calendar-page"); }, "the calendar"));
  EXPECT_EQ(navigator.currentRoute()->settings().name, "friend-calendar") << "a standard page route";
}

TEST_F(ContactsTest, OneContactOpensAtATime) {
  // The conversation cannot begin until the test completes this gate, which keeps the first
  // opening unfinished for as long as needed.
  auto gate = std::make_shared<platform::Completer<void>>();
  auto begun = std::make_shared<int>(0);
  // A copy, so that alice's own adapter keeps its real function while the page is given the held
  // one.
  DiroSocialAdapter held = alice->adapter;
  held.beginConversationByUid = [gate, begun, real = *alice->adapter.beginConversationByUid](std::string uid) {
    // Counted before the wait, so a second attempt would show at once even though the gate is
    // still closed.
    ++*begun;
    return heldSummary(gate, real, std::move(uid));
  };
  // Must come before the page is opened, so that the page works with the held adapter from the
  // start.
  connect(held);
  auto& page = openContacts();
  shared().contacts.push_back(kLocal);
  // A single space matches all contacts, so this brings the local one into view without hiding
  // bob.
  search(" ");
  press(window, "vesh-contact-open-" + bob->uid);
  drainLoads();
  ASSERT_EQ(page.openingContact(), bob->uid);
  // While one conversation is opening, the prayer button for the same contact is disabled too,
  // since it would begin the conversation a second time.
  EXPECT_FALSE(find<Gtk::Button>(window, "vesh-contact-prayer-" + bob->uid).get_sensitive());
  press(window, "vesh-contact-open-" + bob->uid);
  drainLoads();
  EXPECT_EQ(*begun, 1) << "the second tap does nothing";
  // A local contact's sheet opens all the same.
  press(window, "vesh-contact-open-" + kLocal.id);
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(window, "vesh-contact-sheet-name") != nullptr; }, "the sheet"));
  overlayHost();
  // Takes the sheet away again, leaving the contacts page on top before the held opening is
  // allowed to finish.
  navigator.pop();
  // Completing the gate lets the first tap go through to its thread; the sheet opened in between
  // has not cancelled it.
  gate->complete();
  ASSERT_TRUE(pumpUntil([&] { return topIs("vesh-thread-page"); }, "the thread"));
}

TEST_F(ContactsTest, AConversationThatCannotBeBegunSaysSo) {
  DiroSocialAdapter refusing = alice->adapter;
  refusing.beginConversationByUid = [](std::string) { return someoneElse(); };
  connect(refusing);
  auto& page = openContacts();
  press(window, "vesh-contact-open-" + bob->uid);
  ASSERT_TRUE(pumpUntil([&] { return snackBarSays("Could not open this conversation. Try again."); }, "refusal"));
  // A failed opening must release the contact as a successful one does, or it could not be tried
  // again.
  EXPECT_EQ(page.openingContact(), "");
  // No thread was pushed for the wrong person.
  EXPECT_EQ(navigator.history().size(), 2u);
}

// The prayer page.

class PrayerTest : public ContactsTest {
 public:
  // Takes the way alice takes, through the hub's further entries, so the page gets the hub's
  // shared state and not one made by the test.
  VeshPrayerPage& openPrayer() {
    openHub(DiroSocialSection::more);
    findRow(window, "vesh-more-prayer");
    press(window, "vesh-more-prayer-card");
    EXPECT_TRUE(pumpUntil([&] { return topIs("vesh-prayer-page"); }, "the prayer page"));
    pumpFrames();
    auto top = std::dynamic_pointer_cast<ui::PageRoute>(navigator.currentRoute());
    return *dynamic_cast<VeshPrayerPage*>(top->page());
  }
  Gtk::ComboBoxText& audience() { return find<Gtk::ComboBoxText>(window, "vesh-prayer-audience"); }
  void choose(const std::string& name) {
    auto& list = audience();
    // Scrolls one entry at a time, as a user would, and gives up after five steps. The name must
    // lie below the active one: from "Private", "Bob" is one step away.
    for (int step = 0; step < 5 && list.get_active_text() != name; ++step) {
      diro::testing::scroll(list, 1);
      pumpFrames();
    }
    ASSERT_EQ(list.get_active_text(), name);
  }
  std::vector<std::string> recipients() {
    std::vector<std::string> names;
    for (const Gtk::TreeRow& row : audience().get_model()->children()) {
      Glib::ustring text;
      // Column 0 of a ComboBoxText model holds the visible text, so these are the names on offer,
      // not the uids behind them.
      row.get_value(0, text);
      names.push_back(text);
    }
    return names;
  }
  // Replaces the whole prayer. It pumps no frames, so callers wait for the status or another
  // visible change themselves.
  void write(const std::string& text) {
    auto& field = find<Gtk::Widget>(window, "vesh-prayer-body");
    dynamic_cast<ui::EditableText&>(field).controller().clear();
    diro::testing::typeInto(field, text);
  }
};

TEST_F(PrayerTest, SharingIsOffWithPrivateAndLocalContactsAreNeverOffered) {
  openHub();
  // Added while the hub is open, which is then closed and opened anew by openPrayer(). The contact
  // is therefore in the session's shared state when the recipients are built.
  shared().contacts.push_back(kLocal);
  popTop();
  VeshPrayerPage& page = openPrayer();
  EXPECT_EQ(recipients(), (std::vector<std::string>{"Private", "Bob"}));
  EXPECT_EQ(page.recipient(), "Private");
  EXPECT_FALSE(find<Gtk::Button>(window, "vesh-prayer-share").get_sensitive());
  choose("Bob");
  // The list shows names, but recipient() gives the uid of the person chosen. "Private" is the one
  // value that reads the same in both.
  EXPECT_EQ(page.recipient(), bob->uid);
  EXPECT_TRUE(find<Gtk::Button>(window, "vesh-prayer-share").get_sensitive());
}

TEST_F(PrayerTest, KeepingTwiceRecordsTwoDraftsWithTheirRecipientAndTheTextStays) {
  VeshPrayerPage& page = openPrayer();
  (void)page;
  write("Lord, keep us");
  press(window, "vesh-prayer-save");
  ASSERT_TRUE(pumpUntil([&] { return shownStatus() == "Prayer kept on this phone for this session."; }, "kept"));
  choose("Bob");
  press(window, "vesh-prayer-save");
  // Waits for the count and not for the status, because the sentence from the first keeping is
  // still on the screen and would match at once.
  ASSERT_TRUE(pumpUntil([&] { return shared().prayerDrafts.size() == 2u; }, "kept again"));
  EXPECT_EQ(shared().prayerDrafts[0], (DiroPrayerDraft{"Lord, keep us", "Private"}));
  // The same text is kept a second time as a new entry, with bob's uid as its recipient. Drafts
  // are appended, not replaced.
  EXPECT_EQ(shared().prayerDrafts[1], (DiroPrayerDraft{"Lord, keep us", bob->uid}));
  EXPECT_EQ(dynamic_cast<ui::EditableText&>(find<Gtk::Widget>(window, "vesh-prayer-body")).controller().text(),
            "Lord, keep us");
  // Choosing bob and keeping the prayer is still no sending; that takes the share button.
  EXPECT_EQ(backend.calls(kSend).size(), 0u);

  write("   ");
  press(window, "vesh-prayer-save");
  ASSERT_TRUE(pumpUntil([&] { return shownStatus() == "Write a prayer before keeping it private."; }, "blank"));
  // Spaces alone count as an empty prayer, so the two earlier drafts are all there is.
  EXPECT_EQ(shared().prayerDrafts.size(), 2u);

  // Back within the session: the text returns, the recipient is "Private" again.
  write("Stay with us");
  popTop();
  VeshPrayerPage& again = openPrayer();
  // A recipient chosen earlier is deliberately not restored, so a returning text cannot be shared
  // without choosing again.
  EXPECT_EQ(again.recipient(), "Private");
  EXPECT_EQ(dynamic_cast<ui::EditableText&>(find<Gtk::Widget>(window, "vesh-prayer-body")).controller().text(),
            "Stay with us");
}

TEST_F(PrayerTest, ASharedPrayerGoesToTheVadovsConversationAndAnUnconfirmedOneStays) {
  openPrayer();
  write(" Peace over your home ");
  choose("Bob");
  press(window, "vesh-prayer-share");
  ASSERT_TRUE(pumpUntil([&] { return shownStatus() == "Prayer sent."; }, "the share"));
  ASSERT_EQ(backend.calls(kSend).size(), 1u);
  // The spaces typed around the prayer are trimmed before it is sent.
  EXPECT_EQ(backend.calls(kSend)[0].data["text"], "Peace over your home");
  EXPECT_EQ(backend.calls(kSend)[0].data["isPrayer"], true);
  EXPECT_EQ(backend.calls(kSend)[0].data["chatId"], kChat);
  // Cleared once the sending is confirmed. The refusal below leaves the text in place instead, so
  // that nothing written is lost.
  EXPECT_EQ(shared().prayerText, "");

  // bob left her Vadov List on the backend: the adapter refuses, the page says its own words.
  db.seed("users/" + alice->uid, {{"uid", alice->uid}, {"displayName", "Alice"}});
  // The page stayed open with bob chosen, so the share button still works although he is no longer
  // in the stored list.
  write("Again");
  press(window, "vesh-prayer-share");
  ASSERT_TRUE(pumpUntil([&] { return shownStatus() == "The private message was not confirmed. Your prayer remains private."; },
                        "the refusal"));
  EXPECT_EQ(shared().prayerText, "Again");
  // Still the one call of the first share: the refusal came before anything was sent.
  EXPECT_EQ(backend.calls(kSend).size(), 1u);
  EXPECT_TRUE(find<Gtk::Button>(window, "vesh-prayer-save").get_sensitive()) << "no longer busy";
  EXPECT_TRUE(showsText(window, "SHARE PRAYER"));
}

TEST_F(PrayerTest, NothingIsKeptOrSentWhileThePrayerSettles) {
  auto& runner = underCorrection().adaptive.runner;
  openPrayer();
  write("Morning");
  choose("Bob");
  // Keeping and sharing must obey the same rule. The second round starts from the text the first
  // one left, "Morning light", and adds to it again.
  for (const char* button : {"vesh-prayer-save", "vesh-prayer-share"}) {
    SCOPED_TRACE(button);
    // Has to be on before the press, or the settling could finish before the test has changed the
    // text.
    runner.hold = true;
    press(window, button);
    ASSERT_TRUE(pumpUntil([&] { return !runner.held.empty(); }, "the prayer settling"));
    typeAtTheEnd(find<Gtk::Widget>(window, "vesh-prayer-body"), " light");
    runner.releaseHeld();
    ASSERT_TRUE(pumpUntil([&] { return shownStatus() == "Your draft is still changing. Try again when ready."; },
                          "the refusal"));
    // Off again before the next round, so that only what the next press starts is held.
    runner.hold = false;
  }
  EXPECT_TRUE(shared().prayerDrafts.empty());
  EXPECT_EQ(backend.calls(kSend).size(), 0u);
}

}  // namespace
}  // namespace diro::messenger
