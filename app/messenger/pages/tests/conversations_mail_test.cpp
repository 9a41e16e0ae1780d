// The hub's conversations section and its mail centre as alice meets them: the search, the
// new conversation dialog and beginning a conversation by username; the session-only mail
// drafts, which never leave the phone.

#include "hub_fixture.h"

#include <diro/messenger/pages/mail_center.h>
#include <diro/ui/editable_text.h>

namespace diro::messenger {
namespace {

using diro::testing::find;
using diro::testing::findRow;
using diro::testing::maybeFind;
using diro::testing::press;
using diro::testing::pumpUntil;
using diro::testing::showsText;

class ConversationsTest : public ::testing::Test, public HubFixture {
 public:
  // Adds two conversations to bob's, making three. The search at the end makes the section list
  // the ones pushed straight into the shared state.
  void openConversations() {
    openHub(DiroSocialSection::conversations);
    shared().conversations.push_back({"c2", "Ruth and Naomi", "see you at the well", std::nullopt});
    shared().conversations.push_back({"c3", "Elders", "", std::nullopt});
    search("");
  }
  void search(const std::string& text) {
    auto& field = find<Gtk::Widget>(window, "vesh-conversation-search");
    dynamic_cast<ui::EditableText&>(field).controller().clear();
    // An empty search is typed as one space. It matches all conversations, and it is still an edit
    // that the section reacts to.
    diro::testing::typeInto(field, text.empty() ? " " : text);
    pumpFrames();
  }
  bool listed(const std::string& id) { return maybeFind(window, "vesh-conversation-" + id) != nullptr; }
  // The order of the shared list, whether or not a search hides some of its entries.
  std::vector<std::string> order() {
    std::vector<std::string> ids;
    for (const DiroConversationSummary& c : shared().conversations) ids.push_back(c.id);
    return ids;
  }
  // Returns as soon as the button is pressed. What follows differs between callers, so each one
  // waits for its own outcome, the thread or the refusal.
  void beginWith(const std::string& name) {
    press(window, "vesh-new-conversation");
    ASSERT_TRUE(pumpUntil([&] { return maybeFind(window, "vesh-new-conversation-name") != nullptr; }, "the dialog"));
    diro::testing::typeInto(find<Gtk::Widget>(window, "vesh-new-conversation-name"), name);
    press(window, "vesh-new-conversation-create");
  }
};

TEST_F(ConversationsTest, ASearchInCapitalsFindsTitlesAndLastMessagesInSmallLetters) {
  openConversations();
  EXPECT_TRUE(listed(kChat) && listed("c2") && listed("c3")) << "spaces match every conversation";
  // "Elders" has an empty last message, and its row shows this text in the gap.
  EXPECT_TRUE(showsText(window, "Open conversation")) << "no last message";
  search("NAOMI");
  // Found by its title, while "THE WELL" below is found by the last message of the same
  // conversation. Neither is typed in the case it is stored in.
  EXPECT_TRUE(listed("c2"));
  EXPECT_FALSE(listed(kChat) || listed("c3"));
  search("THE WELL");
  EXPECT_TRUE(listed("c2"));
  EXPECT_FALSE(listed("c3"));
  search("nothing like it");
  EXPECT_TRUE(showsText(window, "No conversation matches"));
  EXPECT_TRUE(showsText(window, "Try another name or phrase."));
  press(window, "vesh-conversation-search-clear");
  pumpFrames();
  EXPECT_TRUE(listed(kChat) && listed("c3"));
}

TEST_F(ConversationsTest, WithoutConversationsTheListSaysHowToBegin) {
  openHub(DiroSocialSection::conversations);
  // Emptied after the hub has loaded, since bob's conversation would otherwise be there.
  shared().conversations.clear();
  search("");
  EXPECT_TRUE(showsText(window, "No conversations yet"));
}

TEST_F(ConversationsTest, BeginningAListedConversationKeepsItsPlaceAndOpensItsThread) {
  openConversations();
  shared().conversations.insert(shared().conversations.begin(), DiroConversationSummary{"c0", "Carol", "", "carol"});
  const std::vector<std::string> before = order();
  // Carol has pushed bob's conversation to the second place, so a move to the front would change
  // the order.
  ASSERT_EQ(before[1], kChat);
  // The spaces and the capital must not matter: this has to resolve to the username "bob".
  beginWith("  Bob  ");
  ASSERT_TRUE(pumpUntil([&] { return topIs("vesh-thread-page"); }, "the thread"));
  // Compares the whole list, so it catches a second entry for bob as well as a change of place.
  EXPECT_EQ(order(), before);
  popTop();
  EXPECT_TRUE(listed(kChat));
}

TEST_F(ConversationsTest, AnEmptyDialogIsRefusedUntilALetterIsTyped) {
  openConversations();
  press(window, "vesh-new-conversation");
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(window, "vesh-new-conversation-create") != nullptr; }, "the dialog"));
  press(window, "vesh-new-conversation-create");
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(window, "vesh-new-conversation-validation") != nullptr; }, "refusal"));
  EXPECT_TRUE(showsText(window, "Add a name or address before creating this conversation draft."));
  diro::testing::typeInto(find<Gtk::Widget>(window, "vesh-new-conversation-name"), "b");
  pumpFrames();
  // The first letter removes the refusal at once, without another press of the button.
  EXPECT_EQ(maybeFind(window, "vesh-new-conversation-validation"), nullptr);
  press(window, "vesh-new-conversation-cancel");
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(window, "vesh-new-conversation-name") == nullptr; }, "closed"));
  // The dialog's route is gone and no thread took its place.
  EXPECT_EQ(navigator.history().size(), 2u);
}

TEST_F(ConversationsTest, ANameThatResolvesToNobodySaysSo) {
  openConversations();
  beginWith("stranger");
  ASSERT_TRUE(pumpUntil([&] { return snackBarSays("Could not resolve or open this community conversation."); },
                        "the refusal"));
  // The three from openConversations() and no entry for the name that was not found.
  EXPECT_EQ(shared().conversations.size(), 3u);
}

// The mail centre.

class MailCenterTest : public ConversationsTest {
 public:
  void openMail() { openHub(DiroSocialSection::mail); }
  void compose() {
    press(window, "vesh-mail-compose");
    // Waits for the route to be on top before the frames are pumped, so that callers find the
    // fields of the compose page.
    ASSERT_TRUE(pumpUntil([&] { return topIs("vesh-compose-mail-page"); }, "the compose page"));
    pumpFrames();
  }
  // An empty text clears the field and types nothing, which lets a table of cases blank what the
  // case before it wrote.
  void fill(const std::string& key, const std::string& text) {
    auto& field = find<Gtk::Widget>(window, key);
    dynamic_cast<ui::EditableText&>(field).controller().clear();
    if (!text.empty()) diro::testing::typeInto(field, text);
  }
  // The text comes back with a line break at its end, so the expected strings carry one too.
  std::string segment(const std::string& key) { return diro::testing::textOf(find<Gtk::Widget>(window, key)); }
};

TEST_F(MailCenterTest, TheInboxAlwaysCountsNothingAndSaysItIsClear) {
  openMail();
  EXPECT_EQ(segment("vesh-mail-inbox"), "Inbox  0\n");
  EXPECT_EQ(segment("vesh-mail-drafts"), "Drafts  0\n");
  EXPECT_TRUE(showsText(window, "Inbox is clear"));
  press(window, "vesh-mail-drafts");
  drainLoads();
  EXPECT_TRUE(showsText(window, "No saved drafts"));
}

TEST_F(MailCenterTest, KeepingOneComposePageTwiceLeavesOneCardFirst) {
  // An older draft with an id of its own, there to show that the new one goes in front and leaves
  // it untouched.
  shared().mailDrafts.push_back({"mail-local-0", "Miriam", "Older", ""});
  openMail();
  compose();
  fill("vesh-mail-recipient", " Ruth ");
  fill("vesh-mail-subject", "Harvest");
  press(window, "vesh-mail-save-draft");
  ASSERT_TRUE(pumpUntil([&] { return shownStatus() == "Mail draft kept for this session."; }, "kept"));
  fill("vesh-mail-subject", "Harvest supper ");
  fill("vesh-mail-body", "  Bring bread  ");
  press(window, "vesh-mail-save-draft");
  // The status from the first keeping already reads the same, so waiting for it would prove
  // nothing. The pending work is run to its end instead.
  drainLoads();
  // Two saves from one compose page make one draft, because the page keeps its id; the other entry
  // is the older one.
  ASSERT_EQ(shared().mailDrafts.size(), 2u);
  EXPECT_EQ(shared().mailDrafts[0], (DiroMailDraft{"mail-local-1", "Ruth", "Harvest supper", "Bring bread"}))
      << "the latest texts, trimmed";
  popTop();
  press(window, "vesh-mail-drafts");
  drainLoads();
  // The count includes the older draft and the one that was saved twice.
  EXPECT_EQ(segment("vesh-mail-drafts"), "Drafts  2\n");
  EXPECT_TRUE(showsText(window, "Harvest supper"));
  EXPECT_TRUE(showsText(window, "To Ruth"));
  EXPECT_TRUE(showsText(window, "LOCAL DRAFT"));

  // A card opens its draft; a new compose page takes a new id.
  press(window, "vesh-mail-draft-open-mail-local-1");
  ASSERT_TRUE(pumpUntil([&] { return topIs("vesh-compose-mail-page"); }, "the draft"));
  pumpFrames();
  EXPECT_EQ(dynamic_cast<ui::EditableText&>(find<Gtk::Widget>(window, "vesh-mail-subject")).controller().text(),
            "Harvest supper");
}

TEST_F(MailCenterTest, SendMailNeverSendsAndSaysWhatIsMissing) {
  openMail();
  compose();
  struct Case {
    const char* recipient;
    const char* subject;
    const char* body;
    const char* says;
    // How many drafts are expected once the row has been tried, counting those left by the rows
    // before it.
    std::size_t drafts;
  };
  // The order of the rows matters, as they share one compose page. The blank first row keeps
  // nothing, the second makes the draft, and the later rows overwrite it, so the count stays at 1.
  const Case cases[] = {
      {"", "", "", "Add a recipient and a message before sending this mail.", 0},
      {"", "Only a subject", "", "Add a recipient and a message before sending this mail.", 1},
      {"Ruth", "", "", "Write a message before sending. Your recipient remains saved.", 1},
      {"", "", "Come soon", "Add a recipient before sending. Your message remains a draft.", 1},
      {"Ruth", "Visit", "Come soon", "Not sent. Connect the mail authority; the draft remains here.", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    fill("vesh-mail-recipient", c.recipient);
    fill("vesh-mail-subject", c.subject);
    fill("vesh-mail-body", c.body);
    press(window, "vesh-mail-send");
    ASSERT_TRUE(pumpUntil([&] { return shownStatus() == c.says; }, "the answer"));
    EXPECT_EQ(shared().mailDrafts.size(), c.drafts);
    EXPECT_TRUE(topIs("vesh-compose-mail-page")) << "the page stays";
  }
  // The last row's texts under the first id: one draft was rewritten through all the attempts.
  EXPECT_EQ(shared().mailDrafts.front(), (DiroMailDraft{"mail-local-1", "Ruth", "Visit", "Come soon"}));
  // Checks the sending and the saving function, since a draft put away on the backend would also
  // have left the phone.
  for (const char* function : {diro::testing::FakeMailbox::kSendMail, diro::testing::FakeMailbox::kSaveDraft}) {
    EXPECT_TRUE(backend.calls(function).empty()) << "nothing reaches " << function;
  }
}

TEST_F(MailCenterTest, ASearchFindsADraftByAWordOfItsBodyInAnyCase) {
  // "figs" stands in the body alone, so a match cannot come from the recipient or the subject.
  shared().mailDrafts.push_back({"mail-local-8", "Ruth", "Visit", "The figs are ripe"});
  shared().mailDrafts.push_back({"mail-local-9", "Boaz", "Fields", "Barley"});
  openMail();
  press(window, "vesh-mail-drafts");
  drainLoads();
  auto& field = find<Gtk::Widget>(window, "vesh-mail-search");
  diro::testing::typeInto(field, " FIGS ");
  drainLoads();
  // The number follows the search: two drafts are stored, one matches, and the segment says 1. The
  // spaces around the typed word are ignored.
  EXPECT_EQ(segment("vesh-mail-drafts"), "Drafts  1\n");
  EXPECT_NE(maybeFind(window, "vesh-mail-draft-mail-local-8"), nullptr);
  EXPECT_EQ(maybeFind(window, "vesh-mail-draft-mail-local-9"), nullptr);
}

TEST_F(MailCenterTest, WhileTheWritingSettlesNothingIsKept) {
  auto& runner = underCorrection().adaptive.runner;
  openMail();
  compose();
  fill("vesh-mail-body", "Grace");
  // Set after the body is typed, so that the press below starts the work that is held.
  runner.hold = true;
  press(window, "vesh-mail-save-draft");
  ASSERT_TRUE(pumpUntil([&] { return !runner.held.empty(); }, "the writing settling"));
  // The text moves on while the save waits. Once released, the result fits "Grace" but no longer
  // the field, and the save is refused.
  typeAtTheEnd(find<Gtk::Widget>(window, "vesh-mail-body"), " and peace");
  runner.releaseHeld();
  ASSERT_TRUE(pumpUntil([&] { return shownStatus() == "Your draft is still changing. Try again when ready."; },
                        "the refusal"));
  // Not even the earlier text is kept, so a draft never holds words that differ from those on the
  // page.
  EXPECT_TRUE(shared().mailDrafts.empty());
}

}  // namespace
}  // namespace diro::messenger
