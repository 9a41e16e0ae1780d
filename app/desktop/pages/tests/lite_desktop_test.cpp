// The lite desktop as the user meets it under Xvfb: keys pressed through the window system, the
// real phone service on the fake backend with a signed-in test account, the real voice service
// over the scripted calling client, and the manual clock.
#include <diro/desktop/pages/lite_desktop.h>

#include "desktop_pages_fixture.h"
#include "lite/lite_calls_page.h"
#include "lite/lite_desktop_state.h"
#include "lite_desktop_fixture.h"

#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/dashboard/area_themes.h>
#include <diro/dashboard/awake_themes.h>
#include <diro/ui/theme_host.h>
#include <diro/testing/list_rows.h>
#include <diro/ui/keys.h>
#include <diro/ui/media_query.h>
#include <diro/ui/text_field.h>
#include <diro/ui/tinted_icon.h>

#include <gtkmm/bin.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/switch.h>
#include <gtkmm/textview.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace diro::desktop {
namespace {

using namespace diro::desktop::testing;
using lite::LiteDestination;
using sound::DiroOsSoundEvent;

// What a test may vary when it opens the desktop. The defaults give the plain desktop on the
// wallpaper; everything else (account, voice line, clock, zone) is the fixture's and the same for
// each opening.
struct Opening {
  bool phoneMode = false;
  // With phoneMode set as well, this one decides the first page: the desktop then starts on
  // messages.
  bool messagesMode = false;
  DesktopLook look = {};
  // A media query above the desktop from its start (the keyboard's inset, the safe area).
  ui::MediaQuery* media = nullptr;
};

// Holds the services one desktop needs and a harness that can be replaced within a test. A test
// opens the desktop, taps by widget key, and then checks either what is on screen or the desktop's
// own state.
class LiteDesktopTest : public ::testing::Test {
 protected:
  // Builds a fresh harness and desktop around the same account, line and clock, so a call begun
  // under one desktop is still there for the next. The returned reference and desktop_ are
  // borrowed: they end with the page's route or with the next call of this method.
  DiroLiteDesktop& open(Opening opening = {}) {
    // The attachment belongs to the root of the previous harness, so it is let go before emplace
    // destroys that root.
    mediaScope_ = {};
    harness_.emplace(opening.look);
    // Attached before the desktop is built, because the desktop looks for the query above it when
    // it starts and would not notice one added later.
    if (opening.media) mediaScope_ = opening.media->attachTo(harness_->root());
    DiroLiteDesktopOptions options{
        .efficiencyMode = false,
        .onEfficiencyModeChanged = [this](bool mode) { modeChanges_.push_back(mode); },
        .versionLine = "Orvonix OS Diro 1.0 \u2022 PinePhone",
        .phoneMode = opening.phoneMode,
        .messagesMode = opening.messagesMode,
        .auth = account_.controller,
        .voice = line_.voice,
        .clock = &clock_,
        .zone = &zone_,
    };
    // The harness takes ownership of the desktop; the fixture keeps only its address, for reading
    // state and calling updateEfficiencyMode.
    desktop_ = &harness_->open(std::make_unique<DiroLiteDesktop>(std::move(options)));
    harness_->settle();
    return *desktop_;
  }
  Gtk::Widget& root() { return harness_->root(); }
  void tap(const std::string& key) { harness_->tapAndSettle(key); }
  bool shown(const std::string& key) { return maybeFind(root(), key) != nullptr; }
  // Asks the navigator whether it still has the route, not the desktop itself, since the widget
  // may already be gone after a back that leaves.
  bool stillOpen() { return harness_->navigator().contains(*harness_->route); }
  std::string text(const std::string& key) { return find<Gtk::Label>(root(), key).get_text(); }

  accounts::testing::SignedInTestAccount account_;
  // Declared before line_, which is built with a reference to it. The account, clock, zone and
  // line also stand before harness_, so they outlive the desktop that was given pointers to them.
  platform::ManualClock clock_;
  platform::DiroLocalTimeZone zone_{"+00:00"};
  lite::testing::ScriptedLine line_{clock_};
  std::optional<DesktopPageHarness> harness_;
  // Declared after harness_, so it is destroyed first and detaches while the root it was attached
  // to still exists.
  ui::ScopeAttachment mediaScope_;
  DiroLiteDesktop* desktop_ = nullptr;
  // Each value the desktop reported through onEfficiencyModeChanged, in order, so a test sees
  // repeated calls as well as the last value.
  std::vector<bool> modeChanges_;
};

TEST(LiteKeypadLayout, CompactBelow286AndKeysBetweenTheirLimits) {
  const struct {
    int height;
    double textScale;
    bool compact;
    int rowGap;
    // The expected heights fit four rows with three gaps between them, rounded down and then
    // limited. At 285 px: (285 - 3 * 4) / 4 = 68.25, so 68. At 286 px the wider gap gives (286 - 3
    // * 10) / 4 = 64, so the keys get smaller as the form changes. At 2000 px the upper limit of
    // 108 holds.
    int keyHeight;
    // True where the lower limit makes the rows taller than the room. At 120 px the share would be
    // (120 - 12) / 4 = 27, the limit is 48, and four such rows need 204 px. Larger text raises the
    // limit: 200 px at 1.5 gives a share of 47 against a limit of 60.
    bool scrolls;
  } cases[] = {
      {285, 1.0, true, 4, 68, false},   {286, 1.0, false, 10, 64, false}, {2000, 1.0, false, 10, 108, false},
      {120, 1.0, true, 4, 48, true},    {285, 1.5, true, 4, 68, false},   {200, 1.5, true, 4, 60, true},
      {2000, 3.0, false, 10, 144, false},
  };
  for (const auto& c : cases) {
    const lite::KeypadLayout layout = lite::keypadLayout(c.height, c.textScale);
    EXPECT_EQ(layout.compact, c.compact) << c.height << " " << c.textScale;
    EXPECT_EQ(layout.rowGap, c.rowGap) << c.height << " " << c.textScale;
    EXPECT_EQ(layout.keyHeight, c.keyHeight) << c.height << " " << c.textScale;
    EXPECT_EQ(layout.scrolls, c.scrolls) << c.height << " " << c.textScale;
    // The space between columns is the same in both forms; only the row gap shrinks in the compact
    // one.
    EXPECT_EQ(layout.columnGap, 12);
  }
}

TEST(LiteCallsLook, ActionHeadingAndEndStyleFollowTheStage) {
  using sound::DiroCallStage;
  const struct {
    DiroCallStage stage;
    const char* heading;
    const char* action;
    // Tells hanging up from placing or answering. An incoming call is not yet one to end, so it is
    // false there, as it is for the three stages without a running call.
    bool endsCall;
  } cases[] = {
      {DiroCallStage::incoming, "INCOMING CALL", "ANSWER", false},
      {DiroCallStage::connecting, "CONNECTING", "END CALL", true},
      {DiroCallStage::ringing, "RINGING", "END CALL", true},
      {DiroCallStage::active, "CALL ACTIVE", "END CALL", true},
      {DiroCallStage::held, "ON HOLD", "END CALL", true},
      {DiroCallStage::reconnecting, "RECONNECTING", "END CALL", true},
      {DiroCallStage::ended, "DIRO CALL", "CALL", false},
      {DiroCallStage::failed, "DIRO CALL", "CALL", false},
      {DiroCallStage::ready, "DIRO CALL", "CALL", false},
  };
  for (const auto& c : cases) {
    sound::DiroCallSnapshot call;
    // Only the stage is set and the rest of the snapshot keeps its defaults, so the label and the
    // style must follow from the stage alone.
    call.stage = c.stage;
    EXPECT_EQ(lite::callHeadingFor(c.stage), c.heading);
    EXPECT_EQ(lite::callActionFor(call).label, c.action) << c.heading;
    EXPECT_EQ(lite::callActionFor(call).endsCall, c.endsCall) << c.heading;
  }
  // A page's close button is keyed by its title in lower case with hyphens for spaces; the
  // ampersand stays. The taps on "lite-close-..." in the tests below rely on this form.
  EXPECT_EQ(lite::liteCloseKey("Settings & Diagnostics"), "lite-close-settings-&-diagnostics");
  EXPECT_EQ(lite::liteCloseKey("Rovivev Ivoza"), "lite-close-rovivev-ivoza");
}

// The keypad's segments other than the keypad each show their adapter's panel, whichever is
// chosen first and however often.
TEST_F(LiteDesktopTest, EachCallsSegmentShowsItsOwnAdapterPanel) {
  open({.phoneMode = true});
  // Voicemail comes first and again last, so the table also covers a return to a panel that was
  // shown before and replaced by others in between.
  const struct {
    const char* segment;
    const char* sentence;
  } segments[] = {{"lite-segment-voicemail", "Voicemail unavailable"},
                  {"lite-segment-recents", "No native call history"},
                  {"lite-segment-contacts", "Contacts adapter offline"},
                  {"lite-segment-voicemail", "Voicemail unavailable"}};
  for (const auto& chosen : segments) {
    SCOPED_TRACE(chosen.segment);
    tap(chosen.segment);
    // The keypad's keys must be gone, not merely covered, since the check looks for the key in the
    // widget tree.
    EXPECT_FALSE(shown("lite-dial-5"));
    EXPECT_TRUE(showsText(root(), chosen.sentence));
    tap("lite-segment-keypad");
    EXPECT_TRUE(shown("lite-dial-5"));
  }
}

TEST_F(LiteDesktopTest, AsThePhoneKeypadLeavesRecentsReturnsAndThePanelFlagHoldsEverything) {
  open({.phoneMode = true});
  ASSERT_TRUE(shown("lite-dial-5"));
  tap("lite-segment-recents");
  EXPECT_TRUE(showsText(root(), "No native call history"));
  // On a segment other than the keypad the back button names where it leads, KEYPAD. On the keypad
  // itself it reads BACK, because the next step leaves the phone.
  EXPECT_TRUE(showsText(root(), "KEYPAD"));
  tap("lite-close-rovivev-ivoza");
  // Segment 0 is the keypad, so this back changed the segment and left the page open.
  EXPECT_EQ(desktop_->state().callsSegment(), 0);
  EXPECT_TRUE(showsText(root(), "BACK"));

  // With the panel flag set (the card's keypad while ringing) neither back does anything.
  line_.callOut("ringing");
  harness_->settle();
  EXPECT_EQ(text("lite-active-call-heading"), "RINGING");
  // The tap sets the panel flag while the call still rings. The panel needs both the flag and an
  // active call, so nothing appears yet, but the flag already holds the page.
  tap("in-call-open-keypad");
  EXPECT_FALSE(shown("lite-in-call-panel")) << "no panel before the call is active";
  tap("lite-close-rovivev-ivoza");
  // The page's own back button was tried just above; this is the system back. Both have to be
  // swallowed while the flag is set.
  harness_->navigator().maybePop();
  harness_->settle();
  EXPECT_TRUE(stillOpen());
  // The flag has been waiting since the ringing stage, so becoming active is enough to bring up
  // the panel, with no second tap.
  line_.client->lastCall()->setState("active");
  harness_->settle();
  EXPECT_TRUE(shown("lite-in-call-panel")) << "the panel covers the page at once";
  tap("in-call-end-call");
  harness_->settle();
  // Ending the call has to clear the flag too. Were it to stay set, the back button tapped below
  // would still be held and the phone could not be left.
  EXPECT_FALSE(desktop_->state().callPanelOpen()) << "the call ended";
  EXPECT_FALSE(shown("lite-active-call"));

  tap("lite-close-rovivev-ivoza");
  EXPECT_FALSE(stillOpen()) << "the keypad's back leaves the phone";
}

TEST_F(LiteDesktopTest, AsTheDesktopAPageReturnsToTheWallpaperAndTheWallpaperLeaves) {
  open();
  EXPECT_TRUE(shown("lite-desktop-welcome"));
  tap("lite-dock-calls");
  EXPECT_TRUE(showsText(root(), "DESKTOP"));
  EXPECT_FALSE(shown("lite-desktop-welcome"));
  // The desktop takes this pop for itself while a page is open: it closes the page and keeps its
  // route in the navigator.
  harness_->navigator().maybePop();
  harness_->settle();
  EXPECT_TRUE(stillOpen()) << "a system back on a page stays in the desktop";
  EXPECT_TRUE(shown("lite-desktop-welcome"));
  tap("lite-dock-messages");
  tap("lite-close-tamblo-messages");
  EXPECT_TRUE(shown("lite-desktop-welcome"));

  // Nothing of the desktop opens the apps page; the launcher reaches settings and the tools.
  desktop_->state().open(LiteDestination::apps);
  harness_->settle();
  tap("lite-app-ostrel");
  EXPECT_EQ(desktop_->state().destination(), LiteDestination::ostrel);
  findRow(root(), "native-ostrel-system-diagnostics");
  harness_->settle();
  // A tool's row can lead to another destination of the same desktop; closing that one goes to the
  // wallpaper, not back to the tools.
  tap("native-ostrel-system-diagnostics");
  EXPECT_EQ(desktop_->state().destination(), LiteDestination::settings);
  tap("lite-close-settings-&-diagnostics");
  EXPECT_TRUE(shown("lite-desktop-welcome"));
  // With no page open there is nothing left to close, so this back gives up the route itself.
  tap("lite-desktop-back");
  EXPECT_FALSE(stillOpen());
}

TEST_F(LiteDesktopTest, AskedForBothThePhoneAndMessagesItOpensOnMessagesWhoseBackLeaves) {
  // Messages is the starting page here, so its back leaves at once, unlike messages opened from
  // the dock, whose back shows the wallpaper.
  open({.phoneMode = true, .messagesMode = true});
  EXPECT_TRUE(shown("lite-message-send"));
  EXPECT_TRUE(showsText(root(), "BACK"));
  tap("lite-close-tamblo-messages");
  EXPECT_FALSE(stillOpen());
}

TEST_F(LiteDesktopTest, DialledCallsAreNormalisedAndOnlyDeleteAndCallPlayThePress) {
  // The line is registered before the desktop opens, so that the call button can place a call as
  // soon as a number is there.
  line_.registerReady();
  open({.phoneMode = true});
  // Eleven keys give 55512345679. The backspace below removes the last 9 and leaves the ten digits
  // 5551234567, which the call sends out as +15551234567.
  for (const char* key : {"lite-dial-5", "lite-dial-5", "lite-dial-5", "lite-dial-1", "lite-dial-2",
                          "lite-dial-3", "lite-dial-4", "lite-dial-5", "lite-dial-6", "lite-dial-7", "lite-dial-9"}) {
    tap(key);
  }
  EXPECT_EQ(harness_->sounds.count(DiroOsSoundEvent::primaryPress), 0) << "keys are silent";
  tap("lite-call-backspace");
  EXPECT_EQ(harness_->sounds.count(DiroOsSoundEvent::primaryPress), 1);
  EXPECT_EQ(desktop_->state().dialController().text(), "5551234567");
  tap("lite-call-action");
  // The invite is not there as soon as the tap returns, so the test runs the main loop until it
  // arrives. The assertion also guards the read of invites[0].
  ASSERT_TRUE(pumpUntil([&] { return !line_.client->invites.empty(); }, "the call is placed"));
  EXPECT_EQ(line_.client->invites[0].destinationNumber, "+15551234567");
  // One press from the backspace and one from the call button; the eleven digits added none.
  EXPECT_EQ(harness_->sounds.count(DiroOsSoundEvent::primaryPress), 2);
  harness_->settle();
  EXPECT_TRUE(showsText(root(), "END CALL"));

  // During the call the keys are tones and the number stays.
  line_.client->lastCall()->setState("active");
  harness_->settle();
  tap("lite-dial-8");
  // Exactly one tone: the digits typed before the call did not turn into tones, and the 8 was not
  // added to the number.
  EXPECT_EQ(line_.client->lastCall()->tones, std::vector<std::string>{"8"});
  EXPECT_EQ(desktop_->state().dialController().text(), "5551234567");
}

TEST_F(LiteDesktopTest, TheEdgeHandleOpensOnADragUpdateOfMoreThanThreePixelsLeft) {
  open({.phoneMode = true});
  // The handle exists only with a call to open the panel for, so it has to be absent before
  // callOut.
  EXPECT_FALSE(shown("in-call-edge-handle"));
  line_.callOut("active");
  harness_->settle();
  Gtk::Widget& handle = find<Gtk::Widget>(root(), "in-call-edge-handle");
  const WindowPoint centre = pointOnScreen(handle);
  const struct {
    // Movement of one update; each gesture makes two of them. The step of -3 ends 6 px to the left
    // and still does not open the panel, so the limit applies to a single update and not to the
    // whole drag. The step of -4 passes it.
    double step;
    bool opens;
  } cases[] = {{3, false}, {-3, false}, {-4, true}};
  std::uint32_t time = 1000;
  // The opening case has to come last: once the panel is open, a later gesture could no longer
  // show that it stayed closed.
  for (const auto& c : cases) {
    touch(handle, TouchPhase::begin, 7, centre, time);
    touch(handle, TouchPhase::update, 7, {centre.x + c.step, centre.y}, time + 16);
    touch(handle, TouchPhase::update, 7, {centre.x + 2 * c.step, centre.y}, time + 32);
    touch(handle, TouchPhase::end, 7, {centre.x + 2 * c.step, centre.y}, time + 48);
    // Half a second between gestures keeps the event times rising and the three drags apart from
    // each other.
    time += 500;
    harness_->settle();
    EXPECT_EQ(desktop_->state().callPanelOpen(), c.opens) << c.step;
  }
  EXPECT_TRUE(shown("lite-in-call-panel"));
}

TEST_F(LiteDesktopTest, MessagesKeepTheDraftRefuseTheThreeHundredSixtyFirstCharacterAndSendNothing) {
  open();
  tap("lite-dock-messages");
  Gtk::Widget& draft = find<Gtk::Widget>(root(), "lite-message-draft");
  // Spaces alone count as an empty message, but the draft is kept as typed and not trimmed.
  typeInto(draft, "   ");
  tap("lite-message-send");
  EXPECT_TRUE(showsText(root(), "Write a message first. Nothing was sent."));
  EXPECT_EQ(desktop_->state().draftController().text(), "   ");
  typeInto(find<Gtk::Widget>(root(), "lite-message-draft"), "Hi");
  harness_->settle();
  EXPECT_FALSE(showsText(root(), "Write a message first. Nothing was sent.")) << "typing clears the notice";
  tap("lite-message-send");
  EXPECT_TRUE(showsText(root(), lite::kNotSentMessage));
  // Changing the segment drops the notice of the last attempt, while the draft belongs to the page
  // and stays. Its three spaces and the later "Hi" are still there as one text.
  tap("lite-segment-sms");
  EXPECT_EQ(text("lite-message-heading"), "SMS ADAPTER OFFLINE");
  EXPECT_FALSE(showsText(root(), lite::kNotSentMessage));
  EXPECT_EQ(desktop_->state().draftController().text(), "   Hi");

  // One character below the limit, so that a single insertion of two tests the edge: b makes 360
  // and fits, c would be the 361st.
  desktop_->state().draftController().setText(std::string(359, 'a'));
  harness_->settle();
  typeInto(find<Gtk::Widget>(root(), "lite-message-draft"), "bc");
  const std::string kept = desktop_->state().draftController().text();
  EXPECT_EQ(kept.size(), 360u);
  // The text before the edge holds only the letter a, so finding one b and no c shows which of the
  // two was taken.
  EXPECT_EQ(std::count(kept.begin(), kept.end(), 'b'), 1);
  EXPECT_EQ(kept.find('c'), std::string::npos) << "the 361st character is refused";
}

// The send button's lock and words, and the draft's outline: the border colour at rest and the
// accent while focused (without a palette), its corners 15 px in the dream appearance and 8.25
// in the awake one, as drawn on screen.
TEST_F(LiteDesktopTest, TheSendButtonAndTheDraftWearTheirOwnSizesOutlineAndCorners) {
  using page_services::DiroAppearance;
  for (const DiroAppearance appearance : {DiroAppearance::dream, DiroAppearance::awake}) {
    SCOPED_TRACE(appearance == DiroAppearance::awake ? "awake" : "dream");
    open({.look = {.refined = true}});
    // The appearance changes after the desktop is open, and the page is opened after that, so the
    // colours read below belong to the appearance under test.
    harness_->appearance().setValue(appearance);
    tap("lite-dock-messages");
    const lite::LiteColours c = lite::liteColours(root());

    Gtk::Widget& send = find(root(), "lite-message-send");
    std::vector<ui::TintedIcon*> icons;
    std::vector<Gtk::Label*> words;
    // Walks the button's whole subtree, so that the lock and the words are found however they are
    // nested. It is a std::function because the lambda has to call itself by name.
    std::function<void(Gtk::Widget&)> collect = [&](Gtk::Widget& at) {
      if (auto* icon = dynamic_cast<ui::TintedIcon*>(&at)) icons.push_back(icon);
      if (auto* label = dynamic_cast<Gtk::Label*>(&at)) words.push_back(label);
      if (auto* container = dynamic_cast<Gtk::Container*>(&at))
        for (Gtk::Widget* child : container->get_children()) collect(*child);
    };
    collect(send);
    // Exactly one icon and one label, so the element at index 0 below is surely the one meant.
    ASSERT_EQ(icons.size(), 1u);
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(icons[0]->pixelSize(), 18) << "an 18 px lock";
    EXPECT_EQ(icons[0]->get_allocated_width(), 18);
    EXPECT_EQ(words[0]->get_text(), "SEND WHEN ADAPTER IS READY");
    // 11 pt in the lite pages' measure, where a point is a pixel: 11 px.
    const Pango::FontDescription font = words[0]->get_style_context()->get_font(words[0]->get_state_flags());
    // Pango counts in points times PANGO_SCALE, while the expected size is in pixels. At 96 dpi,
    // 11 px are 11 * 72 / 96 = 8.25 pt, and times 1024 that is 8448.
    EXPECT_EQ(font.get_size(), std::lround(11 * 72.0 / 96 * PANGO_SCALE));
    EXPECT_EQ(font.get_weight(), Pango::WEIGHT_SEMIBOLD);

    // The draft's outline and fill, drawn around its text, read off the window as it shows.
    auto& field = find<ui::MultilineTextField>(root(), "lite-message-draft");
    // The frame the field paints around the scroller of its text.
    Gtk::Widget& frame = *field.textView().get_parent()->get_parent();
    Gtk::Widget& window = *frame.get_toplevel();
    // Takes a point in the frame's coordinates and reads it from the window, so the colour
    // includes whatever is drawn behind and over the field. A negative x lies outside the frame,
    // on the panel.
    const auto pixel = [&](int x, int y) {
      int inWindowX = 0, inWindowY = 0;
      frame.translate_coordinates(window, x, y, inWindowX, inWindowY);
      return drawnPixel(window, inWindowX, inWindowY);
    };
    const int middle = frame.get_allocated_height() / 2;
    // A function and not a value, because the same border pixel is read again once the field has
    // the focus.
    auto outline = [&] { return pixel(0, middle); };
    // Four pixels in from the right edge at half height: past the border, away from the corners
    // and clear of the short line of text at the left.
    const ui::Argb fill = pixel(frame.get_allocated_width() - 4, middle);
    EXPECT_NE(fill, pixel(-4, middle)) << "the fill stands out of the panel";
    EXPECT_NE(outline(), c.accent);
    // The tap goes to the inner text view, which takes the keyboard focus; the outline is painted
    // by the field around it and has to follow.
    diro::testing::tap(field.textView());
    harness_->settle();
    EXPECT_TRUE(field.hasFocus());
    EXPECT_EQ(outline(), c.accent) << "the accent outline while focused";
    // Three pixels in from a corner lie inside an 8.25 px arc and outside a 15 px one. The fill
    // lets a little of the backdrop's gradient through: near it is in it.
    const auto filled = [&](ui::Argb drawn) {
      return std::abs(ui::redOf(drawn) - ui::redOf(fill)) <= 6 && std::abs(ui::greenOf(drawn) - ui::greenOf(fill)) <= 6 &&
             std::abs(ui::blueOf(drawn) - ui::blueOf(fill)) <= 6;
    };
    const int right = frame.get_allocated_width() - 1, bottom = frame.get_allocated_height() - 1;
    // The distances from the arc's centre bear this out. The middle of pixel (3, 3) is 11.5 px
    // away on both axes from the centre of a 15 px arc, about 16.3 px in all, so outside. For 8.25
    // px it is 4.75 px on both axes, about 6.7 px, so inside.
    for (const auto& [x, y] : {std::pair{3, 3}, {right - 3, 3}, {3, bottom - 3}, {right - 3, bottom - 3}}) {
      SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
      EXPECT_EQ(filled(pixel(x, y)), appearance == DiroAppearance::awake) << std::hex << pixel(x, y) << " " << fill;
    }
    harness_->navigator().pop();
    harness_->settle();
  }
}

TEST_F(LiteDesktopTest, ChillModeTellsTheHomeOnceAndThePillFollows) {
  open();
  EXPECT_TRUE(showsText(find<Gtk::Widget>(root(), "lite-desktop-mode"), "BALANCED"));
  desktop_->state().open(LiteDestination::settings);
  harness_->settle();
  diro::testing::tap(find<Gtk::Switch>(root(), "lite-efficiency-switch"));
  harness_->settle();
  // The switch reports to the home once, with the new value.
  EXPECT_EQ(modeChanges_, std::vector<bool>{true});
  EXPECT_EQ(harness_->sounds.count(DiroOsSoundEvent::toggleEnabled), 1);
  EXPECT_EQ(text("lite-efficiency-subtitle"), "Longer battery life \u2022 cooler \u2022 30 FPS target");
  // The home hands the value back, as it would after storing it. The desktop must not report it
  // again, or the two would keep calling each other.
  desktop_->updateEfficiencyMode(true);
  harness_->settle();
  EXPECT_EQ(modeChanges_, std::vector<bool>{true}) << "the same value calls nothing";
  tap("lite-close-settings-&-diagnostics");
  EXPECT_TRUE(showsText(find<Gtk::Widget>(root(), "lite-desktop-mode"), "CHILL MODE"));
}

TEST_F(LiteDesktopTest, TheDockHidesWhileTheKeyboardIsUp) {
  open();
  ui::MediaQuery media;
  media.update({.width = 360, .height = 720});
  // Declared after media, so it detaches before the query is destroyed at the end of the test.
  auto attached = media.attachTo(harness_->root());
  // The desktop reads the query it finds when it starts: open it again under this one.
  harness_->navigator().pop();
  harness_->settle();
  DiroLiteDesktopOptions options{.auth = account_.controller, .voice = line_.voice, .clock = &clock_, .zone = &zone_};
  desktop_ = &harness_->open(std::make_unique<DiroLiteDesktop>(std::move(options)));
  harness_->settle();
  EXPECT_TRUE(desktop_->dockShown());
  ui::MediaQueryData up{.width = 360, .height = 720};
  // Only the inset at the bottom changes, the size stays at 720 px. The dock therefore goes
  // because of the keyboard and not because of a smaller window.
  up.viewInsets.bottom = 280;
  media.update(up);
  harness_->settle();
  EXPECT_FALSE(desktop_->dockShown());
  // The dock's buttons cannot be found any more either, so the dock is really off the screen and
  // not just reported as hidden.
  EXPECT_FALSE(shown("lite-dock-calls"));
}

// Where `widget` stands in the window: its top and bottom edges.
std::pair<int, int> verticalPlace(Gtk::Widget& widget) {
  int x = 0, top = 0;
  // Measured from the top-level window, so edges of widgets under different parents can be
  // compared with each other.
  widget.translate_coordinates(*widget.get_toplevel(), 0, 0, x, top);
  return {top, top + widget.get_allocated_height()};
}

// The calls page alone wears the call-centre theme, and only under the refined presentation:
// the dream or the awake one as the appearance says, following a change of it.
TEST_F(LiteDesktopTest, TheCallsPageWearsTheCallCentreThemeOfTheAppearance) {
  using page_services::DiroAppearance;
  const ui::Argb dream = dashboard::DiroWholePhoneKiss::kPrimary;
  const ui::Argb awake = dashboard::DiroAwakeThemes::kCallPrimary;
  // Looks up the theme from the place of the given widget, so it sees an override put around one
  // page that the root does not have.
  auto primaryAt = [&](const char* key) { return ui::Theme::of(find(root(), key)).colorScheme.primary; };

  open({.phoneMode = true});
  const ui::Argb plain = ui::Theme::of(harness_->root()).colorScheme.primary;
  // If the plain theme had the dream colour already, the checks below could not tell whether the
  // call-centre theme was applied.
  ASSERT_NE(plain, dream);
  EXPECT_EQ(primaryAt("lite-call-number"), plain) << "without an appearance scope the theme above holds";
  harness_->navigator().pop();

  open({.phoneMode = true, .look = {.refined = true}});
  EXPECT_EQ(primaryAt("lite-call-number"), dream);
  // The page stays open through the change, so the theme has to be replaced under widgets that
  // already exist.
  harness_->appearance().setValue(DiroAppearance::awake);
  harness_->settle();
  EXPECT_EQ(primaryAt("lite-call-number"), awake);
  tap("lite-dock-messages");
  const ui::Argb messages = primaryAt("lite-message-draft");
  EXPECT_NE(messages, awake) << "the messages page keeps its area's theme";
  EXPECT_NE(messages, dream);
}

// The messages page gives the keyboard its room (the desktop resizes for it) and, when the
// draft is brought into view, keeps 140 px free below the draft above the keyboard, as far as
// the page scrolls.
TEST_F(LiteDesktopTest, TheDraftKeeps140PixelsFreeAboveTheKeyboard) {
  // With 260 px of keyboard, 460 px stay visible and the draft should end at 320 or above; with
  // 300 px it is 420 and 280. The second asks for more scrolling and may reach the end of the
  // page.
  for (const int keyboard : {260, 300}) {
    SCOPED_TRACE(keyboard);
    ui::MediaQuery media({.width = 360, .height = 720});
    open({.media = &media});
    tap("lite-dock-messages");
    Gtk::Widget& field = find(root(), "lite-message-draft");
    typeInto(field, "Hello");
    harness_->settle();
    const int visible = 720 - keyboard;
    // Makes sure the draft starts below its later limit; otherwise the test would pass without any
    // scrolling.
    ASSERT_GT(verticalPlace(field).second, visible - 140) << "the keyboard will need a scroll";

    media.update({.width = 360, .height = 720, .viewInsets = {.bottom = static_cast<double>(keyboard)}});
    Gtk::ScrolledWindow* body = nullptr;
    // The climb starts at the field's parent, so it passes over the scroller inside the field and
    // finds the one that moves the page.
    for (Gtk::Widget* at = field.get_parent(); at && !body; at = at->get_parent())
      body = dynamic_cast<Gtk::ScrolledWindow*>(at);
    ASSERT_NE(body, nullptr);
    auto atEnd = [&] {
      Glib::RefPtr<Gtk::Adjustment> a = body->get_vadjustment();
      // A page shorter than its view would count as being at its end without having scrolled, so
      // it must first be taller than the view. The half pixel allows for fractions in the scroll
      // position.
      return a->get_upper() > a->get_page_size() && a->get_value() >= a->get_upper() - a->get_page_size() - 0.5;
    };
    EXPECT_TRUE(pumpUntil([&] { return verticalPlace(field).second <= visible - 140 || atEnd(); },
                          "the draft stands above its room"));
    harness_->settle();
    EXPECT_EQ(verticalPlace(*body).second, visible) << "the page ends where the keyboard begins";
    const auto [top, bottom] = verticalPlace(field);
    EXPECT_TRUE(bottom <= visible - 140 || atEnd()) << bottom;
    // Holds also when the page has reached its end and cannot give the full 140 px: at least 100
    // px must remain, so the draft may not end at 360 or lower with a keyboard of 260 px.
    EXPECT_LE(bottom, visible - 100) << "more room than the keyboard's edge";
    EXPECT_GE(top, 0) << "its top stays in view";
    harness_->navigator().pop();
    harness_->settle();
  }
}

// The launcher's cells are 1.45 times as wide as high, on a phone and on a wide screen.
TEST_F(LiteDesktopTest, LauncherCellsAreOneAndAHalfTimesAsWideAsHigh) {
  for (const auto& [width, height] : {std::pair{360, 720}, std::pair{1440, 900}}) {
    SCOPED_TRACE(width);
    open({.look = {.width = width, .height = height}});
    // Opened through the state, since the desktop itself has no button that leads to the launcher.
    desktop_->state().open(LiteDestination::apps);
    harness_->settle();
    for (const char* key : {"lite-app-calls", "lite-app-messages", "lite-app-ostrel", "lite-app-settings"}) {
      SCOPED_TRACE(key);
      Gtk::Widget& card = find(root(), key);
      const double ratio = double(card.get_allocated_width()) / card.get_allocated_height();
      // The tolerance covers rounding to whole pixels. A cell 160 px wide should be 110.3 px high;
      // at 110 px the ratio is 1.4545.
      EXPECT_NEAR(ratio, 1.45, 0.02) << card.get_allocated_width() << " x " << card.get_allocated_height();
    }
    if (width == 360) saveScreenshot(harness_->window().window(), "lite-apps-360x720");
    tap("lite-app-settings");
    EXPECT_TRUE(showsText(root(), "Settings & Diagnostics"));
    harness_->navigator().pop();
    harness_->settle();
  }
}

// The welcome panel, the open page and the dock keep clear of the safe area (the page and the
// panel only at the top and the sides), and follow it as it changes (a rotation).
TEST_F(LiteDesktopTest, TheWelcomePanelPageAndDockKeepClearOfTheSafeArea) {
  struct Case {
    const char* name;
    ui::SafeAreaInsets safe;
  };
  const Case cases[] = {
      {"a notch at the top and a bar at the bottom", {.left = 0, .top = 24, .right = 0, .bottom = 16}},
      {"turned, the notch on the left", {.left = 40, .top = 0, .right = 12, .bottom = 4}},
      {"no insets", {}},
  };
  ui::MediaQuery media({.width = 360, .height = 720});
  open({.media = &media});
  // The free space around a widget in the order left, top, right, bottom, measured against the
  // root. The numbers can be compared directly with the insets of the safe area.
  auto sides = [&](const char* key) {
    Gtk::Widget& widget = find(root(), key);
    int x = 0, y = 0;
    widget.translate_coordinates(root(), 0, 0, x, y);
    return std::array<int, 4>{x, y, root().get_allocated_width() - x - widget.get_allocated_width(),
                              root().get_allocated_height() - y - widget.get_allocated_height()};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    media.update({.width = 360, .height = 720, .padding = c.safe});
    harness_->settle();
    // The larger of the two holds, they are not added: a bar of 16 px gives a gap of 16, a bar of
    // 4 px or none gives 10.
    const int dockGap = std::max(10, static_cast<int>(c.safe.bottom));
    const auto dock = sides("lite-dock");
    // Only a lower bound at the sides, because the dock may be narrower than the room it has. At
    // the bottom it must match exactly.
    EXPECT_GE(dock[0], std::max(10, static_cast<int>(c.safe.left)));
    EXPECT_GE(dock[2], std::max(10, static_cast<int>(c.safe.right)));
    EXPECT_EQ(dock[3], dockGap);
    const auto welcome = sides("lite-desktop-welcome");
    // Here the inset is added to the panel's own 20 px margin, unlike at the dock: with the notch
    // on the left the panel begins at 40 + 20 = 60 px.
    EXPECT_EQ(welcome[0], 20 + c.safe.left);
    EXPECT_EQ(welcome[1], 20 + c.safe.top);
    EXPECT_EQ(welcome[2], 20 + c.safe.right);
    EXPECT_EQ(welcome[3], 104 + dockGap) << "114 px kept free above the edge, more with a bar there";

    tap("lite-dock-calls");
    const auto page = sides("lite-call-center-theme");
    EXPECT_EQ(page[0], c.safe.left);
    EXPECT_EQ(page[1], c.safe.top);
    EXPECT_EQ(page[2], c.safe.right);
    // The dock's gap moves the end of the page along with it: 94 + 16 = 110 px with the bar of 16,
    // and 104 px with the smaller bar or none.
    EXPECT_EQ(page[3], 94 + dockGap) << "the page ends above the dock";
    // Back to the wallpaper, because the next case measures the welcome panel, which is not there
    // while a page is open.
    tap("lite-close-rovivev-ivoza");
  }
}

// The dock is made once for what it shows: its width, known only after the first map, and a new
// safe area move the same dock, whose buttons are not made, styled and realised again.
TEST_F(LiteDesktopTest, TheDockIsMovedNotMadeAgainForItsWidthAndTheSafeArea) {
  ui::MediaQuery media({.width = 360, .height = 720});
  // The steps of open() are done by hand, because open() settles before it returns and the dock
  // has to be caught before that, right after the first map.
  harness_.emplace(DesktopLook{});
  mediaScope_ = media.attachTo(harness_->root());
  DiroLiteDesktopOptions options{.auth = account_.controller, .voice = line_.voice, .clock = &clock_, .zone = &zone_};
  auto desktop = std::make_unique<DiroLiteDesktop>(std::move(options));
  DiroLiteDesktop& shown = *desktop;
  harness_->route = std::make_shared<ui::PageRoute>(std::move(desktop), ui::RouteSettings{"page"});
  (void)harness_->navigator().push(harness_->route);
  ASSERT_TRUE(pumpUntil([&] { return shown.get_mapped(); }, "the desktop is mapped"));
  Gtk::Widget& dock = find(root(), "lite-dock");
  bool remade = false;
  // It captures nothing, so it converts to the plain function pointer GLib asks for; the flag
  // travels in the data argument.
  const GWeakNotify gone = [](gpointer flag, GObject*) { *static_cast<bool*>(flag) = true; };
  // A weak reference does not keep the dock alive. It only reports its end, so a dock that is
  // replaced really goes and sets the flag.
  g_object_weak_ref(G_OBJECT(dock.gobj()), gone, &remade);

  auto sides = [&] {
    int x = 0, y = 0;
    dock.translate_coordinates(root(), 0, 0, x, y);
    return std::array<int, 3>{x, root().get_allocated_width() - x - dock.get_allocated_width(),
                              root().get_allocated_height() - y - dock.get_allocated_height()};
  };
  harness_->settle();
  // An assertion that stops the test, since `dock` would refer to a destroyed widget in the lines
  // below.
  ASSERT_FALSE(remade) << "made again once the desktop had its width";
  EXPECT_EQ(dock.get_allocated_width(), root().get_allocated_width() - 20);
  EXPECT_EQ(sides(), (std::array<int, 3>{10, 10, 10}));

  media.update({.width = 360, .height = 720, .padding = {.left = 40, .top = 0, .right = 12, .bottom = 16}});
  harness_->settle();
  ASSERT_FALSE(remade) << "made again for the safe area";
  // Each inset is larger than the dock's usual 10 px and takes its place: 40 at the left, 12 at
  // the right and 16 at the bottom.
  EXPECT_EQ(sides(), (std::array<int, 3>{40, 12, 16}));
  EXPECT_TRUE(shown.dockShown());
  // The flag lives on this function's stack, while the dock lives until the fixture drops the
  // harness. Without this the notification would write into a variable that no longer exists.
  g_object_weak_unref(G_OBJECT(dock.gobj()), gone, &remade);
}

// The keypad as the first frame draws it: what the phone shows as the page comes up is what it
// keeps, keys at the height fitted to the keypad's room and digits at the form's size, not a
// keypad that changes size a moment later. A taller window later gives the full form.
TEST_F(LiteDesktopTest, TheKeypadsFirstFrameDrawsItsKeysAtTheirFittedSize) {
  // One reading of the keypad, taken by the same function on the first frame, after settling and
  // after the resize, so the three can be compared.
  struct Drawn {
    bool mapped = false;
    int keypadHeight = 0;
    int requestedKeyHeight = 0;
    int digitSize = 0;
    int lettersSize = 0;
  };
  // The pixel size the label's text is laid out at.
  auto fontSize = [](Gtk::Widget& label) {
    double size = 0;
    GtkStyleContext* style = label.get_style_context()->gobj();
    gtk_style_context_get(style, gtk_style_context_get_state(style), "font-size", &size, nullptr);
    return static_cast<int>(std::lround(size));
  };
  auto read = [&](Gtk::Widget& key) {
    // The nearest scroller above a key is the keypad's own. Its allocated height is the room that
    // keypadLayout is given.
    auto* keypad = Glib::wrap(gtk_widget_get_ancestor(key.gobj(), GTK_TYPE_SCROLLED_WINDOW));
    // A key's child is a column with the digit first and the letters second; the two font sizes
    // below depend on that order.
    auto* column = static_cast<Gtk::Container*>(static_cast<Gtk::Bin&>(key).get_child());
    std::vector<Gtk::Widget*> parts = column->get_children();
    int width = 0, height = 0;
    // The requested height and not the allocated one: it is what the layout chose for the key,
    // before any stretching by the parent.
    key.get_size_request(width, height);
    return Drawn{key.get_mapped(), keypad->get_allocated_height(), height, fontSize(*parts.at(0)),
                 fontSize(*parts.at(1))};
  };
  harness_.emplace(DesktopLook{});
  std::optional<Drawn> first;
  sigc::connection drawn = root().signal_draw().connect(
      [&](const Cairo::RefPtr<Cairo::Context>&) {
        // Whether the key is mapped is recorded and not demanded here, so a first frame that lacks
        // its keys is caught by the check below instead of being passed over for a later one.
        Gtk::Widget* key = maybeFind(root(), "lite-dial-5", ui::Reach::all);
        GtkWidget* keypad = key ? gtk_widget_get_ancestor(key->gobj(), GTK_TYPE_SCROLLED_WINDOW) : nullptr;
        // Only the first frame with a mapped keypad is kept; later ones must not overwrite it, or
        // the test would see the settled form.
        if (!first && keypad && gtk_widget_get_mapped(keypad)) first = read(*key);
        // False lets the drawing go on. The handler is connected to run before the default one, so
        // it reads the sizes this very frame is drawn with.
        return false;
      },
      false);
  DiroLiteDesktopOptions options{
      .phoneMode = true, .auth = account_.controller, .voice = line_.voice, .clock = &clock_, .zone = &zone_};
  harness_->route = std::make_shared<ui::PageRoute>(std::make_unique<DiroLiteDesktop>(std::move(options)),
                                                    ui::RouteSettings{"page"});
  (void)harness_->navigator().push(harness_->route);
  ASSERT_TRUE(pumpUntil([&] { return first.has_value(); }, "the keypad is drawn"));
  // The handler refers to local variables of this test, so it is taken off as soon as it has done
  // its work.
  drawn.disconnect();

  // The expected height comes from the room found on the first frame. A key sized for some
  // provisional height would therefore differ from it.
  const lite::KeypadLayout fitted = lite::keypadLayout(first->keypadHeight, 1.0);
  ASSERT_TRUE(fitted.compact) << "a 720 px phone has the compact keypad (" << first->keypadHeight << " px)";
  EXPECT_TRUE(first->mapped) << "the keys are missing from the first frame";
  EXPECT_EQ(first->requestedKeyHeight, fitted.keyHeight);
  EXPECT_EQ(first->digitSize, 26);
  EXPECT_EQ(first->lettersSize, 10);
  harness_->settle();
  Gtk::Widget& key = find(root(), "lite-dial-5");
  // Room that changed later would mean a second fit and a visible jump, even if the first frame
  // was consistent in itself.
  EXPECT_EQ(read(key).keypadHeight, first->keypadHeight) << "the keypad's room moved after its first frame";

  harness_->window().window().resize(360, 900);
  // The resize is only a request to the window system, so the test waits until the root has really
  // grown before it settles and reads.
  ASSERT_TRUE(pumpUntil([&] { return root().get_allocated_height() > 720; }, "the window is taller"));
  harness_->settle();
  const Drawn taller = read(key);
  const lite::KeypadLayout full = lite::keypadLayout(taller.keypadHeight, 1.0);
  ASSERT_FALSE(full.compact) << "the keypad is still compact at " << taller.keypadHeight << " px";
  EXPECT_EQ(taller.requestedKeyHeight, full.keyHeight);
  EXPECT_EQ(taller.digitSize, 32);
  EXPECT_EQ(taller.lettersSize, 11);
}

// On a 360 x 720 phone during a call the page does not scroll: the card, the number, the
// segments and the action button stand whole above the dock, and the keypad scrolls by itself
// in what is left, so a key further down is still reached (as a tone).
TEST_F(LiteDesktopTest, DuringACallThePhoneFitsAboveTheDockAndTheKeypadScrollsItself) {
  // A number that is ready, with its notice under the keypad.
  account_.backend.function("getTambloClientToken", [](const diro::testing::FakeCallableRequest&) {
    return diro::testing::FakeFirebaseBackend::result({{"token", "t"}, {"phoneNumber", "+12125550100"}});
  });
  // The backend's answer is set before this, so the page finds the number when it asks for its
  // token, and the notice takes up its room in the layout.
  open({.phoneMode = true});
  line_.callOut("active");
  harness_->settle();
  ASSERT_TRUE(showsText(root(), "+12125550100 is ready."));
  // The top edge of the dock is the limit for the page's fixed parts; a widget may touch it but
  // not pass it.
  const int dockTop = verticalPlace(find(root(), "lite-dock")).first;
  for (const char* key : {"lite-active-call", "diro-phone-choose-number", "lite-segment-keypad", "lite-call-number",
                          "lite-call-action"}) {
    SCOPED_TRACE(key);
    const auto [top, bottom] = verticalPlace(find(root(), key));
    EXPECT_GE(top, 0);
    EXPECT_LE(bottom, dockTop) << "under the dock";
  }
  tap("lite-dial-9");
  EXPECT_EQ(line_.client->lastCall()->tones, std::vector<std::string>{"9"});
  // Measured again after the key was reached: had the page scrolled in place of the keypad, the
  // action button would have moved.
  const auto [top, bottom] = verticalPlace(find(root(), "lite-call-action"));
  EXPECT_LE(bottom, dockTop) << "the page itself scrolled to reach the key";
}

TEST_F(LiteDesktopTest, Screenshots) {
  for (const PresentationCase& look : allPresentations()) {
    SCOPED_TRACE(look.name);
    account_.backend.function("getTambloClientToken", [](const diro::testing::FakeCallableRequest&) {
      return diro::testing::FakeFirebaseBackend::result({{"token", "t"}, {"phoneNumber", "+12125550100"}});
    });
    open({.look = {.width = 1440, .height = 900, .presentation = &look}});
    saveScreenshot(harness_->window().window(), look.screenshotName("lite-desktop-welcome-1440x900"));
    harness_->navigator().pop();
    harness_.reset();
  }
  for (const PresentationCase& look : allPresentations()) {
    SCOPED_TRACE(look.name);
    open({.phoneMode = true, .look = {.presentation = &look}});
    // The line belongs to the fixture and outlives each harness, so the call from the first
    // presentation is still active in the next ones and must not be placed twice.
    if (line_.voice->current().stage != sound::DiroCallStage::active) line_.callOut("active");
    harness_->settle();
    // END CALL in the theme's error colour of the presentation.
    Gtk::Widget& end = find(root(), "lite-call-action");
    int x = 0, y = 0;
    // Twelve pixels in from the left at half height hits the button's fill beside its words, so
    // the exact comparison with the error colour is possible.
    end.translate_coordinates(root(), 12, end.get_allocated_height() / 2, x, y);
    EXPECT_EQ(drawnPixel(root(), x, y), ui::Theme::of(root()).colorScheme.error);
    saveScreenshot(harness_->window().window(), look.screenshotName("lite-phone-call-360x720"));
    // The messages page with its draft, readable in each presentation.
    tap("lite-dock-messages");
    typeInto(find(root(), "lite-message-draft"), "Peace be with you");
    harness_->settle();
    saveScreenshot(harness_->window().window(), look.screenshotName("lite-messages-360x720"));
    harness_->navigator().pop();
    harness_.reset();
  }
}

}  // namespace
}  // namespace diro::desktop
