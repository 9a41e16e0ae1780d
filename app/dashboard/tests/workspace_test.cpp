#include <diro/dashboard/dash_favorites_bar.h>
#include <diro/dashboard/dash_night_shortcuts.h>
#include <diro/dashboard/dash_scripture_card.h>
#include <diro/dashboard/dash_workspace.h>

#include "bible_text_fixture.h"

#include <diro/bible/bible_repository.h>
#include <diro/page_services/text_size.h>
#include <diro/platform/asset_bundle.h>
#include <diro/platform/preferences.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/keys.h>

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/settings.h>
#include <gtkmm/label.h>

namespace diro::dashboard {
namespace {

TEST(WorkspaceLayoutTest, SizeAndTextScaleGiveTheLayout) {
  struct Case {
    int width, height;
    double scale;
    DiroDashWorkspaceLayout expected;
  } cases[] = {
      {1440, 900, 1.0, {.wide = true, .isShort = false, .narrowHeader = false, .margin = 16, .headerHeight = 64, .scriptureWidth = 696}},
      {900, 900, 1.0, {.wide = true, .isShort = false, .narrowHeader = false, .margin = 16, .headerHeight = 64, .scriptureWidth = 426}},
      {899, 900, 1.0, {.wide = false, .isShort = false, .narrowHeader = true, .margin = 16, .headerHeight = 56, .scriptureWidth = 420}},
      {400, 800, 1.0, {.wide = false, .isShort = false, .narrowHeader = true, .margin = 8, .headerHeight = 56, .scriptureWidth = 420}},
      {800, 470, 1.0, {.wide = false, .isShort = true, .narrowHeader = true, .margin = 8, .headerHeight = 48, .scriptureWidth = 420}},
      {1349, 900, 1.5, {.wide = true, .isShort = false, .narrowHeader = true, .margin = 16, .headerHeight = 62, .scriptureWidth = 650}},
      {1350, 900, 1.5, {.wide = true, .isShort = false, .narrowHeader = false, .margin = 16, .headerHeight = 70, .scriptureWidth = 651}},
      {600, 479, 1.0, {.wide = false, .isShort = true, .narrowHeader = true, .margin = 8, .headerHeight = 48, .scriptureWidth = 420}},
      {600, 480, 1.0, {.wide = false, .isShort = false, .narrowHeader = true, .margin = 16, .headerHeight = 56, .scriptureWidth = 420}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " at " + std::to_string(c.scale));
    EXPECT_EQ(DiroDashWorkspaceLayout::forSize(c.width, c.height, c.scale), c.expected);
  }
}

class WorkspaceTest : public ::testing::Test {
 protected:
  WorkspaceTest() {
    platform::AssetBundle::setRootForTesting(bundle_.path());
    writeBibleTextFixture(bundle_.path());
    card_ = std::make_unique<DiroDashScriptureCard>([] {}, &repository_);
    preferences_.setStringList(DiroDashFavoritesStore::kPreferenceKey,
                               {"faith/bible", "", "utility/voice-recorder", "", "media/radio", "", "", ""});
    auto destination = [](std::string id, std::string title, std::string glyph) {
      return page_services::DiroRingPressDestination{.id = std::move(id), .title = std::move(title), .section = "Faith",
                                                     .tone = page_services::DiroRingTone::ivoryGold,
                                                     .icon = {std::move(glyph)}};
    };
    bar_ = std::make_unique<DiroDashFavoritesBar>(
        std::vector<page_services::DiroRingPressDestination>{
            destination("faith/bible", "Bible", "accessories-dictionary"),
            destination("utility/voice-recorder", "Voice Recorder", "audio-input-microphone"),
            destination("media/radio", "Orvonix Radio", "audio-x-generic")},
        [](std::string) -> platform::Task<void> { co_return; }, store_);
    panes_.set_text("The persona chat");
    tabs_.set_size_request(-1, 58);
    tabs_.pack_start(*Gtk::make_managed<Gtk::Label>("Kaelo"), Gtk::PACK_EXPAND_WIDGET);
    tabs_.pack_start(*Gtk::make_managed<Gtk::Label>("Word"), Gtk::PACK_EXPAND_WIDGET);
    tabs_.pack_start(*Gtk::make_managed<Gtk::Label>("God"), Gtk::PACK_EXPAND_WIDGET);
  }
  ~WorkspaceTest() override { platform::AssetBundle::setRootForTesting({}); }

  // Shows the workspace in a window of that size, with or without a presentation.
  void show(int width, int height, const testing::PresentationCase* look) {
    window_ = std::make_unique<testing::TestWindow>(width, height);
    root_ = std::make_unique<Gtk::Box>();
    if (look) {
      presented_ = std::make_unique<testing::Presented>(*root_, *look);
      presented_->presentation().update({.visualStyle = look->style,
                                         .night = look->night,
                                         .onNightChanged = [this](bool night) { setNight(night); }});
    }
    textScope_ = page_services::DiroTextSizeScope::attach(*root_, textSize_);
    backdrop_ = std::make_unique<DiroDashBackdrop>();
    workspace_ = std::make_unique<DiroDashWorkspace>(DiroDashWorkspaceParts{
        .personaPanes = panes_, .scriptureCard = *card_, .favoritesBar = *bar_, .personaTabs = tabs_,
        .onOpenTempleSuite = [this] { ++templeOpened_; }, .onOpenAccount = [this] { ++accountOpened_; }});
    backdrop_->add(*workspace_);
    root_->pack_start(*backdrop_);
    shortcuts_ = std::make_unique<DiroDashNightShortcuts>(window_->window(), [this](bool night) { setNight(night); });
    window_->show(*root_);
    settle();
  }
  void setNight(bool night) {
    testing::PresentationCase now{presented_->presentation().visualStyle(), night, ""};
    presented_->theme().setTheme(testing::presentedTheme(now.style, night));
    DiroDashPresentation::Settings settings{.visualStyle = now.style, .night = night,
                                            .onNightChanged = presented_->presentation().onNightChanged()};
    presented_->presentation().update(settings);
  }
  void settle() {
    ASSERT_TRUE(testing::pumpUntil([&] {
      // A card that is not on screen reads nothing until it is shown.
      const bool cardSettled = card_->loadState().state() == ui::LoadState::data || !card_->get_mapped();
      return cardSettled && bar_->loaded() && workspace_->get_allocated_width() > 1 &&
             workspace_->layout() == DiroDashWorkspaceLayout::forSize(workspace_->get_allocated_width(),
                                                                      workspace_->get_allocated_height(),
                                                                      textSize_.value());
    }, "the workspace laid out"));
    testing::pumpFrame(*workspace_);
  }
  Gtk::Widget* shown(const std::string& key) { return ui::findByKey(window_->window(), key); }
  int headerHeight() { return shown("dash-wordmark")->get_ancestor(DiroDashSurface::get_type())->get_allocated_height(); }

  testing::TemporaryDirectory bundle_;
  testing::TemporaryDirectory home_;
  platform::PreferenceStore preferences_{home_.path() / "preferences.json"};
  DiroDashFavoritesStore store_{&preferences_};
  bible::DiroBibleRepository repository_;
  page_services::DiroTextSizeController textSize_{1.0, home_.path() / "text-size"};
  Gtk::Label panes_;
  Gtk::Box tabs_{Gtk::ORIENTATION_HORIZONTAL};
  std::unique_ptr<DiroDashScriptureCard> card_;
  std::unique_ptr<DiroDashFavoritesBar> bar_;
  std::unique_ptr<testing::TestWindow> window_;
  std::unique_ptr<Gtk::Box> root_;
  std::unique_ptr<testing::Presented> presented_;
  ui::ScopeAttachment textScope_;
  std::unique_ptr<DiroDashBackdrop> backdrop_;
  std::unique_ptr<DiroDashWorkspace> workspace_;
  std::unique_ptr<DiroDashNightShortcuts> shortcuts_;
  int templeOpened_ = 0;
  int accountOpened_ = 0;

  void drop() {
    shortcuts_.reset();
    workspace_.reset();
    backdrop_.reset();
    presented_.reset();
    textScope_ = {};
    root_.reset();
    window_.reset();
  }
};

TEST_F(WorkspaceTest, TheScripturePanelStandsBesideTheChatsWhenWideAndKeepsItsChapterWhenHidden) {
  const testing::PresentationCase& linen = testing::allPresentations().front();
  show(1440, 900, &linen);
  EXPECT_EQ(shown("dash-scripture-panel")->get_allocated_width(), 696);
  EXPECT_TRUE(testing::showsText(window_->window(), "Radova Vediz"));
  EXPECT_EQ(headerHeight(), 64);
  EXPECT_NE(shown("dash-night"), nullptr);
  EXPECT_EQ(shown("dash-options"), nullptr);
  testing::press(window_->window(), "dash-scripture-next");
  ASSERT_TRUE(testing::pumpUntil([&] { return card_->chapter() == 24; }, "Psalm 24"));
  testing::saveScreenshot(window_->window(), "dash-workspace-1440x900");
  testing::press(window_->window(), "dash-temple");
  EXPECT_EQ(templeOpened_, 1);
  testing::press(window_->window(), "dash-account");
  EXPECT_EQ(accountOpened_, 1);

  drop();
  show(899, 900, &linen);
  EXPECT_EQ(shown("dash-scripture-panel"), nullptr) << "hidden when not wide";
  EXPECT_NE(ui::findByKey(window_->window(), "dash-scripture-panel", ui::Reach::all), nullptr) << "but kept";
  EXPECT_EQ(headerHeight(), 56);
  EXPECT_NE(shown("dash-options"), nullptr);
  testing::saveScreenshot(window_->window(), "dash-workspace-899x900");
  window_->window().resize(1440, 900);
  ASSERT_TRUE(testing::pumpUntil([&] { return shown("dash-scripture-panel") && workspace_->layout().wide; }, "wide again"));
  EXPECT_EQ(card_->book(), "Psalm");
  EXPECT_EQ(card_->chapter(), 24);
  EXPECT_TRUE(testing::showsText(*shown("dash-scripture-book"), "Psalm 24"));
}

TEST_F(WorkspaceTest, SmallWindowsGiveTheNarrowAndTheShortForms) {
  for (const testing::PresentationCase& look : testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    show(400, 800, &look);
    EXPECT_EQ(window_->window().get_allocated_width(), 400) << "the hidden scripture panel never widens the window";
    EXPECT_EQ(headerHeight(), 56);
    EXPECT_TRUE(testing::showsText(window_->window(), "Radova Vediz"));
    testing::saveScreenshot(window_->window(), look.screenshotName("dash-workspace-400x800"));
    drop();
    show(800, 470, &look);
    EXPECT_EQ(headerHeight(), 48);
    EXPECT_FALSE(testing::showsText(window_->window(), "Radova Vediz"));
    EXPECT_EQ(shown("dash-chats-title"), nullptr);
    testing::saveScreenshot(window_->window(), look.screenshotName("dash-workspace-800x470"));
    drop();
  }
}

// The Temple button stands in the middle of the header, and the wordmark beside it is scaled
// down to its half instead of running under the button on a phone.
TEST_F(WorkspaceTest, TheTempleButtonStandsInTheMiddleWithTheWordmarkBesideIt) {
  for (const int width : {360, 400, 1440}) {
    SCOPED_TRACE(width);
    show(width, 800, &testing::allPresentations().front());
    Gtk::Widget& window = window_->window();
    const auto leftAndRight = [&](const char* key) {
      Gtk::Widget* widget = shown(key);
      int x = 0;
      int y = 0;
      widget->translate_coordinates(window, 0, 0, x, y);
      return std::pair{x, x + widget->get_allocated_width()};
    };
    const auto [wordmarkLeft, wordmarkRight] = leftAndRight("dash-wordmark");
    const auto [templeLeft, templeRight] = leftAndRight("dash-temple");
    EXPECT_LE(wordmarkRight, templeLeft) << "the wordmark ends before the button";
    EXPECT_NEAR((templeLeft + templeRight) / 2.0, width / 2.0, 1.0) << "the button is in the middle";
    EXPECT_GE(templeRight - templeLeft, 80);
    testing::saveScreenshot(window, "dash-workspace-header-" + std::to_string(width));
    drop();
  }
}

TEST_F(WorkspaceTest, ALargerTextSizeNarrowsTheHeaderEarlierAndMakesItTaller) {
  textSize_.setValue(1.5);
  show(1349, 900, &testing::allPresentations().front());
  EXPECT_NE(shown("dash-options"), nullptr);
  EXPECT_EQ(shown("dash-night"), nullptr);
  EXPECT_EQ(headerHeight(), 62);
  drop();
  show(1350, 900, &testing::allPresentations().front());
  EXPECT_EQ(shown("dash-options"), nullptr);
  EXPECT_EQ(headerHeight(), 70);
}

TEST_F(WorkspaceTest, WithoutAPresentationOnlySigningInIsOffered) {
  show(800, 800, nullptr);
  testing::press(window_->window(), "dash-options");
  ASSERT_TRUE(testing::pumpUntil([&] { return shown("dash-option-account"); }, "the options"));
  EXPECT_EQ(shown("dash-option-night"), nullptr);
  EXPECT_EQ(shown("dash-option-linen"), nullptr);
  Gtk::Widget* menu = shown("dash-option-account")->get_ancestor(GTK_TYPE_POPOVER);
  ASSERT_NE(menu, nullptr);
  // As on the phone, where the menu fades out when it closes by itself.
  Gtk::Settings::get_default()->property_gtk_enable_animations() = true;
  testing::press(window_->window(), "dash-option-account");
  const bool gone = !menu->get_visible();
  Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
  EXPECT_TRUE(testing::pumpUntil([&] { return accountOpened_ == 1; }, "the account"));
  EXPECT_TRUE(gone) << "gone at once, not left fading over the page the choice opened";
  drop();
  show(1000, 800, nullptr);
  EXPECT_FALSE(shown("dash-night")->get_sensitive());
  EXPECT_FALSE(shown("dash-style")->get_sensitive());
}

TEST_F(WorkspaceTest, F10AndF9SwitchNightAndDayAndTheHeaderFollows) {
  show(1440, 900, &testing::allPresentations().front());
  EXPECT_EQ(dynamic_cast<Gtk::Button*>(shown("dash-night"))->get_tooltip_text(), "Switch to night");
  testing::pressKey(window_->window(), GDK_KEY_F10);
  ASSERT_TRUE(testing::pumpUntil([&] { return presented_->presentation().night(); }, "night"));
  ASSERT_TRUE(testing::pumpUntil([&] {
    return shown("dash-night") && dynamic_cast<Gtk::Button*>(shown("dash-night"))->get_tooltip_text() == "Switch to day";
  }, "the day switch"));
  testing::pressKey(window_->window(), GDK_KEY_F10);
  EXPECT_TRUE(presented_->presentation().night()) << "F10 at night changes nothing";
  settle();
  testing::saveScreenshot(window_->window(), "dash-workspace-linen-night-1440x900");
  testing::pressKey(window_->window(), GDK_KEY_F9);
  ASSERT_TRUE(testing::pumpUntil([&] { return !presented_->presentation().night(); }, "day"));
}

}  // namespace
}  // namespace diro::dashboard
