// The profile programs' shared views and the Diagnostics & Settings program as their user meets
// them: the canonical page's back and home, the status tones, the keyed collection keeping a
// row while rows come above it, and the hub with System Settings, Temple Settings, RUD
// Diagnostics and Redez Azedaruz pushed over it.

#include "programs_pages_fixture.h"

#include "canonical_page.h"
#include "canonical_views.h"
#include "profile_collection.h"
#include "program_list.h"
#include "rud_pages.h"
#include "settings_pages.h"

#include <diro/platform/completer.h>
#include <diro/programs/pages/diagnostics_settings.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/window_input.h>
#include <diro/ui/keys.h>
#include <diro/university/pages/diro_redez_azedaruz_page.h>

#include <gtest/gtest.h>
#include <gtkmm/entry.h>
#include <gtkmm/switch.h>

#include <deque>

namespace diro::programs {
namespace {

using namespace diro::programs::testing;
using NoValueResult = DiroCanonicalAdapterResult<DiroNoValue>;

// A canonical page over a list that shows the given status rows.
class StatusPage : public Gtk::Box {
 public:
  // The text and tone are copied into the lookChanged lambda, because it can run again for a later
  // look, long after the constructor's parameters are gone. It reaches the list through this, so
  // it depends on the box still being there.
  StatusPage(std::function<void()> onBack, std::function<void()> onHome, std::string message, bool positive)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
    page_ = canonicalPageOverList(*this, "status-page-list", list_,
                                  {.title = "Status", .subtitle = "One sentence", .onBack = std::move(onBack),
                                   .onHome = std::move(onHome),
                                   .lookChanged = [this, message, positive](const ProgramLook& look) {
                                     // The row is described afresh from the look passed in and
                                     // replaces what the list held. Its key, status-line, is what
                                     // the tests look up, with "-text" added for the sentence.
                                     std::vector<ui::DescribedRow> shown;
                                     shown.push_back(canonicalStatusRow(look, "status-line", message, positive));
                                     list_->setRows(std::move(shown));
                                   }});
  }

 private:
  // Set through the canonicalPageOverList call and not deleted by this class; the lambda above
  // writes its rows through it.
  ProgramList* list_ = nullptr;
  // Members are destroyed before the base class, so the page object goes while the Gtk::Box it was
  // set up on is still whole.
  std::unique_ptr<CanonicalPage> page_;
};

// Each action gets a screen of its own, since either one takes the page off the screen and leaves
// nothing to try the other on. Checking both counters each time shows that the two actions are not
// crossed.
TEST(CanonicalViewsTest, TheBackGestureRunsTheBackActionAndDiroHomeTheHomeAction) {
  ProgramScreen screen;
  screen.open(std::make_unique<StatusPage>(screen.back(), screen.home(), "Ready to go.", true));
  EXPECT_EQ(screen.text("canonical-page-title"), "Status");
  EXPECT_TRUE(showsText(find(screen.screen(), "diro-phone-home"), "Diro Home"));
  screen.systemBack();
  EXPECT_EQ(screen.backs, 1);
  EXPECT_EQ(screen.homes, 0);
  EXPECT_FALSE(screen.pageShown());

  ProgramScreen again;
  again.open(std::make_unique<StatusPage>(again.back(), again.home(), "Ready to go.", true));
  again.tap("diro-phone-home");
  EXPECT_EQ(again.homes, 1);
  EXPECT_EQ(again.backs, 0);
  EXPECT_FALSE(again.pageShown());
}

// The adapter result is carried to the page in two parts: its message becomes the sentence and
// succeeded() becomes the tone. The second half opens a positive page to compare against.
TEST(CanonicalViewsTest, AnUnavailableSlotsSentenceShowsInTheAttentionTone) {
  const std::string sentence = "System Sounds are unavailable (not_ready).";
  const NoValueResult result = NoValueResult::unavailable(sentence);
  ProgramScreen screen;
  // The dereference relies on unavailable() having stored the sentence as the message. succeeded()
  // is false here, which is what makes the row's positive flag false.
  screen.open(std::make_unique<StatusPage>(screen.back(), screen.home(), *result.message, result.succeeded()));
  // This reference is used again for the pixel sample further down, so the first screen has to
  // stay open beside the second one.
  auto& status = find<CanonicalStatus>(screen.screen(), "status-line");
  EXPECT_FALSE(status.positive());
  EXPECT_EQ(screen.text("status-line-text"), sentence);

  ProgramScreen positive;
  positive.open(std::make_unique<StatusPage>(positive.back(), positive.home(), "Saved.", true));
  EXPECT_TRUE(find<CanonicalStatus>(positive.screen(), "status-line").positive());
  // The two tones are drawn differently.
  const ui::Argb attention = drawnPixel(status, 6, status.get_allocated_height() / 2);
  // Both samples use the same x of 6 and half of the widget's own height, so rows of unequal
  // height are still compared at matching places.
  auto& saved = find<CanonicalStatus>(positive.screen(), "status-line");
  EXPECT_NE(drawnPixel(saved, 6, saved.get_allocated_height() / 2), attention);
}

// A page listing records with a field in each row, over the keyed collection.
class CollectionPage : public Gtk::Box {
 public:
  // The list must be stored in list_ before describe() runs, because describe() hands the rows to
  // it. ids_ is already filled by the initialiser list at that point.
  explicit CollectionPage(std::vector<std::string> ids) : Gtk::Box(Gtk::ORIENTATION_VERTICAL), ids_(std::move(ids)) {
    auto list = std::make_unique<ProgramList>("collection-list");
    list_ = list.get();
    // release() ends the unique_ptr's ownership and Gtk::manage gives the list to the box, so it
    // lives as long as its container. list_ stays behind as a plain pointer for later calls.
    pack_start(*Gtk::manage(list.release()), Gtk::PACK_EXPAND_WIDGET);
    describe();
    show_all();
  }

  // Describes the whole collection again on the same list object. Whether a row's widget survives
  // is decided by its id, not by its place.
  void setIds(std::vector<std::string> ids) {
    ids_ = std::move(ids);
    // ids_ has to be replaced first: the row builder reads it by position when it runs, so a
    // position from the new rows must find the new ids.
    describe();
  }
  // Counts calls of the row builder rather than rows shown, so a row that is kept adds nothing to
  // it.
  int builds = 0;

 private:
  // Header, rows and footer are built up as separate lists and joined by profileCollection. The
  // builder holds this and not a copy of the ids, so it uses whatever ids_ contains when a row is
  // built.
  void describe() {
    std::vector<ui::DescribedRow> header;
    header.push_back({.key = "collection-title", .build = [] { return std::make_unique<Gtk::Label>("Notes"); }});
    std::vector<ui::DescribedRow> footer;
    footer.push_back({.key = "collection-end", .build = [] { return std::make_unique<Gtk::Label>("The end"); }});
    std::vector<ProfileCollectionRow> rows;
    // Id and content both come from the id alone. Row b is therefore described the same way at
    // position 0 of {b} and at position 1 of {a, b}, which lets it count as unchanged.
    for (const std::string& id : ids_) rows.push_back({.id = id, .content = id});
    list_->setRows(profileCollection(std::move(header), rows,
                                     [this](int position) -> std::unique_ptr<Gtk::Widget> {
                                       // Raised inside the builder so that the tests can tell a
                                       // kept row from one that was made again with the same look.
                                       ++builds;
                                       auto field = std::make_unique<Gtk::Entry>();
                                       // The position must lie inside the current ids_. With {a,
                                       // b}, position 1 gives the key field-b.
                                       ui::setKey(*field, "field-" + ids_[static_cast<std::size_t>(position)]);
                                       // Seven such rows ask for at least 840 pixels of height,
                                       // which gives the drag test a long list; -1 leaves the
                                       // width to the container.
                                       field->set_size_request(-1, 120);
                                       return field;
                                     },
                                     std::move(footer)));
  }

  std::vector<std::string> ids_;
  ProgramList* list_ = nullptr;
};

// With no ids the loop in describe() adds no rows and the collection consists of its two ends. The
// keys show that the header and footer rows exist, the texts that their own content was built into
// them.
TEST(ProfileCollectionTest, WithoutIdsTheHeaderAndFooterStillShow) {
  ProgramScreen screen;
  screen.open(std::make_unique<CollectionPage>(std::vector<std::string>{}));
  EXPECT_TRUE(screen.hasKey(kProfileCollectionHeaderKey));
  EXPECT_TRUE(screen.hasKey(kProfileCollectionFooterKey));
  EXPECT_TRUE(screen.shows("Notes"));
  EXPECT_TRUE(screen.shows("The end"));
}

// The typed text lives in the Gtk::Entry and not in the ids, so a rebuilt row would come back
// empty. The test compares widget addresses as well as text, once after a row is inserted above
// and once after it is removed.
TEST(ProfileCollectionTest, ARowKeepsItsFieldWhileRowsComeAndGoAboveIt) {
  ProgramScreen screen;
  auto& page = screen.open(std::make_unique<CollectionPage>(std::vector<std::string>{"b"}));
  // The address of this entry is the reference for both later comparisons.
  auto& field = find<Gtk::Entry>(findRow(screen.screen(), profileRowKey("b")), "field-b");
  screen.type("field-b", "kept text");
  // Taken after the page has opened, so the first build of row b is already included and the test
  // can look at the difference alone.
  const int builds = page.builds;

  // Moves b from position 0 to position 1 with a new row above it; the next setIds moves it back
  // to 0.
  page.setIds({"a", "b"});
  screen.settle();
  EXPECT_EQ(&find<Gtk::Entry>(findRow(screen.screen(), profileRowKey("b")), "field-b"), &field);
  EXPECT_EQ(field.get_text(), "kept text");
  page.setIds({"b"});
  screen.settle();
  EXPECT_EQ(&find<Gtk::Entry>(findRow(screen.screen(), profileRowKey("b")), "field-b"), &field);
  // Across both changes the builder runs once, for a. Row b adds nothing, neither when it moves
  // down nor when it moves up again.
  EXPECT_EQ(page.builds, builds + 1) << "only the new row a was built";
}

TEST(ProfileCollectionTest, DraggingTheListTakesTheKeyboardFocusAway) {
  ProgramScreen screen;
  screen.open(std::make_unique<CollectionPage>(std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g"}));
  auto& field = find<Gtk::Entry>(findRow(screen.screen(), profileRowKey("a")), "field-a");
  tap(field);
  screen.settle();
  // An assertion that ends the test, because the final check would prove nothing if the field had
  // never held the focus.
  ASSERT_TRUE(field.has_focus());

  // A finger drags the list up by a row, through the window system's picking.
  Gtk::Widget& row = findRow(screen.screen(), profileRowKey("c"), 0.5);
  // The drag begins on row c, away from the focused field in row a, so the press itself does not
  // land on that field.
  const WindowPoint middle = pointOnScreen(row);
  // The path is straight up: x stays the same and y falls by 200, more than the 120 a field asks
  // for.
  swipe(row, 7, middle, {middle.x, middle.y - 200}, 1000, 200, 8);
  screen.settle();
  EXPECT_FALSE(field.has_focus());
}

// Writers that answer only when the test lets them.
struct HeldWriter {
  // The requested values in call order. They are recorded before the wait, so a test can see what
  // was asked while no answer exists yet.
  std::vector<bool> values;
  // Calls still waiting, oldest first. The queued completer and the one the coroutine awaits are
  // copies, so this relies on both standing for the same answer.
  std::deque<platform::Completer<NoValueResult>> answers;

  // The returned function keeps a pointer to this object, so the HeldWriter must be alive whenever
  // a page calls it. Each call queues one completer and then waits on it.
  DiroCanonicalSettingWriter writer() {
    return [this](bool value) -> platform::Task<NoValueResult> {
      values.push_back(value);
      platform::Completer<NoValueResult> answer;
      answers.push_back(answer);
      // From here on the coroutine uses just its own local answer and not the captured pointer, so
      // the resumption needs nothing else from the lambda.
      co_return co_await answer;
    };
  }
  // Answers the oldest waiting call. At least one call must be waiting, because front() on an
  // empty deque is undefined. The entry leaves the queue before it is completed, so a call made in
  // response finds the queue already in order.
  void answer(NoValueResult result) {
    platform::Completer<NoValueResult> next = answers.front();
    answers.pop_front();
    next.complete(std::move(result));
  }
};

bool switchOn(ProgramScreen& screen, const std::string& key) { return find<Gtk::Switch>(screen.screen(), key).get_active(); }
// get_sensitive reads the switch's own flag and not the state of its parents, so this turns false
// when the switch itself is disabled.
bool switchEnabled(ProgramScreen& screen, const std::string& key) {
  return find<Gtk::Switch>(screen.screen(), key).get_sensitive();
}
// Relies on the naming rule that a switch keyed k sits in a row keyed k-row. The row is found
// first and the switch is then looked up inside it. It toggles, so the value afterwards depends on
// the value before.
void flip(ProgramScreen& screen, const std::string& key) {
  tap(find<Gtk::Switch>(findRow(screen.screen(), key + "-row"), key));
  screen.settle();
}

// The two settings get separate writers, so the test can see which was called and answer them
// independently. Both start on, which is why a flip asks for false.
TEST(SettingsPagesTest, AFlipShowsAtOnceAndDisablesBothSwitchesUntilTheWriterAnswers) {
  ProgramScreen screen;
  HeldWriter notification;
  HeldWriter bells;
  screen.open(std::make_unique<DiroSystemSettingsPage>(true, true, DiroCanonicalProfileAdapters{},
                                                       notification.writer(), bells.writer(), screen.home()));
  EXPECT_EQ(screen.text("canonical-page-title"), "System Settings");
  EXPECT_TRUE(screen.shows(
      "The Temple Bells switch is the same shared authority shown in Temple Settings. System Sounds remain independent."));
  flip(screen, "system-settings-temple-bells");
  // The writer has been asked exactly once and its completer is still queued, so the checks that
  // follow describe the page during the wait.
  EXPECT_EQ(bells.values, std::vector<bool>{false});
  EXPECT_FALSE(switchOn(screen, "system-settings-temple-bells"));
  EXPECT_FALSE(switchEnabled(screen, "system-settings-temple-bells"));
  // The notification writer was not called, yet its switch is disabled as well: one write in
  // flight blocks both.
  EXPECT_FALSE(switchEnabled(screen, "system-settings-notification-3d"));
  EXPECT_TRUE(find(screen.screen(), "system-settings-open-system-sounds").get_sensitive())
      << "the System Sounds card stays enabled while a write is in flight";

  // A positive answer is shown as it comes, in the positive tone; the switch keeps its value.
  bells.answer(NoValueResult::success("Stored."));
  screen.settle();
  EXPECT_TRUE(switchEnabled(screen, "system-settings-temple-bells"));
  EXPECT_TRUE(switchEnabled(screen, "system-settings-notification-3d"));
  EXPECT_EQ(screen.text("system-settings-status-text"), "Stored.");
  EXPECT_TRUE(find<CanonicalStatus>(screen.screen(), "system-settings-status").positive());

  // A failure leaves the page's copy as the user set it.
  flip(screen, "system-settings-notification-3d");
  // This queue holds the one call made by the flip just before; the bells writer was answered
  // earlier and is not involved.
  notification.answer(NoValueResult::failed("Not stored."));
  screen.settle();
  EXPECT_FALSE(switchOn(screen, "system-settings-notification-3d"));
  EXPECT_EQ(screen.text("system-settings-status-text"), "Not stored.");
  EXPECT_FALSE(find<CanonicalStatus>(screen.screen(), "system-settings-status").positive());
}

// The writer is declared outside the block so that it outlives the page. The call is still waiting
// when the screen is destroyed, and its answer then arrives with no page to show it.
TEST(SettingsPagesTest, AnAnswerAfterThePageClosedIsDropped) {
  HeldWriter bells;
  {
    ProgramScreen screen;
    screen.open(std::make_unique<DiroTempleSettingsPage>(true, bells.writer(), screen.home()));
    EXPECT_EQ(screen.text("temple-settings-bells-subtitle"), "Harmony engine active · Bells ON");
    flip(screen, "temple-settings-bells");
    EXPECT_EQ(screen.text("temple-settings-bells-subtitle"), "Harmony engine sleeping · Bells OFF");
    // Still disabled, so the write is pending when the block ends; otherwise there would be
    // nothing left to answer late.
    EXPECT_FALSE(switchEnabled(screen, "temple-settings-bells"));
  }
  bells.answer(NoValueResult::success("Late."));
  // The screen that normally settles the loop is gone, so the loop is drained directly and
  // whatever the answer set off runs within this test.
  platform::drainMainLoop();
}

// The program as the registry opens it, with its back and home actions.
class HubScreen : public ProgramScreen {
 public:
  // The program is opened in the body because back() and home() come from the base class, which
  // has to be constructed first. The adapters are moved on into the program.
  explicit HubScreen(DiroCanonicalProfileAdapters adapters = {}, PageLook look = {}) : ProgramScreen(look) {
    hub = &open(std::make_unique<DiroCanonicalDiagnosticsSettings>(back(), home(), std::move(adapters)));
  }
  // Opens a card's page and waits until it is the one shown.
  void openCard(const std::string& key) {
    tap(key);
    // pageShown() speaks of the hub here, so it turns false once the pushed page covers it. This
    // holds as a signal only when the hub was on top before the tap.
    pumpUntil([&] { return !pageShown(); }, "the card's page covers the hub");
    settle();
  }
  // The page on top goes back to the hub.
  void backToHub() {
    // One gesture removes one page, so the wait succeeds when a single page lies over the hub.
    // From a deeper page the gesture has to be given once more beforehand, as the RUD test does.
    systemBack();
    pumpUntil([&] { return pageShown(); }, "the hub is shown again");
    settle();
  }
  std::string templeCard() { return text("diagnostics-open-temple-settings-subtitle"); }

  // Points at the page the screen holds and is not owned here. It lets a test read settings()
  // directly instead of judging by the texts alone.
  DiroCanonicalDiagnosticsSettings* hub = nullptr;
};

TEST(DiagnosticsSettingsTest, AFreshProgramUsesTheDefaultsAndSaysSo) {
  HubScreen screen;
  EXPECT_EQ(screen.text("canonical-page-title"), "Diagnostics & Settings");
  EXPECT_EQ(screen.text("diagnostics-settings-status-text"),
            "Using the original default values for this session. Device settings storage is not connected.");
  EXPECT_FALSE(find<CanonicalStatus>(screen.screen(), "diagnostics-settings-status").positive());
  EXPECT_EQ(screen.templeCard(), "Temple Bells · Harmony engine active");
  for (const char* card : {"diagnostics-open-lux", "diagnostics-open-temple-settings", "diagnostics-open-temple-sfx",
                           "diagnostics-open-system-settings", "diagnostics-open-unity-learning"}) {
    // hasKey covers a card that is already present; otherwise findRow brings up the card's row and
    // the card is looked up inside it.
    EXPECT_TRUE(screen.hasKey(card) || maybeFind(findRow(screen.screen(), card), card)) << card;
  }
}

// Follows one value through three views: System Settings turns it off, the hub card and Temple
// Settings then show it off, and Temple Settings turns it on again for the hub to show.
TEST(DiagnosticsSettingsTest, TempleBellsFlippedInSystemSettingsReachesTheHubAndTempleSettingsForThisOpeningOnly) {
  {
    HubScreen screen;
    screen.openCard("diagnostics-open-system-settings");
    EXPECT_EQ(screen.text("canonical-page-title"), "System Settings");
    EXPECT_TRUE(switchOn(screen, "system-settings-notification-3d"));
    EXPECT_TRUE(switchOn(screen, "system-settings-temple-bells"));
    // The hub was opened with default adapters, so the flip changes the value in the session and
    // the status has to say that it went no further.
    flip(screen, "system-settings-temple-bells");
    EXPECT_FALSE(switchOn(screen, "system-settings-temple-bells"));
    EXPECT_EQ(screen.text("system-settings-status-text"),
              "Changed for this session only; device settings storage is not connected.");
    EXPECT_FALSE(find<CanonicalStatus>(screen.screen(), "system-settings-status").positive());
    EXPECT_TRUE(switchEnabled(screen, "system-settings-temple-bells"));

    screen.backToHub();
    EXPECT_EQ(screen.templeCard(), "Temple Bells · Harmony engine sleeping");
    // Read from the program's settings and not from a card, to show that the shared value itself
    // changed and that the notification setting beside it did not.
    EXPECT_FALSE(screen.hub->settings().templeBells());
    EXPECT_TRUE(screen.hub->settings().notification3d());
    // The program's own status line stays as it was.
    EXPECT_EQ(screen.text("diagnostics-settings-status-text"),
              "Using the original default values for this session. Device settings storage is not connected.");

    screen.openCard("diagnostics-open-temple-settings");
    EXPECT_EQ(screen.text("canonical-page-title"), "Temple Settings");
    // This page was opened after the flip and starts from the changed value, not from the default.
    EXPECT_FALSE(switchOn(screen, "temple-settings-bells"));
    EXPECT_EQ(screen.text("temple-settings-bells-subtitle"), "Harmony engine sleeping · Bells OFF");
    EXPECT_TRUE(screen.shows(
        "Temple Settings and System Settings share the same Temple Bells authority (temple_harmony_enabled)."));
    // And back the other way.
    flip(screen, "temple-settings-bells");
    EXPECT_EQ(screen.text("temple-settings-status-text"),
              "Changed for this session only; device settings storage is not connected.");
    screen.backToHub();
    EXPECT_EQ(screen.templeCard(), "Temple Bells · Harmony engine active");
  }
  // A new opening starts from the defaults again.
  HubScreen reopened;
  EXPECT_TRUE(reopened.hub->settings().templeBells());
  EXPECT_EQ(reopened.templeCard(), "Temple Bells · Harmony engine active");
  reopened.openCard("diagnostics-open-system-settings");
  EXPECT_TRUE(switchOn(reopened, "system-settings-notification-3d"));
  EXPECT_TRUE(switchOn(reopened, "system-settings-temple-bells"));
}

// With default adapters the program shows its own page with a sign-in prompt; with a builder set,
// the widget that the builder returns is shown instead.
TEST(DiagnosticsSettingsTest, RedezAzedaruzOpensWithoutAClientOrFromTheRecordsBuilder) {
  {
    HubScreen screen;
    screen.openCard("diagnostics-open-unity-learning");
    EXPECT_TRUE(screen.hasKey("redez"));
    EXPECT_TRUE(screen.hasKey("redez-sign-in")) << "without a client the page asks to sign in";
  }
  DiroCanonicalProfileAdapters adapters;
  int built = 0;
  // The counter is captured by reference and declared before the screen, so it is still alive for
  // as long as the page could call the builder.
  adapters.buildRedezAzedaruzPage = [&built](Gtk::Widget&) -> std::unique_ptr<Gtk::Widget> {
    ++built;
    auto page = std::make_unique<Gtk::Label>("The signed-in user's page");
    ui::setKey(*page, "built-redez");
    return page;
  };
  // The adapters are passed as a copy, and the copied builder still counts into the same variable.
  HubScreen screen(adapters);
  screen.openCard("diagnostics-open-unity-learning");
  EXPECT_EQ(built, 1);
  EXPECT_TRUE(screen.hasKey("built-redez"));
}

TEST(DiagnosticsSettingsTest, RudSaysItIsNotConnectedOnceAndItsInformationListsTheTenAreas) {
  HubScreen screen;
  screen.openCard("diagnostics-open-lux");
  EXPECT_EQ(screen.text("canonical-page-title"), "RUD Diagnostics");
  const std::string notConnected =
      "RUD device diagnostics are not connected. No CPU, memory, storage, battery, thermal, governor, kernel, bridge, "
      "or policy state is being guessed.";
  EXPECT_EQ(screen.text("rud-status-text"), notConnected);
  EXPECT_FALSE(find<CanonicalStatus>(screen.screen(), "rud-status").positive());
  // Pressed twice on purpose: a refresh that added a notice instead of replacing it would show up
  // in the two checks below.
  screen.tap("rud-refresh");
  screen.tap("rud-refresh");
  EXPECT_EQ(ui::findAllByKey(screen.screen(), "rud-status").size(), 1u);
  const std::string shown = textOf(screen.screen());
  // The first and last positions are equal when the sentence occurs no more than once. This
  // catches a repeat under another key, which the key count above would miss.
  EXPECT_EQ(shown.find(notConnected), shown.rfind(notConnected)) << "the message is not repeated";

  screen.tap("rud-information");
  // The hub is already covered, so pageShown() cannot tell when this second page arrives; its
  // title can.
  pumpUntil([&] { return screen.text("canonical-page-title") == "RUD Information"; }, "the information page");
  screen.settle();
  EXPECT_EQ(screen.text("canonical-page-subtitle"), "Keeper of the Ostrel Core");
  EXPECT_TRUE(screen.shows("WHAT I WATCH"));
  // The order matters, since the index makes the key: rud-area-0 is CPU Health and rud-area-9 is
  // Future Core Technologies.
  const std::vector<std::string> areas{"CPU Health", "Memory",          "Storage",        "Battery",  "Temperature",
                                       "Governors",  "Kernel Services", "Ostrel Bridges", "Policies", "Future Core Technologies"};
  for (std::size_t i = 0; i < areas.size(); ++i) {
    const std::string key = "rud-area-" + std::to_string(i);
    // Called for its effect and not its result: it brings the row up so that the text lookup that
    // follows can find it.
    findRow(screen.screen(), key);
    EXPECT_EQ(screen.text(key + "-name"), areas[i]) << key;
  }
  EXPECT_FALSE(screen.hasKey("rud-area-10"));
  findRow(screen.screen(), "rud-information-note");
  EXPECT_TRUE(screen.shows("This Native Vuduvavion page reports only data returned by the device diagnostics adapter."));

  // The back gesture steps back through the pushed pages to the hub.
  screen.systemBack();
  // The first gesture takes off the information page alone; the second, in backToHub, takes off
  // the diagnostics page.
  EXPECT_EQ(screen.text("canonical-page-title"), "RUD Diagnostics");
  screen.backToHub();
  // Both gestures were used up by pushed pages, so the program's own back action has not run.
  EXPECT_EQ(screen.backs, 0);
}

}  // namespace
}  // namespace diro::programs

namespace diro::programs {
namespace {

// Every page of the program in every presentation (the readable-text check runs on each), the
// hub also in its tablet form.
TEST(DiagnosticsSettingsTest, Screenshots) {
  struct Case {
    std::string name;
    PageLook look;
  };
  std::vector<Case> cases;
  // The element is taken by reference because its address is stored in the look and used in the
  // second loop. The address of a loop copy would be dangling by then.
  for (const PresentationCase& presentation : allPresentations()) {
    cases.push_back({presentation.screenshotName("diagnostics-settings-360x720"), {.presentation = &presentation}});
    cases.push_back({presentation.screenshotName("diagnostics-settings-1440x900"),
                     {.width = 1440, .height = 900, .presentation = &presentation}});
  }
  cases.push_back({"diagnostics-settings-awake-360x720", {.appearance = page_services::DiroAppearance::awake}});
  cases.push_back({"diagnostics-settings-dream-360x720", {.appearance = page_services::DiroAppearance::dream}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new program for each case, so the switch flipped below does not carry over into the next
    // one.
    HubScreen screen({}, c.look);
    saveScreenshot(screen.harness.window().window(), c.name);
    if (c.look.width > 360) continue;
    const auto shot = [&](const std::string& card, const std::string& page) {
      findRow(screen.screen(), card);
      screen.openCard(card);
      saveScreenshot(screen.harness.window().window(), c.name + "-" + page);
    };
    shot("diagnostics-open-system-settings", "system-settings");
    // Turns Temple Bells off, and the value is shared, so the Temple Settings picture taken next
    // shows the switch off too.
    flip(screen, "system-settings-temple-bells");
    saveScreenshot(screen.harness.window().window(), c.name + "-system-settings-changed");
    // openCard waits for the hub to become covered, so the hub must be on top again before the
    // next card is opened.
    screen.backToHub();
    shot("diagnostics-open-temple-settings", "temple-settings");
    screen.backToHub();
    shot("diagnostics-open-lux", "rud");
    screen.tap("rud-information");
    pumpUntil([&] { return screen.text("canonical-page-title") == "RUD Information"; }, "the information page");
    screen.settle();
    saveScreenshot(screen.harness.window().window(), c.name + "-rud-information");
  }
}

}  // namespace
}  // namespace diro::programs
