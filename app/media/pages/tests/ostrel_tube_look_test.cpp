// The lesson screen in every presentation, on a phone and in its tablet form: every text it
// shows reads on what it is drawn on, also after the presentation changes under it.

#include "ostrel_tube_page_fixture.h"

#include <diro/dashboard/action_finish.h>
#include <diro/dashboard/dash_backdrop.h>
#include <diro/page_services/appearance.h>
#include <diro/ui/button_finish.h>
#include <diro/testing/readable_text.h>
#include <diro/ui/list_view.h>

#include <string>
#include <tuple>

namespace diro::media::testing {
namespace {

// One window size to test, with whether the page is expected to take its tablet form at that size.
struct Form {
  const char* name;
  int width;
  int height;
  bool tablet;
};

const Form kForms[] = {{"phone", 360, 720, false}, {"tablet", 1440, 900, true}};

// Counts the widgets of type W in a tree, the root included; a class derived from W counts too,
// because the match is a dynamic cast. Children that a container keeps internal are not listed by
// `get_children`, so they are not counted.
template <class W>
int countOf(Gtk::Widget& root) {
  int found = dynamic_cast<W*>(&root) ? 1 : 0;
  if (auto* container = dynamic_cast<Gtk::Container*>(&root)) {
    for (Gtk::Widget* child : container->get_children()) found += countOf<W>(*child);
  }
  return found;
}

class OstrelTubeLookTest : public OstrelTubePageTest,
                           public ::testing::WithParamInterface<std::tuple<screen::PresentationCase, Form>> {
 protected:
  // GoogleTest sets the parameter before it builds the fixture, so the size and the presentation
  // can already be passed to the base, which opens its window with them.
  OstrelTubeLookTest()
      : OstrelTubePageTest(std::get<1>(GetParam()).width, std::get<1>(GetParam()).height, std::get<0>(GetParam())) {}
  // Builds a distinct name per step, presentation and size, such as "ostrel-tube-results-360x720"
  // before the presentation adds its own part, so no run overwrites another's picture.
  std::string shot(const std::string& part) {
    const Form& form = std::get<1>(GetParam());
    return std::get<0>(GetParam()).screenshotName("ostrel-tube-" + part + "-" + std::to_string(form.width) + "x" +
                                                  std::to_string(form.height));
  }
};

// Walks one visit from search to results, reading length, lesson, question and the about page.
// Each picture is taken after a text that belongs to that step has appeared, so the order of the
// waits matters.
TEST_P(OstrelTubeLookTest, SearchLessonAndConversationRead) {
  const bool tablet = std::get<1>(GetParam()).tablet;
  DiroOstrelTubePage& page = open();
  ASSERT_TRUE(waitForText("What would you like to understand?"));
  // The tablet form draws the page on the backdrop and the search view on a surface.
  EXPECT_EQ(countOf<dashboard::DiroDashBackdrop>(page) > 0, tablet);
  EXPECT_EQ(countOf<dashboard::DiroDashSurface>(screen::findRow(window_, "ostrel-tube/search")) > 0, tablet);
  type("ostrel-tube-search-field", "leaves");
  press("ostrel-tube-search");
  ASSERT_TRUE(waitForText("Choose a reading"));
  screen::saveScreenshot(window_.window(), shot("results"));

  pressInRow("tube-results/" + std::string(kVideoId), "ostrel-tube-video-" + std::string(kVideoId));
  ASSERT_TRUE(waitForText("How would you like to read?"));
  screen::saveScreenshot(window_.window(), shot("reading-length"));
  press("ostrel-tube-short-version");
  ASSERT_TRUE(waitForText("A READING WITH OSTREL"));
  ASSERT_TRUE(waitUntilReady());
  // The lesson's picture should begin at its top, wherever the list stood; the frame after the
  // jump lays out the rows now in view.
  page.list().jumpToOffset(0);
  screen::pumpFrame(window_);
  screen::saveScreenshot(window_.window(), shot("lesson"));

  Gtk::Widget& panel = screen::findRow(window_, "ostrel-tube/conversation", 1);
  screen::typeInto(screen::find(panel, "ostrel-tube-question-field-input"), "Which pigment?");
  pressInRow("ostrel-tube/conversation", "ostrel-tube-ask");
  ASSERT_TRUE(waitForText("Chlorophyll does."));
  ASSERT_TRUE(waitUntilReady());
  // The result is not needed: the row is sought again because the answer has changed the list
  // since the panel was found.
  screen::findRow(window_, "ostrel-tube/conversation", 1);
  screen::saveScreenshot(window_.window(), shot("conversation"));

  press("ostrel-tube-info");
  ASSERT_TRUE(waitForText("Video knowledge, in your language"));
  screen::saveScreenshot(window_.window(), shot("about"));
}

INSTANTIATE_TEST_SUITE_P(Presentations, OstrelTubeLookTest,
                         ::testing::Combine(::testing::ValuesIn(screen::allPresentations()), ::testing::ValuesIn(kForms)),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so a look called "a-b" on the tablet becomes "a_b_tablet".
                           std::string name = std::get<0>(info.param).name + "_" + std::get<1>(info.param).name;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

// A presentation that changes while a lesson is shown gives every row its new colours.
TEST_F(OstrelTubePageTest, RowsTakeTheColoursOfANewPresentation) {
  open();
  readLesson();
  const screen::PresentationCase& night = screen::allPresentations().back();
  // The presentation and the theme are two separate sources of colour, so both are changed before
  // the frames are drawn.
  presented_->presentation().update({night.style, {}, night.night, {}, false, {}});
  presented_->theme().setTheme(screen::presentedTheme(night.style, night.night));
  screen::pumpFrame(window_);
  screen::pumpFrame(window_);
  screen::expectReadableText(window_.window());
}

// Without a presentation the bar's icons take the appearance's shared finish.
TEST_F(OstrelTubePageTest, WithoutAPresentationTheBarIconsTakeTheAppearancesFinish) {
  // The fixture's constructor always puts a presentation on the root; it has to go before the page
  // opens for the appearance to decide the finish.
  presented_.reset();
  page_services::DiroAppearanceController appearance(page_services::DiroAppearance::awake);
  ui::ScopeAttachment awake = page_services::DiroAppearanceScope::attach(root_, appearance);
  open();
  ASSERT_TRUE(waitForText("What would you like to understand?"));
  for (const char* key : {"ostrel-tube-saved", "ostrel-tube-info"}) {
    SCOPED_TRACE(key);
    auto* icon = dynamic_cast<ui::FinishedButton*>(&screen::find(window_, key));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->finish(), dashboard::diroAwakeActionFinish());
  }
  // The page is closed before its scope is detached and a new one is opened after, so the second
  // half tests a page that finds neither presentation nor appearance and falls back to the Italian
  // finish.
  closePage();
  awake = {};
  open();
  ASSERT_TRUE(waitForText("What would you like to understand?"));
  EXPECT_EQ(dynamic_cast<ui::FinishedButton&>(screen::find(window_, "ostrel-tube-saved")).finish(),
            dashboard::diroItalianActionFinish());
}

}  // namespace
}  // namespace diro::media::testing
