/*
 * Puts themes on GTK widgets and reads the result back, through Theme::of, GTK's own CSS parser or
 * drawn pixels. The lane tests keep one window and change what surrounds the child: its
 * appearance, its inherited theme, its parent. The screen and field tests open a fresh window for
 * each presentation, pump a frame so the widgets are laid out and painted, and then sample
 * colours. Expected colours there are taken from the theme being shown, so they follow a palette
 * change without edits.
 */
#include <diro/dashboard/action_finish.h>
#include <diro/dashboard/area_themes.h>
#include <diro/dashboard/awake_themes.h>
#include <diro/dashboard/finger_theme.h>
#include <diro/dashboard/craft_lanes.h>
#include <diro/dashboard/craft_theme.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/dashboard/dash_theme_data.h>
#include <diro/dashboard/ui_lift.h>
#include <diro/page_services/appearance.h>
#include <diro/testing/presentations.h>
#include <diro/testing/readable_text.h>
#include <diro/testing/screen.h>
#include <diro/ui/dialog.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>
#include <diro/ui/text_field.h>
#include <diro/ui/theme_css.h>
#include <diro/ui/theme_host.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/label.h>
#include <gtkmm/togglebutton.h>

#include <algorithm>
#include <cstdio>

namespace diro::dashboard {
namespace {

using page_services::DiroAppearance;
using page_services::DiroAppearanceController;
using page_services::DiroAppearanceScope;

// Each call builds a separate object. A test that compares addresses therefore goes through
// host.theme() and not through a second call.
std::shared_ptr<const ui::ThemeData> glassNight() {
  return std::make_shared<const ui::ThemeData>(DiroDashPresentation::themeFor(DiroDashVisualStyle::cloudWhite, true));
}

// One lane goes through four situations in a fixed order: dream appearance, awake appearance, a
// new host theme, then a dashboard above it. Later steps rely on the state left by earlier ones.
TEST(DiroItalianCraftThemeTest, FollowsTheAppearanceAndStepsAsideForTheDashboard) {
  ui::ThemeHost host;
  host.setTheme(glassNight());
  testing::TestWindow window;
  Gtk::EventBox holder;
  DiroAppearanceController appearance;
  // Both scopes sit on the holder before the lane is added, so an appearance and a theme are above
  // the lane when the window is shown.
  auto appearanceScope = DiroAppearanceScope::attach(holder, appearance);
  auto hostScope = host.attachTo(holder);
  Gtk::Label composer("Composer");
  DiroItalianCraftTheme lane("composer-container", composer);
  holder.add(lane);
  window.show(holder);

  // The lookup runs afresh on each call because the extension belongs to the theme in force at
  // that moment. A pointer kept from before setValue would describe the earlier theme.
  auto laneStyle = [&composer]() -> const DiroItalianCraftStyle* {
    return ui::Theme::of(composer).extension<DiroItalianCraftStyle>();
  };
  // The fatal form ends the test on null, since the next line dereferences the result.
  ASSERT_NE(laneStyle(), nullptr);
  EXPECT_EQ(laneStyle()->radius, 20) << "the dream lane";
  EXPECT_EQ(ui::Theme::of(composer).card.shape.form, ui::CornerForm::rounded);

  // No widget is added or shown again here, so the change from radius 20 and rounded corners to
  // radius 8 and bevelled ones has to come from the lane following the controller.
  appearance.setValue(DiroAppearance::awake);
  ASSERT_NE(laneStyle(), nullptr);
  EXPECT_EQ(laneStyle()->radius, 8) << "the awake lane";
  EXPECT_EQ(ui::Theme::of(composer).card.shape.form, ui::CornerForm::bevelled);

  // A new inherited theme is followed too.
  host.setTheme(DiroDashPresentation::themeFor(DiroDashVisualStyle::royalLinen, false));
  // The dashboard extension is read through the lane's child, which shows that the lane builds on
  // the inherited theme and keeps its extensions.
  EXPECT_EQ(ui::Theme::of(composer).extension<DiroDashThemeData>()->visualStyle, DiroDashVisualStyle::royalLinen);

  // Inside the dashboard the child keeps the inherited theme.
  DiroDashPresentation presentation;
  Gtk::EventBox dashboard;
  auto presentationScope = presentation.attachTo(dashboard);
  // A GTK widget has one parent at a time, so the lane leaves the holder before it joins the
  // dashboard. The holder, which takes a single child, is then free for the dashboard.
  holder.remove();
  dashboard.add(lane);
  holder.add(dashboard);
  // Addresses are compared, not values: the child must see the host's own theme object, and an
  // equal copy would fail. That theme has no lane style, hence the null below.
  EXPECT_EQ(&ui::Theme::of(composer), &host.theme());
  EXPECT_EQ(laneStyle(), nullptr);
  // Unhooked from the inside out, so neither widget has a parent when the locals go. They are
  // destroyed in reverse order, the dashboard before the lane and the lane before the holder.
  dashboard.remove();
  holder.remove();
}

// The holder has a theme host but no appearance scope, and the lane then passes the host's theme
// object through untouched.
TEST(DiroItalianCraftThemeTest, WithoutAnAppearanceTheChildKeepsTheInheritedTheme) {
  ui::ThemeHost host;
  host.setTheme(glassNight());
  testing::TestWindow window;
  Gtk::EventBox holder;
  auto hostScope = host.attachTo(holder);
  Gtk::Label composer("Composer");
  DiroItalianCraftTheme lane("composer-voice", composer);
  holder.add(lane);
  window.show(holder);
  EXPECT_EQ(&ui::Theme::of(composer), &host.theme());
}

TEST(ThemeVariantCssTest, EveryVariantsStyleSheetLoads) {
  // Shared, because the lift and lane builders take the pointer while the finger, area, calls and
  // codex builders take the record it points to.
  const auto linen = std::make_shared<const ui::ThemeData>(
      DiroDashPresentation::themeFor(DiroDashVisualStyle::royalLinen, false));
  // The pairs hold the themes by value, so the temporary pointers some builders return may go once
  // the array is built.
  const std::pair<const char*, ui::ThemeData> themes[] = {
      {"lifted glass night", *DiroUiLift100::apply(glassNight())},
      {"lifted linen", *DiroUiLift100::apply(linen)},
      {"finger", diroFingerTheme(*linen)},
      {"dream area", DiroDreamKiss1250::areaTheme("files", *linen)},
      {"awake area", DiroAwakeThemes::areaTheme("calls", *linen)},
      {"dream calls", DiroWholePhoneKiss::callCenterTheme(*linen)},
      {"awake calls", DiroAwakeThemes::callCenterTheme(*linen)},
      {"codex", DiroAwakeThemes::codexSurfaceTheme(*linen, true)},
      {"dream lane", *DiroItalianKiss1850::themeFor("composer-voice", linen)},
      {"awake lane", *DiroAwakeThemes::craftTheme("state-error", linen)},
  };
  for (const auto& [name, theme] : themes) {
    // Ten themes under two scopes give twenty sheets. The trace carries both names, so a failure
    // points at one of them.
    for (const std::string scope : {"", ".diro-theme-test"}) {
      SCOPED_TRACE(std::string(name) + " " + scope);
      try {
        // Loaded straight into a provider, not through ThemeHost: the test wants GTK's own
        // parse error for the generated sheet, which the host does not pass on.
        Gtk::CssProvider::create()->load_from_data(ui::themeCss(theme, scope));
      } catch (const Glib::Error& error) {
        // The whole sheet is printed because GTK's message refers to a place within it.
        // ADD_FAILURE lets the loop go on, so one bad sheet does not hide the next.
        ADD_FAILURE() << error.what() << "\n" << ui::themeCss(theme, scope);
      }
    }
  }
}

// A page of inputs, chips, check boxes and the two action finishes, with a dialog over it.
class LiftedPage : public Gtk::Box {
 public:
  // The children are members and already exist when the body runs; the order of the pack_start
  // calls sets the page from top to bottom.
  LiftedPage() : Gtk::Box(Gtk::ORIENTATION_VERTICAL), column_(Gtk::ORIENTATION_VERTICAL, 14), chips_(Gtk::ORIENTATION_HORIZONTAL, 8) {
    pack_start(column_, Gtk::PACK_EXPAND_WIDGET);
    column_.get_style_context()->add_class("diro-scaffold");
    column_.set_border_width(16);
    column_.pack_start(name_, Gtk::PACK_SHRINK);
    column_.pack_start(email_, Gtk::PACK_SHRINK);
    for (auto* chip : {&psalms_, &gospels_, &letters_}) {
      chip->get_style_context()->add_class("diro-chip");
      chips_.pack_start(*chip, Gtk::PACK_SHRINK);
    }
    // Together with the next line this leaves one chip idle, one selected and one disabled, so a
    // single screenshot shows the three looks.
    gospels_.set_active(true);
    letters_.set_sensitive(false);
    column_.pack_start(chips_, Gtk::PACK_SHRINK);
    // The boxes cover checked, unchecked and checked but disabled; sounds_ keeps its default.
    reminders_.set_active(true);
    locked_.set_active(true);
    locked_.set_sensitive(false);
    for (auto* box : {&reminders_, &sounds_, &locked_}) column_.pack_start(*box, Gtk::PACK_SHRINK);
    for (auto* button : {&awake_, &italian_}) {
      // A width of -1 leaves the width to the column, and only the height is requested.
      button->set_size_request(-1, 52);
      column_.pack_start(*button, Gtk::PACK_SHRINK);
    }
    // The finishes are dark in both appearances; their labels are light.
    awakeLabel_.set_markup("<span foreground='#ECFBF7'>Awake finish</span>");
    italianLabel_.set_markup("<span foreground='#FFF8E8'>Italian finish, pressed</span>");
    awake_.add(awakeLabel_);
    italian_.add(italianLabel_);
    // Sets the pressed look without a pointer. The false argument adds the flag to those already
    // set instead of replacing them.
    italian_.set_state_flags(Gtk::STATE_FLAG_ACTIVE, false);
    email_.setErrorText("Enter an address with an @.");
  }

 private:
  Gtk::Box column_;
  ui::TextField name_{{.key = "lift-name", .label = "Name", .hint = "Your name"}};
  ui::TextField email_{{.key = "lift-email", .label = "Email", .hint = "you@example.org"}};
  Gtk::Box chips_;
  Gtk::ToggleButton psalms_{"Psalms"}, gospels_{"Gospels"}, letters_{"Letters"};
  Gtk::CheckButton reminders_{"Daily reminders"}, sounds_{"Play sounds"}, locked_{"Synced (locked)"};
  ui::FinishedButton awake_{diroAwakeActionFinish()}, italian_{diroItalianActionFinish()};
  Gtk::Label awakeLabel_, italianLabel_;
};

TEST(LiftedThemeScreenTest, DialogInputsChipsAndFinishesInEachPresentation) {
  for (const testing::PresentationCase& look : testing::allPresentations()) {
    // Royal linen by day gives "lift_linen", and the other style at night gives
    // "lift_glass_night". The suffixes below make that "lift_glass_night_page_360x720", so each
    // presentation keeps its own pictures.
    const std::string name = std::string(look.style == DiroDashVisualStyle::royalLinen ? "lift_linen" : "lift_glass") +
                             (look.night ? "_night" : "");
    SCOPED_TRACE(look.name);
    ui::ThemeHost host;
    // The unlifted theme is kept because the dialog's expected colour is worked out from its
    // scheme further down.
    const auto source = std::make_shared<const ui::ThemeData>(DiroDashPresentation::themeFor(look.style, look.night));
    const auto lifted = DiroUiLift100::apply(source);
    host.setTheme(lifted);
    // No scope is attached to a holder here; the theme reaches the page and the dialog as the
    // application's theme.
    host.makeApplicationTheme();
    testing::TestWindow window;
    ui::Navigator navigator;
    auto owned = std::make_unique<LiftedPage>();
    // Taken before the move below, which leaves `owned` null. The page now belongs to the route,
    // and the reference is still needed to open the dialog.
    LiftedPage& page = *owned;
    page.set_size_request(360, 720);
    window.show(navigator);
    (void)navigator.push(std::make_shared<ui::PageRoute>(std::move(owned)));
    testing::pumpFrame(window.window());
    testing::saveScreenshot(window.window(), name + "_page_360x720");
    auto dialog = ui::showAlertDialog(page, {"Keep this reading plan?",
                                                    "Your chapters stay on this phone until you sign in.",
                                                    nullptr,
                                                    {{"Not now", {}, "lift-later"}, {"Keep", {}, "lift-keep", true}}});
    // The button's existence is awaited first and a further frame is pumped after it, since a
    // widget that has been created need not have been painted yet.
    testing::pumpUntil([&] { return testing::maybeFind(window.window(), "lift-keep") != nullptr; }, "the dialog");
    testing::pumpFrame(window.window());
    // The dialog's surface takes the lifted raised colour.
    auto& keep = testing::find(window.window(), "lift-keep");
    // The surface has no key of its own, so it is found by climbing from a button inside it to the
    // first ancestor with the dialog class. The climb ends in null if there is none.
    Gtk::Widget* surface = keep.get_parent();
    while (surface && !surface->get_style_context()->has_class("diro-dialog")) surface = surface->get_parent();
    ASSERT_NE(surface, nullptr);
    // Sampled half way across and 6 pixels down, which keeps clear of the corners.
    EXPECT_EQ(testing::drawnPixel(*surface, surface->get_allocated_width() / 2, 6),
              DiroUiLift100::colorsOf(source->colorScheme).raised);
    // Behind it, the lifted barrier: the scheme's scrim (black) at 0.62.
    Gtk::Widget* barrier = surface;
    while (barrier && !barrier->get_style_context()->has_class("diro-modal-barrier")) barrier = barrier->get_parent();
    ASSERT_NE(barrier, nullptr);
    // The expected colour is itself translucent, so the sample has to be the barrier's own paint
    // and not its blend with the page behind. The point (2, 2) lies in the barrier's corner, away
    // from the dialog.
    EXPECT_EQ(testing::drawnPixel(*barrier, 2, 2), ui::withOpacity(ui::kBlack, 0.62));
    testing::saveScreenshot(window.window(), name + "_dialog_360x720");
    testing::press(window.window(), "lift-later");
    // Pressing one button and waiting for the other to vanish shows that the dialog itself has
    // gone, and lets it close before this turn's window is destroyed.
    testing::pumpUntil([&] { return testing::maybeFind(window.window(), "lift-keep") == nullptr; }, "the dialog gone");
  }
}

// A kit field's every part in each presentation, read from the pixels it draws: the fill, the
// label, the hint, the help line, the counter and the typed text take the theme's colours.
TEST(FieldColoursTest, AFieldTakesEveryColourFromTheThemeInEachPresentation) {
  // Compares the worst of the three channels and ignores alpha. For a wanted #1F5898, a drawn
  // #245898 is 5 off in red and passes, while #265898 is 7 off and does not.
  auto near = [](ui::Argb drawn, ui::Argb wanted) {
    const int off = std::max({std::abs(ui::redOf(drawn) - ui::redOf(wanted)), std::abs(ui::greenOf(drawn) - ui::greenOf(wanted)),
                              std::abs(ui::blueOf(drawn) - ui::blueOf(wanted))});
    return off <= 6;
  };
  // The buffer holds exactly '#', six digits and the terminator. The mask drops alpha, so
  // 0xFF1F5898 prints as #1F5898 and never runs to eight digits.
  auto hex = [](ui::Argb colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", colour & 0xFFFFFFu);
    return std::string(text);
  };
  for (const testing::PresentationCase& look : testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    testing::TestWindow window;
    Gtk::Box root(Gtk::ORIENTATION_VERTICAL, 12);
    root.set_border_width(16);
    testing::Presented presented(root, look);
    // Expected colours are read from the theme on show; the references must not be used beyond the
    // life of `presented`.
    const ui::ThemeData& theme = presented.theme().theme();
    const ui::ColorScheme& scheme = theme.colorScheme;
    const ui::InputDecorationTheme& input = theme.inputDecoration;
    // This field stays without typed text so its hint can be read, and maxLength gives it a
    // counter. The second field supplies the typed text.
    ui::TextField empty({.key = "empty", .label = "Name", .hint = "Your name", .helperText = "As your friends know you",
                         .maxLength = 20});
    ui::TextField typed({.key = "typed", .label = "City"});
    root.pack_start(empty, Gtk::PACK_SHRINK);
    root.pack_start(typed, Gtk::PACK_SHRINK);
    window.show(root);
    testing::typeInto(typed.entry(), "Nazareth");
    testing::pumpFrame(window.window());

    Gtk::Entry& entry = empty.entry();
    // Sampled 12 pixels in from the right end at mid height, away from the hint at the start of
    // the entry.
    const ui::Argb fill = testing::drawnPixel(entry, entry.get_allocated_width() - 12, entry.get_allocated_height() / 2);
    EXPECT_TRUE(near(fill, input.fillColor)) << hex(fill) << " for " << hex(input.fillColor);
    // Both the style and its colour are optional, so the fallback applies when either is absent.
    auto styled = [&](const std::optional<ui::TextStyle>& style, ui::Argb otherwise) {
      return style && style->color ? *style->color : otherwise;
    };
    // Each name is a field's key plus the part's suffix. The label style depends on state and is
    // resolved with no states set, which matches a field at rest.
    const struct {
      const char* part;
      ui::Argb wanted;
    } parts[] = {
        {"empty-label", input.labelStyle ? styled(input.labelStyle->resolve({}), scheme.onSurfaceVariant)
                                         : scheme.onSurfaceVariant},
        {"empty-hint", styled(input.hintStyle, scheme.onSurfaceVariant)},
        {"empty-helper", styled(input.helperStyle, scheme.onSurfaceVariant)},
        {"empty-counter", styled(input.counterStyle, scheme.onSurfaceVariant)},
        {"typed-input", scheme.onSurface},
    };
    for (const auto& [part, wanted] : parts) {
      // If no text colour can be read, the ASSERT below returns from the test function, so the
      // remaining parts and presentations are not looked at.
      std::optional<testing::DrawnTextColours> drawn = testing::drawnTextColours(testing::find(window, part));
      ASSERT_TRUE(drawn) << part;
      EXPECT_TRUE(near(drawn->ink, wanted)) << part << ": " << hex(drawn->ink) << " for " << hex(wanted);
    }
    EXPECT_TRUE(testing::expectReadableText(window.window(), look.name));
  }
}

}  // namespace
}  // namespace diro::dashboard
