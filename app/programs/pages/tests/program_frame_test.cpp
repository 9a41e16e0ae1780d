// The frame and views every personal program shares, as a user meets them: the tablet layout
// exactly from 760 pixels with a palette, titles cut on a phone, a back gesture that asks the
// page instead of removing it, the home bar, and the small cards and tiles.

#include "programs_pages_fixture.h"

#include "program_frame.h"
#include "program_list.h"
#include "program_views.h"

#include <diro/dashboard/dash_backdrop.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/sound/os_sound_event.h>
#include <diro/ui/subtree_theme.h>
#include <diro/ui/tinted_icon.h>

#include <atkmm/object.h>
#include <gtest/gtest.h>
#include <gtkmm/progressbar.h>

namespace diro::programs {
namespace {

using namespace diro::programs::testing;

// Far wider than a phone's header yet short enough for one line at 1440 pixels, so the same text
// serves as the cut title and as the uncut one.
const std::string kLongTitle = "Identity and every temple name you were ever known by in this life";
// Long enough to need more than two lines at phone width; a shorter text would fill its lines
// without being cut, and the ellipsis check would fail.
const std::string kLongSubtitle =
    "Your name and temple, your public handle and the short introduction that your Vadovs read before "
    "they write to you, kept in the shared community profile of your account";

// What a test may vary about the frame. Tests name the fields in braces, and designated
// initializers must follow the declaration order, so moving a field here can stop a test from
// compiling.
struct FrameSetup {
  std::string title = "Identity";
  std::string subtitle = "Your name and temple";
  bool trailing = false;
  // The back and home actions only count (they leave nothing).
  bool backPops = true;
  // With true the screen's own action runs, which counts and also navigates; with false a lambda
  // raises the same counter and leaves the navigator alone, so a test can tell the frame's doing
  // from the action's.
  bool homePops = true;
};

// A frame over a list of rows, as a page makes it.
NativeProgramFrame& openFrame(ProgramScreen& screen, FrameSetup setup,
                              std::function<std::vector<ui::DescribedRow>(NativeProgramFrame&)> rows = {}) {
  auto list = std::make_unique<ProgramList>("frame-list");
  // Taken before the list moves into the frame. Moving the unique_ptr hands over ownership but
  // leaves the list where it is, so the reference stays good for the callback and for setRows
  // below.
  ProgramList& shown = *list;
  // Stays null unless the setup asks for a trailing control, and the frame is then given that
  // null.
  std::unique_ptr<Gtk::Widget> trailing;
  if (setup.trailing) {
    auto button = std::make_unique<Gtk::Button>("Refresh");
    ui::setKey(*button, "frame-trailing");
    trailing = std::move(button);
  }
  // The rows take their colours and sizes from the look when they are built, so a changed look has
  // to rebuild them: lookChanged does that through the list the frame now owns.
  auto frame = std::make_unique<NativeProgramFrame>(
      NativeProgramFrameOptions{.programId = "profile",
                                .title = setup.title,
                                .subtitle = setup.subtitle,
                                .icon = "avatar-default-symbolic",
                                .onBack = setup.backPops ? screen.back() : [&screen] { ++screen.backs; },
                                .onHome = setup.homePops ? screen.home() : [&screen] { ++screen.homes; },
                                .trailing = std::move(trailing),
                                .lookChanged = [&shown](const ProgramLook&) { shown.rebuildAll(); }},
      std::move(list));
  // Another reference kept across a move: `frame` itself is empty once the screen has taken the
  // page.
  NativeProgramFrame& opened = *frame;
  // The rows callback receives the frame because row builders read its look, and the frame exists
  // only from here on. An empty callback leaves the list without rows.
  if (rows) shown.setRows(rows(opened));
  screen.open(std::move(frame));
  return opened;
}

// The first widget of type T at or below `root` that `wanted` accepts.
template <class T>
T* firstIn(Gtk::Widget& root, const std::function<bool(T&)>& wanted = {}) {
  // The root is tested before its children, so the search runs depth first from the top. An empty
  // `wanted` accepts the first widget of the type.
  if (auto* found = dynamic_cast<T*>(&root); found && (!wanted || wanted(*found))) return found;
  if (auto* container = dynamic_cast<Gtk::Container*>(&root)) {
    for (Gtk::Widget* child : container->get_children()) {
      // The first match in a branch ends the whole search; later siblings are not visited.
      if (T* found = firstIn<T>(*child, wanted)) return found;
    }
  }
  return nullptr;
}

dashboard::DiroDashModuleFrame* moduleFrameIn(Gtk::Widget& root) { return firstIn<dashboard::DiroDashModuleFrame>(root); }

TEST(ProgramFrameTest, TheTabletLayoutNeedsAPaletteAnd760Pixels) {
  const PresentationCase& linen = allPresentations().front();
  // 760 and 759 stand on either side of the limit with the same palette, and 1440 without one
  // shows that width alone does not bring the tablet layout.
  struct Case {
    const char* name;
    int width;
    const PresentationCase* presentation;
    bool tablet;
  };
  const Case cases[] = {
      {"760 with a palette", 760, &linen, true},
      {"759 with a palette", 759, &linen, false},
      {"1440 without a palette", 1440, nullptr, false},
      {"360 without a palette", 360, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramScreen screen({.width = c.width, .height = 900, .presentation = c.presentation});
    NativeProgramFrame& frame = openFrame(screen, {});
    EXPECT_EQ(frame.look().tablet, c.tablet);
    dashboard::DiroDashModuleFrame* module = moduleFrameIn(frame);
    // A fatal check, because the pointer is dereferenced on the next line.
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->tabletForm(), c.tablet) << "the page sits on the tablet card exactly then";
    // The height Pango gives the laid-out title stands in for its font size. The two limits leave
    // a gap, 34 and 35 pixels, that satisfies neither layout, so a size in between fails in both.
    const int titleHeight = frame.titleLabel().get_layout()->get_pixel_logical_extents().get_height();
    if (c.tablet) {
      EXPECT_GE(titleHeight, 36) << "a 32-pixel title";
    } else {
      EXPECT_LT(titleHeight, 34) << "a 22-pixel title";
    }
    // The palette depends on the presentation and not on the layout: at 759 pixels the look has a
    // palette while `tablet` is false.
    EXPECT_EQ(frame.look().palette.has_value(), c.presentation != nullptr)
        << "a phone takes the palette's colours too";
    EXPECT_TRUE(screen.hasKey("native-account-personal-profile"));
  }
}

// A page built over its list, as the personal programs' pages are.
struct PageOverList : Gtk::Box {
  // The frame must be assigned before the rows are set, because the row's builder reads it. The
  // members' default initializers run before this body, so they do not undo what it assigns.
  explicit PageOverList(std::vector<bool>& builtTablet) : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
    frame = programFrameOverList(*this, "frame-list", list,
                                 {.programId = "profile",
                                  .title = "Identity",
                                  .subtitle = "Your name and temple",
                                  .icon = "avatar-default-symbolic"});
    list->setRows({{.key = "frame-row", .build = [this, &builtTablet] {
                      // One entry is added per build: the length of the vector counts the builds,
                      // and each value tells the layout the row was built for.
                      builtTablet.push_back(frame->look().tablet);
                      auto label = std::make_unique<Gtk::Label>("the row");
                      ui::setKey(*label, "frame-row");
                      label->show();
                      return label;
                    }}});
  }
  ProgramList* list = nullptr;
  std::unique_ptr<NativeProgramFrame> frame;
};

TEST(ProgramFrameTest, APageOverItsListBuildsEachRowItsControlsThemeAndItsIconOnceInTheLookItShows) {
  const PresentationCase& linen = allPresentations().front();
  struct Case {
    const char* name;
    int width;
    const PresentationCase* presentation;
    // Left empty, the case asks for no particular appearance and the screen keeps its default.
    std::optional<page_services::DiroAppearance> appearance;
  };
  const Case cases[] = {
      {"a phone with a palette", 360, &linen, std::nullopt},
      {"a tablet with a palette", 1000, &linen, std::nullopt},
      {"a phone without a palette", 360, nullptr, std::nullopt},
      // Out of a window a page knows no appearance: the awake one changes every colour there.
      {"an awake phone without a palette", 360, nullptr, page_services::DiroAppearance::awake},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramScreen screen({.width = c.width, .height = 900, .presentation = c.presentation, .appearance = c.appearance});
    std::vector<bool> builtTablet;
    auto page = std::make_unique<PageOverList>(builtTablet);
    PageOverList& made = *page;
    const auto headerIcon = [&made] {
      // Matched by icon name, so that another tinted icon in the page cannot be taken for the
      // header's.
      return firstIn<ui::TintedIcon>(made, [](ui::TintedIcon& icon) { return icon.iconName() == "avatar-default-symbolic"; });
    };
    // Looked up before the page has a window; the same object is read again once the page is open,
    // to see the theme arrive.
    ui::SubtreeTheme* themed = firstIn<ui::SubtreeTheme>(made);
    ASSERT_NE(themed, nullptr);
    EXPECT_EQ(themed->theme().get(), nullptr)
        << "no controls' theme out of a window: its style sheet would be parsed again for the window's look";
    // Kept for its address, which the last check compares with that of the icon found after
    // opening.
    ui::TintedIcon* iconBefore = headerIcon();
    ASSERT_NE(iconBefore, nullptr);
    // A page made at the tap has its rows before a tab takes it, after the tab's first frame.
    pump();
    screen.open(std::move(page));
    // The layout rule worked out apart from the frame: 1000 pixels with a palette gives true, 360
    // with the same palette gives false.
    const bool tablet = c.width >= 760 && c.presentation;
    // Comparing with a vector of one element checks the number of builds and the layout together.
    EXPECT_EQ(builtTablet, std::vector<bool>{tablet})
        << "built once, in the window's look: a row built before it was built again in the first frame";
    EXPECT_TRUE(screen.hasKey("frame-row"));

    const ProgramLook& look = made.frame->look();
    ASSERT_NE(themed->theme(), nullptr);
    EXPECT_EQ(themed->theme()->chip.selectedColor, look.softAccent) << "the theme of the window's look";
    // Searched again instead of reusing iconBefore, since the tablet's icon has another size and
    // may be another widget.
    ui::TintedIcon* icon = headerIcon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->colour(), look.ink);
    EXPECT_EQ(icon->pixelSize(), tablet ? 30 : 26);
    // Compares addresses: the same widget must still be there, recoloured, not a new one that
    // merely looks alike.
    if (!tablet) EXPECT_EQ(icon, iconBefore) << "the phone's icon of the same size only takes its colour";
  }
}

TEST(ProgramFrameTest, APhoneCutsALongTitleToOneLineAndTheSubtitleToTwo) {
  ProgramScreen screen;
  NativeProgramFrame& frame = openFrame(screen, {.title = kLongTitle, .subtitle = kLongSubtitle});
  Gtk::Label& title = frame.titleLabel();
  // Pango reports a layout as ellipsized only when text was really cut, so this also proves that
  // the title was too long for its line.
  EXPECT_TRUE(title.get_layout()->is_ellipsized());
  EXPECT_EQ(title.get_layout()->get_line_count(), 1);
  Gtk::Label& subtitle = frame.subtitleLabel();
  EXPECT_TRUE(subtitle.get_layout()->is_ellipsized());
  // Together with the ellipsis this pins the limit: the text wraps once, then is cut at the end of
  // the second line.
  EXPECT_EQ(subtitle.get_layout()->get_line_count(), 2);
  EXPECT_LE(frame.get_allocated_width(), 360) << "nothing widens the page";

  // On a tablet the same title is not cut, and a new title (a page's inner view) leaves the
  // window as it is.
  ProgramScreen wide({.width = 1440, .height = 900, .presentation = &allPresentations().front()});
  // Opened with a short title, so that the long one arrives through setTitle on a page already
  // laid out.
  NativeProgramFrame& tablet = openFrame(wide, {.title = "Vozad", .subtitle = kLongSubtitle});
  tablet.setTitle(kLongTitle);
  // The new title has to go through a layout pass before its cut and the window's height can be
  // read.
  wide.settle();
  EXPECT_FALSE(tablet.titleLabel().get_layout()->is_ellipsized());
  EXPECT_EQ(wide.harness.window().window().get_allocated_height(), 900);
}

TEST(ProgramFrameTest, TheHeaderHoldsATrailingControlOnlyWhenGiven) {
  {
    // The inner block closes this screen's window before the one with a trailing control opens.
    ProgramScreen screen;
    NativeProgramFrame& frame = openFrame(screen, {});
    EXPECT_FALSE(screen.hasKey("frame-trailing"));
    // Beside the icon box and the texts the header holds nothing: the home bar is the frame's
    // one button, and there is no back button.
    int buttons = 0;
    // A std::function and not a plain lambda, because it has to call itself by name. The cast also
    // counts classes derived from Gtk::Button.
    std::function<void(Gtk::Widget&)> count = [&](Gtk::Widget& widget) {
      if (dynamic_cast<Gtk::Button*>(&widget)) ++buttons;
      if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
        for (Gtk::Widget* child : container->get_children()) count(*child);
      }
    };
    count(frame);
    EXPECT_EQ(buttons, 1);
  }
  ProgramScreen screen;
  NativeProgramFrame& frame = openFrame(screen, {.trailing = true});
  Gtk::Widget& trailing = find(screen.screen(), "frame-trailing");
  int x = 0, y = 0, titleX = 0;
  // Both positions are translated into the frame's coordinates, since allocations inside different
  // parents cannot be compared directly. The y values are not used.
  trailing.translate_coordinates(frame, 0, 0, x, y);
  frame.titleLabel().translate_coordinates(frame, 0, 0, titleX, y);
  // Being greater than the last pixel means starting at or after the title's right edge: for a
  // title at 60 that is 200 wide, x must be at least 260.
  EXPECT_GT(x, titleX + frame.titleLabel().get_allocated_width() - 1) << "at the right end of the header";
}

TEST(ProgramFrameTest, TheBackGestureRunsTheBackActionAndNeverRemovesThePageItself) {
  ProgramScreen screen;
  // This back action raises the counter without popping, so a page that disappeared here would
  // have been removed by the gesture itself.
  openFrame(screen, {.backPops = false});
  screen.systemBack();
  EXPECT_EQ(screen.backs, 1);
  EXPECT_TRUE(screen.pageShown()) << "the gesture asked the page; a back action that stays keeps it";

  ProgramScreen leaving;
  openFrame(leaving, {});
  leaving.systemBack();
  // Exactly one: the action calls pop(), which must not come round to the back action a second
  // time.
  EXPECT_EQ(leaving.backs, 1);
  EXPECT_FALSE(leaving.pageShown()) << "the program's back action leaves";
}

TEST(ProgramFrameTest, TheHomeBarRunsTheHomeActionWithThePressSound) {
  {
    ProgramScreen screen;
    openFrame(screen, {.homePops = false});
    Gtk::Button& home = find<Gtk::Button>(screen.screen(), "diro-phone-home");
    // The visible text and the name given to assistive technology differ on purpose of the test:
    // both are checked separately, so changing one does not silently change the other.
    EXPECT_TRUE(showsText(home, "Diro Home"));
    EXPECT_EQ(home.get_accessible()->get_name(), "Return to Diro Home");
    // The count is taken just before the tap, so sounds played while the page opened do not
    // matter.
    const int before = screen.harness.sounds.count(sound::DiroOsSoundEvent::primaryPress);
    screen.tap("diro-phone-home");
    EXPECT_EQ(screen.homes, 1);
    // The sound is waited for, since it need not have been counted by the time the tap has
    // settled.
    EXPECT_TRUE(pumpUntil([&] { return screen.harness.sounds.count(sound::DiroOsSoundEvent::primaryPress) > before; },
                          "the press sound"));
  }
  ProgramScreen screen;
  openFrame(screen, {});
  screen.tap("diro-phone-home");
  EXPECT_EQ(screen.homes, 1);
  // Returning to the first page removes this one too, but through the home action; it must not
  // count as a back.
  EXPECT_EQ(screen.backs, 0);
  EXPECT_FALSE(screen.pageShown()) << "the program's home action leaves";
}

TEST(ProgramFrameTest, SectionsNoticesAndTilesShowWhatTheyAreGiven) {
  ProgramScreen screen;
  int taps = 0;
  int presses = 0;
  const DiroMailDraft draft{"ada@example.org", "A subject long enough to be cut on a phone of this width for sure",
                            "The letter"};
  openFrame(screen, {}, [&](NativeProgramFrame& frame) {
    // The declared return type keeps this a reference to the frame's look; without it each call
    // would return a copy. The look is read when a row is built, so a rebuilt row gets the current
    // one.
    auto look = [&frame]() -> const ProgramLook& { return frame.look(); };
    // The builders outlive this callback, so they copy the `look` lambda, which itself holds a
    // reference to the frame and not to anything local here.
    return std::vector<ui::DescribedRow>{
        {.key = "views-plain", .build = [look] {
           return textSection(look(), {.title = "Your name", .key = "views-plain"}, "Body");
         }},
        {.key = "views-detailed", .build = [look] {
           return textSection(look(), {.title = "Sources", .detail = "Merged", .key = "views-detailed"}, "Body");
         }},
        {.key = "views-status", .build = [look] { return statusNotice(look(), "Saved.", "views-status"); }},
        {.key = "views-boundary", .build = [look] {
           return adapterBoundary(look(), "Wallet is offline", "Nothing was sent.", "views-boundary");
         }},
        {.key = "views-stat", .build = [look] { return profileStat(look(), "Rings", "40", "views-stat"); }},
        {.key = "views-meter", .build = [look] { return walletMeter(look(), "Occupied storage"); }},
        {.key = "views-draft", .build = [look, &draft, &taps] {
           return mailDraftTile(look(), "views-draft", draft, [&taps] { ++taps; });
         }},
        {.key = "views-mode-on", .build = [look, &presses] {
           return accentModeButton(look(), "views-mode-on", "Create New", true, [&presses] { ++presses; });
         }},
        {.key = "views-mode-off", .build = [look, &presses] {
           return accentModeButton(look(), "views-mode-off", "Improve Mine", false, [&presses] { ++presses; });
         }},
    };
  });
  Gtk::Widget& root = screen.screen();
  // Given as "Your name": the section puts its title in capitals.
  EXPECT_EQ(screen.text("views-plain-title"), "YOUR NAME");
  EXPECT_FALSE(screen.hasKey("views-plain-detail")) << "the title stands directly above the child";
  EXPECT_EQ(screen.text("views-detailed-detail"), "Merged");
  EXPECT_EQ(screen.text("views-status-text"), "Saved.");
  EXPECT_EQ(screen.text("views-boundary-title"), "Wallet is offline");

  Gtk::Widget& stat = find(root, "views-stat");
  EXPECT_GE(stat.get_allocated_width(), 132);
  EXPECT_GE(stat.get_allocated_height(), 64);
  EXPECT_EQ(screen.text("views-stat-value"), "40");

  Gtk::Widget& meter = find(root, "views-meter");
  EXPECT_TRUE(showsText(meter, "Not loaded"));
  std::vector<Gtk::ProgressBar*> bars;
  std::function<void(Gtk::Widget&)> collect = [&](Gtk::Widget& widget) {
    if (auto* bar = dynamic_cast<Gtk::ProgressBar*>(&widget)) bars.push_back(bar);
    if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
      for (Gtk::Widget* child : container->get_children()) collect(*child);
    }
  };
  collect(meter);
  // Must stop the test when no bar was found, because bars[0] is read next.
  ASSERT_EQ(bars.size(), 1u);
  // A meter with nothing loaded stays at zero and does not pretend to a value; the words "Not
  // loaded" carry the meaning.
  EXPECT_EQ(bars[0]->get_fraction(), 0);
  EXPECT_EQ(bars[0]->get_accessible()->get_name(), "Progress");

  Gtk::Widget& tile = find(root, "views-draft");
  EXPECT_GE(tile.get_allocated_height(), 72);
  EXPECT_TRUE(find<Gtk::Label>(root, "views-draft-subject").get_layout()->is_ellipsized());
  // Built from the draft's recipient and body; the subject has a label of its own.
  EXPECT_EQ(screen.text("views-draft-line"), "To ada@example.org · The letter");
  // One baseline for two taps. The draft tile is tapped first, so if it made a sound as well, the
  // count would pass the expected plus one.
  const int sounded = screen.harness.sounds.count(sound::DiroOsSoundEvent::primaryPress);
  screen.tap("views-draft");
  EXPECT_EQ(taps, 1);
  screen.tap("views-mode-off");
  // Both mode buttons raise the same counter, and the one that is off still answers a press.
  EXPECT_EQ(presses, 1);
  EXPECT_TRUE(pumpUntil(
      [&] { return screen.harness.sounds.count(sound::DiroOsSoundEvent::primaryPress) == sounded + 1; },
      "the mode button's press sound, and none for the draft tile"));
  EXPECT_TRUE(find(root, "views-mode-on").get_style_context()->has_class("diro-filled"));
  EXPECT_TRUE(find(root, "views-mode-off").get_style_context()->has_class("diro-outlined"));
  EXPECT_EQ(find(root, "views-mode-on").get_allocated_height(), 52);
}

TEST(ProgramFrameTest, ColoursComeFromThePaletteElseFromTheAppearance) {
  {
    ProgramScreen presented({.presentation = &allPresentations().back()});
    const ProgramLook& look = openFrame(presented, {}).look();
    // Fatal, because the palette is dereferenced in the lines after it.
    ASSERT_TRUE(look.palette);
    EXPECT_EQ(look.background, look.palette->background);
    EXPECT_EQ(look.primary, look.palette->primary);
    // The secondary label takes the palette's action colour, a field of another name, so the
    // mapping is worth pinning.
    EXPECT_EQ(look.secondaryLabel, look.palette->action);
  }
  // One window at a time: a presented window's theme would be found by the next.
  std::vector<ProgramLook> fixed;
  for (const page_services::DiroAppearance appearance :
       {page_services::DiroAppearance::awake, page_services::DiroAppearance::dream}) {
    ProgramScreen screen({.appearance = appearance});
    // The look is copied into the vector, because the screen and the frame that own the original
    // are gone at the end of the turn.
    fixed.push_back(openFrame(screen, {}).look());
    EXPECT_FALSE(fixed.back().palette);
    // Checked for both appearances: they share this primary colour while their backgrounds differ.
    EXPECT_EQ(fixed.back().primary, 0xFFF4C95Du) << "gold without a palette";
  }
  EXPECT_NE(fixed[0].background, fixed[1].background) << "awake and dream colours differ";
}

}  // namespace
}  // namespace diro::programs
