// The wallet, mail centre, tutorial, Zazev and Vozad pages as their user meets them: what each
// refuses, what it keeps in the session, its back chain, and that none of them sends or stores
// anything.

#include "programs_pages_fixture.h"

#include <diro/programs/pages/native_acorn_page.h>
#include <diro/programs/pages/native_mail_center_page.h>
#include <diro/programs/pages/native_tutorial_page.h>
#include <diro/programs/pages/native_wallet_page.h>
#include <diro/programs/pages/native_zazev_page.h>
#include <diro/sound/os_sound_event.h>
#include <diro/testing/list_rows.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/text_field.h>

#include <gtest/gtest.h>
#include <gtkmm/clipboard.h>

#include <filesystem>
#include <optional>

namespace diro::programs {
namespace {

using namespace diro::programs::testing;

TEST(WalletPageTest, EveryFigureIsNotLoadedAndRefreshSendsNothing) {
  NothingStored nothingStored;
  PageScreen<DiroNativeWalletPage> screen;
  EXPECT_EQ(screen.title("wallet"), "Universal Wallet");
  // The notice does not exist until the first refresh, which makes its later count of one
  // meaningful.
  EXPECT_FALSE(screen.hasKey("wallet-status"));
  EXPECT_EQ(screen.text("wallet-balance-figure"), "UNAVAILABLE");
  EXPECT_EQ(screen.text("wallet-adapter-boundary-title"), "Wallet is in read-safe mode");
  for (const char* label : {"Technology", "Resources", "Total used", "Occupied storage", "Outbound transfer"}) {
    EXPECT_TRUE(screen.shows(label)) << label;
  }
  EXPECT_EQ(screen.count("wallet-list"), 1);
  const std::string shown = textOf(screen.screen());
  std::size_t notLoaded = 0;
  // Counts occurrences by searching on from one place after the last match. The phrase cannot
  // overlap itself, so no occurrence is counted twice or missed.
  for (std::size_t at = shown.find("Not loaded"); at != std::string::npos; at = shown.find("Not loaded", at + 1)) {
    ++notLoaded;
  }
  EXPECT_EQ(notLoaded, 5u) << "three tiles and two meters";

  // Taken before the two presses, to be compared with the total after them.
  const int sounds = screen.pressSounds();
  screen.tap("wallet-refresh");
  screen.tap("wallet-refresh");
  EXPECT_EQ(screen.text("wallet-status-text"),
            "Refresh checked the local boundary only. No account request was sent.");
  EXPECT_EQ(screen.count("wallet-status"), 1) << "one status notice";
  // Settles first, so that a sound arriving late would still be counted before the comparison.
  screen.settle();
  EXPECT_EQ(screen.pressSounds(), sounds) << "the refresh plays no press sound";

  screen.systemBack();
  EXPECT_EQ(screen.backs, 1) << "no inner views: the gesture leaves";
}

TEST(WalletPageTest, ANewLookBuildsTheRowsAgainInIt) {
  NothingStored nothingStored;
  PageScreen<DiroNativeWalletPage> screen({.appearance = page_services::DiroAppearance::dream});
  // Looks the card up anew at each call, because a changed look replaces the widget and a stored
  // reference would belong to the old one.
  const auto cardColour = [&screen] {
    return find<ui::DecoratedBox>(screen.screen(), "wallet-adapter-boundary").decoration().color;
  };
  const std::optional<ui::Argb> dream = cardColour();
  // Changes the appearance while the page is open; nothing is reopened, so the page itself must
  // rebuild its rows.
  screen.harness.appearance().setValue(page_services::DiroAppearance::awake);
  screen.settle();
  EXPECT_NE(cardColour(), dream) << "the card was built again in the awake colours";
  EXPECT_EQ(screen.text("wallet-balance-figure"), "UNAVAILABLE");
}

class MailScreen : public PageScreen<DiroNativeMailCenterPage> {
 public:
  using PageScreen::PageScreen;
  // Must start in the inbox, where the compose button is. It ends in the inbox when the three
  // fields hold text, and otherwise stays in the compose view with the refusal.
  void write(const std::string& recipient, const std::string& subject, const std::string& letter) {
    tap("mail-compose");
    type("mail-recipient", recipient);
    type("mail-subject", subject);
    type("mail-body", letter);
    tap("mail-keep-draft");
  }
  std::string status() { return text("mail-status-text"); }
};

TEST(MailCenterPageTest, ALetterNeedsRecipientSubjectAndText) {
  NothingStored nothingStored;
  MailScreen screen;
  EXPECT_EQ(screen.title("mail"), "Mail Center");
  // A subject of three spaces counts as missing. The refusal appears under the compose view's own
  // status key and not under the inbox's.
  screen.write("ada@example.org", "   ", "Dear Ada");
  EXPECT_EQ(screen.text("mail-compose-status-text"), "Recipient, subject, and letter are all required.");
  EXPECT_EQ(screen.title("mail"), "Write Letter") << "the compose view stays";

  // Back returns to the inbox without keeping the letter.
  screen.systemBack();
  // The gesture was used up by leaving the compose view, so the page's back action has not run
  // yet.
  EXPECT_EQ(screen.backs, 0);
  EXPECT_EQ(screen.title("mail"), "Mail Center");
  EXPECT_TRUE(screen.shows("No local letters yet. Write a letter to exercise the compose workflow without sending it."));
  EXPECT_FALSE(screen.hasKey("mail-draft-0"));
  screen.systemBack();
  EXPECT_EQ(screen.backs, 1) << "from the inbox the gesture leaves";
}

TEST(MailCenterPageTest, KeptLettersListNewestFirstAndOnlyUnderAll) {
  MailScreen screen;
  // Index 0 is the newest, so each new letter moves the earlier ones down: after three, First has
  // gone from 0 to 2.
  for (const char* subject : {"First", "Second", "Third"}) screen.write("ada@example.org", subject, "Body of a letter");
  EXPECT_EQ(screen.status(), "Letter kept in the session outbox. It was not delivered or uploaded.");
  EXPECT_EQ(screen.text("mail-draft-0-subject"), "Third");
  EXPECT_EQ(screen.text("mail-draft-1-subject"), "Second");
  EXPECT_EQ(screen.text("mail-draft-2-subject"), "First");
  EXPECT_FALSE(screen.hasKey("mail-draft-3"));
  EXPECT_EQ(screen.text("mail-draft-0-line"), "To ada@example.org · Body of a letter");

  // A filter hides the letters without removing them; choosing "all" below lists them again.
  screen.tap("mail-filter-os");
  EXPECT_FALSE(screen.hasKey("mail-draft-0")) << "the outbox is not a source";
  EXPECT_EQ(screen.text("mail-outbox-title"), "OS MAIL");
  EXPECT_EQ(screen.text("mail-outbox-text"), "No verified messages have been loaded for this source.");
  EXPECT_TRUE(screen.hasKey("mail-filter-vesh"));
  EXPECT_TRUE(screen.hasKey("mail-filter-zozada-vivo"));
  screen.tap("mail-filter-all");
  EXPECT_EQ(screen.text("mail-draft-0-subject"), "Third");

  // "Write a Letter" opens an empty form and clears the status.
  screen.tap("mail-compose");
  // The cast to a reference throws when the keyed widget is not a Gtk::Entry, so a wrong key
  // cannot pass as an empty field.
  EXPECT_EQ(dynamic_cast<Gtk::Entry&>(find(screen.screen(), "mail-subject-input")).get_text(), "");
  EXPECT_FALSE(screen.hasKey("mail-compose-status"));
  screen.systemBack();
  EXPECT_FALSE(screen.hasKey("mail-status"));

  // Kept under another filter, a letter is kept all the same and not listed.
  screen.tap("mail-filter-phone");
  screen.write("bob@example.org", "Fourth", "Another");
  EXPECT_EQ(screen.status(), "Letter kept in the session outbox. It was not delivered or uploaded.");
  EXPECT_EQ(screen.text("mail-outbox-title"), "PHONE MAIL");
  EXPECT_FALSE(screen.hasKey("mail-draft-0"));
}

TEST(MailCenterPageTest, ADraftOpensInItsDetailAndGoesWhenRemoved) {
  MailScreen screen;
  screen.write("ada@example.org", "Only", "The one letter");
  screen.tap("mail-draft-0");
  EXPECT_EQ(screen.title("mail"), "Letter Detail");
  // The heading shows the subject in capitals: Only becomes ONLY.
  EXPECT_EQ(screen.text("mail-detail-title"), "ONLY");
  EXPECT_EQ(screen.text("mail-detail-detail"), "To ada@example.org");
  EXPECT_EQ(screen.text("mail-detail-text"), "The one letter");
  EXPECT_FALSE(screen.hasKey("mail-status")) << "the detail view shows no status";

  // Back leaves the draft where it was.
  screen.systemBack();
  EXPECT_EQ(screen.title("mail"), "Mail Center");
  EXPECT_TRUE(screen.hasKey("mail-draft-0"));

  screen.tap("mail-draft-0");
  // Removing also closes the detail view, so the checks that follow are made in the inbox.
  screen.tap("mail-delete-draft");
  EXPECT_EQ(screen.title("mail"), "Mail Center");
  EXPECT_EQ(screen.status(), "Session draft removed.");
  EXPECT_FALSE(screen.hasKey("mail-draft-0"));
  EXPECT_TRUE(screen.shows("No local letters yet. Write a letter to exercise the compose workflow without sending it."));
}

class TutorialScreen : public PageScreen<DiroNativeTutorialPage> {
 public:
  using PageScreen::PageScreen;
  std::string status() { return text("tutorial-status-text"); }
  std::string step() { return text(stepKey() + "-title"); }
  // The current step is worked out from which step's key is on the screen, trying 1 to 3 in order,
  // and "none" means that no step was found.
  std::string stepKey() {
    for (int n = 1; n <= 3; ++n) {
      if (hasKey("tutorial-step-" + std::to_string(n))) return "tutorial-step-" + std::to_string(n);
    }
    return "none";
  }
  // The typed text sits in an inner entry whose key is the field's key with "-input" added.
  std::string field(const std::string& key) {
    return dynamic_cast<Gtk::Entry&>(find(screen(), key + "-input")).get_text();
  }
};

TEST(TutorialPageTest, EachStepRefusesAnEmptyNameAndTheLastSavesNothing) {
  NothingStored nothingStored;
  TutorialScreen screen;
  EXPECT_EQ(screen.step(), "STEP 1 OF 3");
  EXPECT_EQ(screen.text("tutorial-prompt"), "Hi! I'm the WORD! I am living and breathing. What's your name?");
  // Spaces alone count as no name, so the step does not change.
  screen.type("tutorial-name", "   ");
  screen.tap("tutorial-next-name");
  EXPECT_EQ(screen.status(), "Enter your name to continue.");
  EXPECT_EQ(screen.step(), "STEP 1 OF 3");

  screen.type("tutorial-name", "Ada");
  // Read back instead of written out as Ada, because the three spaces typed earlier may still
  // stand before it. What matters is that step 2 starts with the same text.
  const std::string typed = screen.field("tutorial-name");
  screen.tap("tutorial-next-name");
  EXPECT_EQ(screen.step(), "STEP 2 OF 3");
  EXPECT_FALSE(screen.hasKey("tutorial-status"));
  EXPECT_EQ(screen.field("tutorial-new-name"), typed) << "the name of step 1";

  // Cleared in step 2 it is refused there too; back to step 1 the sentence stays.
  Gtk::Widget& input = find(screen.screen(), "tutorial-new-name-input");
  diro::testing::tap(input);
  // Selects the whole text and deletes it, since typing adds to a field and cannot empty it.
  pressKey(input, GDK_KEY_a, GDK_CONTROL_MASK);
  pressKey(input, GDK_KEY_BackSpace);
  screen.tap("tutorial-next-new-name");
  EXPECT_EQ(screen.status(), "Enter your name to continue.");
  EXPECT_EQ(screen.step(), "STEP 2 OF 3");
  screen.systemBack();
  EXPECT_EQ(screen.step(), "STEP 1 OF 3");
  EXPECT_EQ(screen.status(), "Enter your name to continue.");

  // The keyboard's action goes on like the button.
  screen.type("tutorial-name", "Grace\n");
  EXPECT_EQ(screen.step(), "STEP 2 OF 3");
  // No typing is needed here: step 2 already holds the name carried over from step 1.
  screen.tap("tutorial-next-new-name");
  EXPECT_EQ(screen.step(), "STEP 3 OF 3");
  screen.tap("tutorial-save");
  EXPECT_EQ(screen.status(), "Enter your temple name to continue.");
  screen.type("tutorial-temple", "Salem");
  const std::string nothingSaved =
      "Preference writer is not connected. No name, temple name, or tutorial completion flag was saved.";
  // The second press must give the same answer, in the same step, with still a single status
  // notice.
  for (int press = 0; press < 2; ++press) {
    screen.tap("tutorial-save");
    EXPECT_EQ(screen.status(), nothingSaved);
    EXPECT_EQ(screen.step(), "STEP 3 OF 3");
    EXPECT_EQ(screen.count("tutorial-status"), 1);
  }
  EXPECT_EQ(screen.homes, 0) << "the home is not shown";

  screen.systemBack();
  EXPECT_EQ(screen.step(), "STEP 2 OF 3");
  screen.systemBack();
  // Two gestures have led from step 3 to step 2 and on to step 1 without leaving the page.
  EXPECT_EQ(screen.backs, 0);
  screen.systemBack();
  EXPECT_EQ(screen.backs, 1) << "back in step 1 leaves";
}

class ZazevScreen : public PageScreen<DiroNativeZazevPage> {
 public:
  using PageScreen::PageScreen;
  // Meant for a question on one line, since a line break in typed text is the Enter key and would
  // send it at once.
  void ask(const std::string& question) {
    type("zazev-question", question);
    tap("zazev-send");
  }
  // Puts `text` into the question field as a paste does (Enter would send it).
  void paste(const std::string& text) {
    // The clipboard is shared by the whole process, so what was in it before is overwritten.
    Gtk::Clipboard::get()->set_text(text);
    Gtk::Widget& input = find(screen(), "zazev-question-input");
    diro::testing::tap(input);
    pressKey(input, GDK_KEY_v, GDK_CONTROL_MASK);
    // Pasting in GTK is asynchronous: the text is requested first and arrives through the main
    // loop, so the field is not ready before this.
    settle();
  }
  std::string message(int index) {
    std::string shown = textOf(findRow(screen(), "zazev-message-" + std::to_string(index)));
    // Takes off a single line end at the back; breaks inside a message, as in the two-line
    // question, are kept.
    if (!shown.empty() && shown.back() == '\n') shown.pop_back();
    return shown;
  }
  // Counts upwards from 0 until a number is missing, so it relies on the messages being numbered
  // without gaps. The limit of 100 keeps the loop finite.
  int messages() {
    int count = 0;
    while (count < 100 && hasKey("zazev-message-" + std::to_string(count))) ++count;
    return count;
  }
};

TEST(ZazevPageTest, QuestionsStayLocalWithTheFixedReply) {
  NothingStored nothingStored;
  ZazevScreen screen;
  EXPECT_EQ(screen.messages(), 1);
  EXPECT_EQ(screen.message(0), DiroNativeZazevPage::kGreeting);

  screen.paste("  \n  ");
  screen.tap("zazev-send");
  EXPECT_EQ(screen.text("zazev-status-text"), "Write a question before keeping it.");
  EXPECT_EQ(screen.messages(), 1);

  // Taken after the refused send and before the accepted one, so a later rise belongs to the
  // accepted one.
  const int sounds = screen.pressSounds();
  screen.paste("  What is faith?\nAnd hope?  ");
  screen.tap("zazev-send");
  EXPECT_EQ(screen.text("zazev-status-text"), "Question kept locally. Nothing was sent to a service.");
  // Spaces around the question are trimmed, while the line break inside it stays.
  EXPECT_EQ(screen.message(1), "What is faith?\nAnd hope?");
  EXPECT_EQ(screen.message(2),
            "Your question is held in this session. Zazev’s authenticated service and selected fusion "
            "passages are not connected, so no answer has been invented.");
  EXPECT_EQ(dynamic_cast<ui::EditableText&>(find(screen.screen(), "zazev-question")).controller().text(), "");
  // The sound may come some time after the tap, so the test waits for the count to rise instead of
  // reading it once.
  EXPECT_TRUE(pumpUntil([&] { return screen.pressSounds() > sounds; }, "the send's press sound"));

  screen.paste("What is faith?\nAnd hope?");
  screen.tap("zazev-send");
  screen.ask("Again");
  // One greeting and three questions with a reply each: 1 + 3 × 2 = 7. Questions have the numbers
  // 1, 3 and 5, replies 2, 4 and 6.
  EXPECT_EQ(screen.messages(), 7);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(screen.count("zazev-message-" + std::to_string(i)), 1) << i;
  EXPECT_EQ(screen.message(3), screen.message(1)) << "the same question is kept twice";
  EXPECT_EQ(screen.text("zazev-status-text"), "Question kept locally. Nothing was sent to a service.");

  // The keyboard's send action keeps a question as the button does.
  screen.type("zazev-question", "By the keyboard\n");
  EXPECT_EQ(screen.messages(), 9);

  // The list stays where the user left it; it does not move to the newest message by itself.
  auto& list = find<ui::ListView>(screen.screen(), "zazev-message-list");
  scroll(list, 3);
  screen.settle();
  const double offset = list.scrollOffset();
  // Ends the test if the list did not scroll, because staying at offset 0 would say nothing about
  // keeping the user's place.
  ASSERT_GT(offset, 0);
  screen.ask("One more");
  EXPECT_EQ(screen.messages(), 11);
  EXPECT_NEAR(list.scrollOffset(), offset, 1);
}

TEST(ZazevPageTest, ReopeningShowsOnlyTheGreeting) {
  {
    ZazevScreen screen;
    screen.ask("Kept for now");
    // The greeting, the question and its reply. The block then closes this screen, and the
    // session's messages are expected to go with it.
    EXPECT_EQ(screen.messages(), 3);
  }
  ZazevScreen again;
  EXPECT_EQ(again.messages(), 1);
}

class AcornScreen : public PageScreen<DiroNativeAcornPage> {
 public:
  using PageScreen::PageScreen;
  std::string status() { return text("acorn-status-text"); }
};

TEST(AcornPageTest, ASearchSendsNothingAndSaysSo) {
  NothingStored nothingStored;
  AcornScreen screen;
  EXPECT_EQ(screen.title("acorn"), "Vozad");
  screen.type("acorn-search-field", "   ");
  screen.tap("acorn-search");
  EXPECT_EQ(screen.status(), "Enter a search first.");
  EXPECT_EQ(screen.title("acorn"), "Vozad");

  // Typing adds to the three spaces already there, so the field holds "   psalms " and the search
  // has to trim both ends.
  screen.type("acorn-search-field", "psalms ");
  screen.tap("acorn-search");
  EXPECT_EQ(screen.title("acorn"), "Vozad Search");
  // The heading shows the trimmed query in capitals, while the field further down keeps the text
  // exactly as it was typed.
  EXPECT_EQ(screen.text("acorn-results-title"), "PSALMS");
  EXPECT_EQ(screen.text("acorn-results-detail"), "No connected response");
  EXPECT_EQ(screen.text("acorn-results-text"), "No public result cards are available.");
  EXPECT_EQ(screen.status(), "Vozad Search is not connected. No query was sent and no results were created.");

  screen.systemBack();
  EXPECT_EQ(screen.title("acorn"), "Vozad");
  EXPECT_EQ(dynamic_cast<Gtk::Entry&>(find(screen.screen(), "acorn-search-field-input")).get_text(),
            "   psalms ") << "the field keeps its text";
  EXPECT_EQ(screen.status(), "Vozad Search is not connected. No query was sent and no results were created.");

  // The keyboard's search action searches as the button does.
  screen.type("acorn-search-field", "\n");
  // The line break adds no text: it submits what the field still holds from the earlier search.
  EXPECT_EQ(screen.title("acorn"), "Vozad Search");
  screen.systemBack();
  // Both gestures so far went from the results to the first view and not out of the page.
  EXPECT_EQ(screen.backs, 0);
}

TEST(AcornPageTest, LivingPagesAreWaitingAndTheBackChainEndsInLeaving) {
  AcornScreen screen;
  EXPECT_EQ(screen.text("acorn-open-living-pages-label"), "Living Pages (0)");
  screen.tap("acorn-open-living-pages");
  EXPECT_EQ(screen.title("acorn"), "Living Pages");
  EXPECT_EQ(screen.text("acorn-living-pages-title"), "YOUR LIVING PAGES ARE WAITING");
  EXPECT_TRUE(screen.shows("Open a public result and save it for a quiet path back."));
  EXPECT_TRUE(screen.shows("Durable public-page organizer"));
  screen.systemBack();
  EXPECT_EQ(screen.title("acorn"), "Vozad");
  screen.systemBack();
  EXPECT_EQ(screen.backs, 1);

  // A second screen is needed because the first one has already been left by its back action.
  AcornScreen other;
  other.tap("acorn-open-living-pages");
  other.tap("diro-phone-home");
  EXPECT_EQ(other.homes, 1) << "the home action leaves from any view";
}

// Each page in a phone's dream colours, in Blue Linen and Royal Glass by night on a phone, and on
// a tablet: every text readable.
TEST(PersonalPagesTest, ScreenshotsInEveryLook) {
  for (const auto& [name, look] : programLooks()) {
    SCOPED_TRACE(name);
    {
      // Each page has its own block, so its screen is closed before the next one opens in the same
      // look.
      PageScreen<DiroNativeWalletPage> wallet(look);
      wallet.tap("wallet-refresh");
      saveScreenshot(wallet.harness.window().window(), "wallet" + name);
    }
    {
      MailScreen mail(look);
      // A kept letter returns to the inbox, so the picture shows the list with the letter and the
      // status.
      mail.write("ada@example.org", "Sunday supper", "Bring the bread and the long table cloth, please.");
      saveScreenshot(mail.harness.window().window(), "mail-center" + name);
    }
    {
      TutorialScreen tutorial(look);
      // Pressed with the name still empty, so the picture includes the refusal and its text is
      // checked for readability too.
      tutorial.tap("tutorial-next-name");
      saveScreenshot(tutorial.harness.window().window(), "tutorial" + name);
    }
    {
      ZazevScreen zazev(look);
      zazev.ask("Where does the word hope first appear?");
      saveScreenshot(zazev.harness.window().window(), "zazev" + name);
    }
    {
      AcornScreen acorn(look);
      acorn.type("acorn-search-field", "psalms");
      acorn.tap("acorn-search");
      saveScreenshot(acorn.harness.window().window(), "acorn" + name);
    }
  }
}

}  // namespace
}  // namespace diro::programs
