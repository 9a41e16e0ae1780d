#include <diro/wellbeing/pages/glow_page.h>

#include <diro/platform/asset_bundle.h>
#include <diro/platform/json.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace diro::wellbeing {
namespace {

using namespace std::chrono_literals;

class GlowPageTest : public ::testing::Test {
 protected:
  GlowPageTest() {
    const char* bundle = std::getenv("DIRO_BUNDLE_DIR");
    platform::AssetBundle::setRootForTesting(std::filesystem::path(bundle ? bundle : "bundle") / "data" / "diro_assets");
  }
  ~GlowPageTest() override {
    page_.reset();
    platform::runUntilComplete(glow_.close());
    platform::AssetBundle::setRootForTesting({});
  }
  DiroGlowPageDependencies dependencies() {
    return {.preferences = [this]() -> platform::Task<platform::PreferenceStore*> { co_return &preferences_; },
            .picker = {},
            .clock = &clock_,
            .zone = platform::DiroLocalTimeZone("+01:00")};
  }
  // The page on screen, its notebook not yet read.
  DiroGlowPage& open() {
    page_ = std::make_unique<DiroGlowPage>("owner 1", glow_, dependencies());
    window_.show(*page_);
    return *page_;
  }
  DiroGlowPage& show() {
    open();
    EXPECT_TRUE(diro::testing::pumpUntil([&] { return page_->loaded(); }, "the notebook"));
    return *page_;
  }
  std::string storedDraft() {
    const std::optional<std::string> stored = preferences_.getString("diro.glow.v1.owner%201");
    return stored ? platform::Json::parse(*stored)["draft"].get<std::string>() : "(nothing)";
  }
  bool pickerIdle() {
    return diro::testing::pumpUntil([&] { return page_->picker() && !page_->picker()->loading(); }, "the picker");
  }

  diro::testing::TemporaryDirectory directory_;
  platform::PreferenceStore preferences_{directory_ / "preferences.json"};
  platform::ManualClock clock_;
  DiroGlowController glow_{nullptr, nullptr, clock_};
  diro::testing::TestWindow window_{360, 720, clock_};
  std::unique_ptr<DiroGlowPage> page_;
};

TEST_F(GlowPageTest, TwoChangesWithinTheWaitKeepOnlyTheSecondAsTheDraft) {
  show();
  // With the LEDs alone the light card is short and the notes come into view.
  diro::testing::press(window_, "glow-output-rgb");
  ASSERT_EQ(glow_.output(), DiroGlowOutput::rgb);
  EXPECT_EQ(diro::testing::maybeFind(window_, "ostrel-surrounding-brightness"), nullptr);
  Gtk::Widget& field = diro::testing::find(window_, "glow-note-input");
  diro::testing::typeInto(field, "a");
  clock_.advance(200ms);
  diro::testing::typeInto(field, "b");
  clock_.advance(399ms);
  diro::testing::pump();
  EXPECT_EQ(storedDraft(), "(nothing)") << "the first change's wait was restarted";
  clock_.advance(1ms);
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return storedDraft() == "ab"; }, "the second draft"));
}

TEST_F(GlowPageTest, EachModesPickerBringsBackItsOwnColour) {
  preferences_.setInt("diro.glow.color.owner%201.night", 0x112233);
  preferences_.setInt("diro.glow.color.owner%201.calm", 0x445566);
  show();
  ASSERT_TRUE(pickerIdle());
  EXPECT_EQ(glow_.ultraRgb(), 0x112233u);
  EXPECT_EQ(page_->picker()->rgb(), 0x112233u);
  diro::testing::press(window_, "glow-mode-calm");
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return glow_.mode() == DiroGlowMode::calm; }, "the calm mode"));
  ASSERT_TRUE(pickerIdle());
  EXPECT_EQ(glow_.ultraRgb(), 0x445566u);
  EXPECT_EQ(page_->picker()->rgb(), 0x445566u);
  EXPECT_FALSE(glow_.running()) << "a stopped show only records the mode";
  diro::testing::press(window_, "glow-mode-night");
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return glow_.mode() == DiroGlowMode::night; }, "the night mode"));
  ASSERT_TRUE(pickerIdle());
  EXPECT_EQ(glow_.ultraRgb(), 0x112233u);
}

TEST_F(GlowPageTest, AReflectionIsSavedTrimmedAtTheHeadAndABlankOneIsNot) {
  preferences_.setString("diro.glow.v1.owner%201",
                         R"({"draft":"  kept words ","notes":[{"text":"older","at":"2026-03-03T21:40:00.000"}]})");
  show();
  diro::testing::press(window_, "glow-output-rgb");
  Gtk::Widget& field = diro::testing::find(window_, "glow-note-input");
  EXPECT_TRUE(diro::testing::showsText(window_, "Tue, Mar 3 \u00B7 9:40 PM"));
  // The draft came back into the field; saving it keeps it trimmed, first.
  diro::testing::press(window_, "glow-save-note");
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return !page_->saving(); }, "the save"));
  const platform::Json stored = platform::Json::parse(*preferences_.getString("diro.glow.v1.owner%201"));
  ASSERT_EQ(stored["notes"].size(), 2u);
  EXPECT_EQ(stored["notes"][0]["text"], "kept words");
  EXPECT_EQ(stored["notes"][1]["text"], "older");
  EXPECT_EQ(stored["draft"], "");
  EXPECT_TRUE(diro::testing::showsText(window_, "kept words"));
  // Blanks alone: the button does nothing.
  diro::testing::typeInto(field, "   ");
  diro::testing::press(window_, "glow-save-note");
  diro::testing::pump();
  EXPECT_EQ(platform::Json::parse(*preferences_.getString("diro.glow.v1.owner%201"))["notes"].size(), 2u);
}

TEST_F(GlowPageTest, ANotebookThatCannotBeReadIsOfferedAgainAndNeverOverwritten) {
  preferences_.setString("diro.glow.v1.owner%201", R"({"draft":3})");
  open();
  ASSERT_TRUE(diro::testing::pumpUntil(
      [&] { return diro::testing::showsText(window_, "Your reflections could not be opened. Please try again."); },
      "the failure"));
  EXPECT_FALSE(page_->loaded());
  EXPECT_FALSE(diro::testing::find(window_, "glow-note-input").get_sensitive() &&
               diro::testing::find(window_, "glow-note").get_sensitive());
  EXPECT_FALSE(diro::testing::find(window_, "glow-save-note").get_sensitive());
  diro::testing::press(window_, "glow-open-notes");
  diro::testing::pump();
  page_.reset();
  EXPECT_EQ(preferences_.getString("diro.glow.v1.owner%201"), R"({"draft":3})");
}

TEST_F(GlowPageTest, TheLightShowCardInEachPresentation) {
  Gtk::Box root;
  window_.show(root);
  for (const diro::testing::PresentationCase& look : diro::testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    diro::testing::Presented presented(root, look);
    page_ = std::make_unique<DiroGlowPage>("owner 1", glow_, dependencies());
    root.pack_start(*page_, Gtk::PACK_EXPAND_WIDGET);
    page_->show();
    ASSERT_TRUE(pickerIdle());
    diro::testing::saveScreenshot(window_.window(), look.screenshotName("deze-360x720"));
    root.remove(*page_);
    page_.reset();
  }
}

}  // namespace
}  // namespace diro::wellbeing
