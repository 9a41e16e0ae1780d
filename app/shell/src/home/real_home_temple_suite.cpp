/*
 * Builds the temple suite, a page of sections whose tiles open other parts of the home, and puts
 * it on screen. openTempleTarget reads an optional category out of its target and passes it to
 * openTempleSuite, which builds the catalogue anew, opens the page and then has the installed apps
 * read again. A tile usually carries a closure from suiteOpens that turns a press into a target
 * for openTarget; a few call the home directly, for a page with its own sound, a website or a
 * notice. The closures hold a plain pointer to the home, so they must not run after it is gone.
 */
#include <diro/shell/real_home.h>

#include <diro/shell/placeholder_home.h>
#include <diro/ui/overlay_host.h>
#include <diro/messenger/pages/collaboration_labels.h>

#include "simple_suite_page.h"

namespace diro::shell {

namespace {

using Kind = DiroRealHomeTarget::Kind;
using S = ui::DiroIconStyle;

constexpr const char* kSuiteTitle = "Rorade Zizer";
// Its entry promises the live website in the user's own browser.
constexpr const char* kCraigslistAddress = "https://www.craigslist.org/";
constexpr auto kSuiteNoticeDuration = std::chrono::milliseconds(4000);

// An opener target names an action of the home and a page target names a page to build. The kind
// has to fit the name, because openProgramTarget, for one, compares names within one kind only:
// "_buildUniversity" made with opener would not be recognised there.
DiroRealHomeTarget opener(std::string name, std::string argument = {}) {
  return {Kind::opener, std::move(name), std::move(argument)};
}
DiroRealHomeTarget page(std::string name, std::string argument = {}) {
  return {Kind::page, std::move(name), std::move(argument)};
}

// "category: Markets" gives "Markets". An argument without the prefix, or the prefix with nothing
// after it, gives no category rather than an empty one.
std::optional<std::string> categoryOf(const std::string& argument) {
  constexpr std::string_view prefix = "category: ";
  if (!argument.starts_with(prefix) || argument.size() == prefix.size()) return std::nullopt;
  return argument.substr(prefix.size());
}

// The pieces are joined by the compiler with nothing between them, so each piece that continues a
// sentence must end in its own space, and "\n\n" marks a new paragraph. The text is the info of
// the VeriVude tile.
constexpr const char* kVeriVudeInfo =
    "This free listening service keeps the ten original VeriVude meditation recordings available to "
    "listeners. The original programs and recordings are the work of their outside creator, credited "
    "here with thanks.\n\n"
    "Each track is labelled with an approximate EEG band: Beta (13–30 Hz) accompanies alert, focused "
    "thinking; Alpha (8–13 Hz) relaxed wakefulness; Theta (4–8 Hz) drowsiness and deep meditation; "
    "Delta (0.5–4 Hz) deep sleep.\n\n"
    "Isochronic tones switch one audible tone on and off at evenly spaced intervals: the pulse rate is "
    "separate from the carrier pitch, so a 440 Hz tone pulsed 10 times per second has a 10 Hz rhythm. "
    "Unlike binaural beats, they need no headphones, because each ear hears the same sound.\n\n"
    "Rhythmic sound can evoke measurable neural responses (auditory entrainment), but that does not "
    "show lasting changes, and published experiments have not verified these particular tracks.\n\n"
    "The band names are listening labels, not medical claims or measurements.\n\n"
    "Research on isochronic pulses, auditory entrainment and binaural beats, and an experiment with "
    "isochronic-derived EEG: https://pubmed.ncbi.nlm.nih.gov/?term=isochronic+tones "
    "https://pubmed.ncbi.nlm.nih.gov/?term=auditory+beat+stimulation "
    "https://pubmed.ncbi.nlm.nih.gov/?term=isochronic+EEG\n\n"
    "On EEG and sleep: https://pubmed.ncbi.nlm.nih.gov/?term=EEG+sleep+stages "
    "https://pubmed.ncbi.nlm.nih.gov/?term=sleep+spindles";

}  // namespace

// Opens nothing itself: it returns the action a tile runs when pressed. The target and title are
// moved into the closure, so they do not depend on the caller's strings, and they are passed on
// without being used up, so the same tile can be pressed again and again.
std::function<void()> RealDiroHome::suiteOpens(DiroRealHomeTarget target, std::string title) {
  return [this, target = std::move(target), title = std::move(title)] { openTarget(target, title); };
}

// The Bible opens with a sound of its own, so it goes through the home's plain-page builder
// with its route settings.
void RealDiroHome::openSuiteBible() {
  std::unique_ptr<Gtk::Widget> bible = buildPage(page("DiroLiteBible", "_revealBibleVerse"));
  // buildPage can come back with nothing, and the placeholder then takes its place, so that open
  // gets a widget and the route keeps its name and sound in both cases.
  if (!bible) bible = buildPlaceholderPage("DiroLiteBible", "Bible");
  open(std::move(bible), sound::DiroOsSoundRouteSettings{"/temple/bible", false, sound::DiroOsSoundEvent::bibleOpened});
}

// The address is taken by value because a coroutine keeps its parameters in its own frame. A
// reference to the string made from the constant at the call would be left dangling after the
// first suspension.
platform::Task<void> RealDiroHome::openSuiteWebsite(std::string address) {
  // Taken before the wait, while the home is certainly there. Afterwards the ticket is what tells
  // whether this may still be touched.
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // Held in a local so that the function object, and whatever it captured, lives until the opening
  // has finished.
  const std::function<platform::Task<void>(std::string)> openLink = linkOpener();
  bool opened = true;
  try {
    platform::Task<void> opening = openLink(std::move(address));
    co_await std::move(opening);
  } catch (const std::exception&) {
    // The failure is only noted here. Whether to say anything is decided below, where the home is
    // also known to be still there.
    opened = false;
  }
  // Ends quietly on success, and also on failure once the home has gone, since the notice is shown
  // on the home itself.
  if (opened || !ticket.holds()) co_return;
  ui::showSnackBar(*this, ui::SnackBar{.message = "The computer browser could not open this link.",
                                       .duration = kSuiteNoticeDuration,
                                       .key = "temple-suite-notice"});
}

// Uses the same key and duration as the notice of a website that did not open, so the two count as
// one kind of suite notice.
void RealDiroHome::tellSuiteEntryUnavailable(const std::string& name) {
  ui::showSnackBar(*this, ui::SnackBar{.message = name + " is not available on this device yet.",
                                       .duration = kSuiteNoticeDuration,
                                       .key = "temple-suite-notice"});
}

// "Inventory" and "Offer to God" open the same page and differ in the title they hand to
// openTarget. The section is made apart from the others, and templeCatalogue adds it at the end.
SuiteSection RealDiroHome::rewardsSection() {
  return {"Your Rewards",
          {
              {.label = "Rewards", .icon = {"workspace_premium", S::outlined}, .onOpen = suiteOpens(opener("_openRewards"), "Rewards"),
               .key = "open-rewards"},
              {.label = "Store", .icon = {"storefront", S::outlined}, .onOpen = suiteOpens(page("DiroStorePage"), "Store")},
              {.label = "Inventory", .icon = {"inventory_2", S::outlined}, .onOpen = suiteOpens(page("_buildInventory"), "Inventory")},
              {.label = "Offer to God", .icon = {"favorite_border", S::rounded},
               .onOpen = suiteOpens(page("_buildInventory"), "Offer to God")},
          }};
}

// Returns a fresh list on each call and keeps nothing, so the entries can be moved into the page.
// Sections and tiles stand in the order written here.
std::vector<SuiteSection> RealDiroHome::templeCatalogue() {
  // The member must be spelled as in the table of native programs, because programOf compares it
  // exactly. program("mail", "Email") makes "program: mail", which openProgramTarget resolves to
  // the mail program; a misspelt member would still compile and show a tile, but would not be
  // matched.
  auto program = [this](const char* member, const char* title) {
    return suiteOpens(opener("_openNativeProgram", std::string("program: ") + member), title);
  };
  // Works like program above, with the "destination: " prefix and the online opener. The
  // destination is the lower-case word and the title is what the user reads: "vadov" goes with
  // "Vadov List".
  auto community = [this](const char* destination, const char* title) {
    return suiteOpens(opener("_openOnlineDestination", std::string("destination: ") + destination), title);
  };
  // The titles that follow the collaboration of the user signed in when the tile is built.
  auto collaborationLabel = [this](bool inbox) -> std::optional<dashboard::DiroDashSuiteLabel> {
    // The outer call only wraps a builder; the label widget is made when the tile asks for it.
    // inbox is captured by value because the outer call has returned by then.
    return dashboard::DiroDashSuiteLabel::ofView([this, inbox]() -> std::unique_ptr<Gtk::Widget> {
      const std::string word = inbox ? "Dropbox" : "Calendar";
      // Without a collaboration, as when there is no community, the tile gets the plain word, so a
      // title is there in either case.
      if (!community_ || !community_->collaboration) return std::make_unique<Gtk::Label>(word);
      if (inbox) return std::make_unique<messenger::DiroSocialInboxLabel>(community_->collaboration, clock_);
      return std::make_unique<messenger::DiroCalendarUpdateLabel>(community_->collaboration, clock_);
    });
  };
  // The name is copied into the inner closure, which stays in the tile long after this helper has
  // returned. These tiles keep their place in the suite but answer a press with a notice.
  const auto unavailable = [this](std::string name) { return [this, name] { tellSuiteEntryUnavailable(name); }; };
  // Designated initializers must follow the order in which the fields are declared, so titleView
  // and visible stand before label, and key and info after onOpen. Entries with visible set to
  // false stay in the list with their action. Labels may repeat: "Profile" in Personal opens the
  // native program, while the one in Kaelo Online opens a community destination. Where
  // destinationId is given it differs from the label, as with "Lights" and "Flashlight". The
  // Craigslist tile does not go through openTarget; its action spawns a task on the home's
  // lifetime.
  std::vector<SuiteSection> sections = {
      {"Faith & Worship",
       {
           {.label = "Divizivir", .icon = {"explore", S::outlined}, .onOpen = suiteOpens(opener("_openDizododavLibrary"), "Divizivir"),
            .key = "temple-suite-navigator", .info = "Free Bible study, commentaries, language tools, Codex and saved material."},
           {.label = "Meditation", .icon = {"self_improvement", S::rounded},
            .onOpen = suiteOpens(page("DiroLiteMeditate", "area: bible-prayer"), "Meditation")},
           {.label = "VeriVude", .icon = {"graphic_eq", S::plain}, .onOpen = suiteOpens(opener("_openVeriVude"), "VeriVude"),
            .key = "temple-suite-verivude", .info = kVeriVudeInfo},
           {.label = "Bible", .icon = {"menu_book", S::outlined}, .onOpen = [this] { openSuiteBible(); }},
           {.label = "Aleph", .icon = {"auto_stories", S::outlined}, .onOpen = suiteOpens(page("_buildAlephReader"), "Aleph")},
           {.label = "Church", .icon = {"church", S::outlined},
            .onOpen = suiteOpens(page("_buildChurch", "section: sacraments"), "Church")},
           {.label = "Orvonix Radio", .icon = {"radio", S::outlined}, .onOpen = suiteOpens(page("DiroRadioScreen"), "Orvonix Radio")},
           {.label = "Vezozoru Dari Viriv", .icon = {"auto_stories", S::rounded},
            .onOpen = suiteOpens(page("RememberThatVerseScreen", "RememberThatVerseStore"), "Vezozoru Dari Viriv"),
            .key = "temple-suite-remember-that-verse"},
       }},
      {"Markets",
       {
           {.titleView = dashboard::DiroDashSuiteLabel::ofText("zu-vaderezuz", {.color = ui::Argb(0xFFFFFFFF)}),
            .label = "zu-vaderezuz", .icon = {"insights", S::rounded},
            .onOpen = suiteOpens(opener("_openZuVaderezuz"), "zu-vaderezuz"), .key = "temple-suite-zu-vaderezuz",
            .info = "Explore the strongest OptiMax candidates, their evidence, growth, dips and monthly reviews."},
       }},
      {"World Giving",
       {
           {.visible = false, .label = "Daza RA", .icon = {"public", S::rounded},
            .onOpen = suiteOpens(page("DiroDazaRaPage"), "Daza RA"), .key = "temple-suite-daza-ra",
            .info = "Explore country organizations and the World Giving gift-card portal. Purchasing is being set up."},
       }},
      {"Personal",
       {
           {.label = "Profile", .icon = {"account_circle", S::outlined}, .onOpen = program("profile", "Profile")},
           {.label = "Email", .icon = {"mail_outline", S::rounded}, .onOpen = program("mail", "Email"), .key = "temple-suite-email"},
           {.label = "Fitness", .icon = {"fitness_center", S::rounded}, .onOpen = suiteOpens(opener("_openFitness"), "Fitness"),
            .key = "temple-suite-fitness"},
           {.label = "Orvonix Maps", .icon = {"navigation", S::rounded}, .onOpen = program("orvonixMaps", "Orvonix Maps"),
            .key = "temple-suite-orvonix-maps"},
       }},
      {"Local discovery",
       {
           {.label = "Vuruza", .icon = {"explore", S::outlined}, .onOpen = suiteOpens(opener("_openVuruza"), "Vuruza"),
            .key = "temple-suite-vuruza", .info = "Discover experiences, switch up a difficult day, and create memories."},
           {.visible = false, .label = "Walmart", .icon = {"shopping_bag", S::outlined},
            .onOpen = suiteOpens(opener("_openWalmart"), "Walmart"), .key = "temple-suite-walmart",
            .info = "Native shopping controls with a live Walmart browsing surface and guided verification."},
           {.label = "Craigslist", .icon = {"storefront", S::outlined}, .onOpen = [this] { lifetime_.spawn(openSuiteWebsite(kCraigslistAddress), "Opening Craigslist"); },
            .key = "temple-suite-craigslist",
            .info = "Find local listings with simple search controls and saved searches. Opens the live website through "
                    "your browser."},
       }},
      {"Productivity",
       {
           {.label = "Riduzoviv", .icon = {"auto_stories", S::outlined}, .onOpen = suiteOpens(opener("_openRiduzoviv"), "Riduzoviv"),
            .key = "temple-suite-riduzoviv",
            .info = "Get everything off your mind and gather your resources into one personal report."},
           {.label = "Dodure", .icon = {"language", S::rounded}, .onOpen = unavailable("Dodure"), .key = "temple-suite-diro-browser",
            .info = "Browse and search with your protected remote browser."},
           {.titleView = collaborationLabel(false), .label = "Calendar", .icon = {"calendar_month", S::outlined},
            .onOpen = program("calendar", "Calendar")},
           {.label = "Journal", .icon = {"edit_note", S::rounded}, .onOpen = program("journal", "Journal")},
           {.label = "University", .icon = {"school", S::rounded}, .onOpen = suiteOpens(page("_buildUniversity"), "University"),
            .key = "temple-suite-university"},
           {.label = "Jobs", .icon = {"work_outline", S::rounded}, .onOpen = suiteOpens(page("_buildJobs"), "Jobs"),
            .key = "temple-suite-jobs", .info = "Search local and remote job opportunities by ZIP code."},
           {.label = "Calculator", .icon = {"calculate", S::outlined},
            .onOpen = suiteOpens(page("DiroCalculatorPage"), "Calculator"), .key = "temple-suite-calculator"},
       }},
      {"Tools & Media",
       {
           {.label = "Science Center", .icon = {"science", S::outlined},
            .onOpen = suiteOpens(page("DiroScienceCenterPage"), "Science Center"), .key = "temple-suite-science-center",
            .info = "Explore Dorod 3O and its growing Brain of saved experiences."},
           {.label = "Paint", .icon = {"palette", S::outlined}, .onOpen = suiteOpens(opener("_openOstrelPaint"), "Paint"),
            .key = "temple-suite-paint", .info = "Draw, explore colors, and save your artwork."},
           {.visible = false, .label = "Deze", .icon = {"nightlight_round", S::plain},
            .onOpen = suiteOpens(page("DiroGlowPage"), "Deze"), .key = "temple-suite-glow",
            .info = "Nighttime prayer, gentle light shows, and reflection notes."},
           {.label = "Lights", .icon = {"flashlight_on", S::rounded},
            .onOpen = suiteOpens(page("DiroFlashlightPage", "title: Lights"), "Lights"), .key = "temple-suite-flashlight",
            .destinationId = "Flashlight"},
           {.label = "Ostrel Snap", .icon = {"camera_alt", S::outlined},
            .onOpen = suiteOpens(page("DiroOstrelSnapPage"), "Ostrel Snap"), .key = "temple-suite-ostrel-snap"},
           {.label = "Video", .icon = {"videocam", S::outlined}, .onOpen = suiteOpens(page("DiroVideoPage"), "Video"),
            .key = "temple-suite-video"},
           {.label = "Voice Recorder", .icon = {"mic_none", S::rounded},
            .onOpen = suiteOpens(page("DiroVoiceRecorderPage", "diroVoiceRecordingsDirectory"), "Voice Recorder"),
            .key = "temple-suite-voice-recorder"},
           {.label = "News", .icon = {"newspaper", S::outlined}, .onOpen = suiteOpens(page("_buildConnectedNews"), "News"),
            .key = "temple-suite-news"},
           {.label = "Games", .icon = {"sports_esports", S::outlined}, .onOpen = suiteOpens(page("DiroLiteThreeGames"), "Games")},
       }},
      {"System & Apps",
       {
           {.label = "Settings & Diagnostics", .icon = {"settings_suggest", S::outlined},
            .onOpen = unavailable("Settings & Diagnostics")},
           {.label = "Terminal", .icon = {"terminal", S::rounded}, .onOpen = suiteOpens(page("DiroTerminalScreen"), "Terminal"),
            .key = "temple-suite-terminal"},
           {.label = "Media Player", .icon = {"play_circle_outline", S::rounded},
            .onOpen = suiteOpens(page("DiroNativeMediaPlayerScreen", "title: DIRO Media Player"), "Media Player"),
            .key = "temple-suite-media-player"},
           {.label = "YouTube", .icon = {"video_collection", S::outlined},
            .onOpen = suiteOpens(page("DiroYoutubeScreen", "DiroYoutubeSearch"), "YouTube"), .key = "temple-suite-youtube"},
           {.label = "Files", .icon = {"folder", S::outlined}, .onOpen = suiteOpens(page("DiroFileManagerScreen"), "Files"),
            .key = "temple-suite-files"},
           {.label = "Dara", .icon = {"bubble_chart", S::rounded}, .onOpen = suiteOpens(page("DiroFileOrbsScreen"), "Dara"),
            .key = "temple-suite-orbs"},
       }},
      {"Kaelo Online",
       {
           {.titleView = collaborationLabel(true), .label = "Dropbox", .icon = {"move_to_inbox", S::outlined},
            .onOpen = suiteOpens(page("DiroSocialInboxPage"), "Dropbox"), .key = "temple-suite-social-dropbox",
            .destinationId = "Kaelo Online Dropbox"},
           {.label = "Kaelo World", .icon = {"public", S::rounded}, .onOpen = community("world", "Kaelo World")},
           {.label = "Trending Rooms", .icon = {"local_fire_department", S::outlined}, .onOpen = community("trending", "Trending Rooms")},
           {.label = "Recent Chats", .icon = {"chat_bubble_outline", S::rounded}, .onOpen = community("recent", "Recent Chats")},
           {.label = "Vadov List", .icon = {"people_outline", S::rounded}, .onOpen = community("vadov", "Vadov List")},
           {.label = "Profile", .icon = {"account_circle", S::outlined}, .onOpen = community("profile", "Profile")},
       }},
  };
  // Added after the list is complete, so the rewards come last whatever sections are put in above.
  sections.push_back(rewardsSection());
  return sections;
}

// A target without a usable category is not refused: the suite then opens with none chosen.
void RealDiroHome::openTempleTarget(const DiroRealHomeTarget& target) { openTempleSuite(categoryOf(target.argument)); }

void RealDiroHome::openTempleSuite(std::optional<std::string> category) {
  const Dependencies& dependencies = setup_.dependencies;
  // The page receives the apps controller as a raw pointer and its actions capture the home, so it
  // relies on both outliving it. The catalogue is built once for each opening.
  auto suite = std::make_unique<SimpleSuitePage>(SimpleSuitePageOptions{
      .title = kSuiteTitle,
      .sections = templeCatalogue(),
      .category = std::move(category),
      .apps = apps_.get(),
      .openPage = [this](std::unique_ptr<Gtk::Widget> page) { open(std::move(page)); },
      .close = [this] { lifetime_.spawn(closeWorkspacePage(), "Closing the temple suite"); },
      .eyeTracking = dependencies.eyeTracking,
      .eyeWorker = {.home = dependencies.eyeTrackingHome},
      .clock = &clock_,
      .preferences = dependencies.templePreferences,
  });
  // The page is opened before the apps are read, so the suite comes up without waiting for the
  // refresh. The refresh runs on the home's lifetime, not the page's.
  open(std::move(suite), sound::DiroOsSoundRouteSettings{"/temple", false, sound::DiroOsSoundEvent::templeEntered});
  // The installed apps as they are now: the suite shows them again once they are read.
  lifetime_.spawn(apps_->refresh(), "Reading the installed apps");
}

}  // namespace diro::shell
