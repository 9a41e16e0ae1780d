/*
 * Renders the entry at a phone size and at a tablet size in the presentations the testing library
 * lists, and saves the pictures. A round gets a window and navigator of its own from
 * inPresentation, which waits until Genesis 1:3 is on screen, hands over to the test's callback
 * for the shots and then takes the routes down again. The fixture supplies the services behind
 * makeEntry.
 */
#include "study_screen_fixture.h"

#include <diro/testing/list_rows.h>
#include <diro/testing/presentations.h>

namespace diro::study::pages::testing {
namespace {

using diro::testing::maybeFind;
using diro::testing::pumpUntil;

class DizododavScreenshotTest : public StudyScreenTest {
 protected:
  // The entry in `look` in a window of its own, at `width` x `height`; `shoot` takes the
  // pictures.
  void inPresentation(const diro::testing::PresentationCase& look, int width, int height,
                      const std::function<void(Gtk::Window&, ui::Navigator&)>& shoot) {
    diro::testing::TestWindow shown(width, height);
    Gtk::Box base;
    diro::testing::Presented presented(base, look);
    ui::Navigator pages;
    base.pack_start(pages);
    shown.show(base);
    (void)pages.push(std::make_shared<ui::PageRoute>(makeEntry(), ui::RouteSettings{"dizododav"}));
    diro::testing::pumpFrame(pages);
    EXPECT_TRUE(pumpUntil([&] { return maybeFind(shown, "verse-1:1:3") != nullptr; }, "the Reader"));
    shoot(shown.window(), pages);
    // The history is copied, so the loop walks a list that removeRoute does not touch. The routes
    // go last to first while the window and the presentation still exist. closeEntry would not do
    // here: it empties the fixture's navigator, not this local one.
    std::vector<std::shared_ptr<ui::Route>> routes = pages.history();
    for (auto it = routes.rbegin(); it != routes.rend(); ++it) pages.removeRoute(*it);
    diro::testing::pump();
  }
};

TEST_F(DizododavScreenshotTest, TheReaderAndTheSheetInEveryPresentation) {
  // The sheet's text for 1:1:3 comes from the offered module elvar-notes-gen, so the library has
  // to be on offer before the verse is pressed.
  offerLibrary();
  for (const diro::testing::PresentationCase& look : diro::testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    inPresentation(look, 360, 720, [&](Gtk::Window& shown, ui::Navigator&) {
      diro::testing::saveScreenshot(shown, look.screenshotName("dizododav-reader-360x720"));
      diro::testing::press(diro::testing::findRow(shown, "verse-1:1:3"), "study-1:1:3");
      EXPECT_TRUE(pumpUntil([&] { return showsText(shown, "Notes on the light."); }, "the commentary"));
      diro::testing::pumpFrame(shown);
      diro::testing::saveScreenshot(shown, look.screenshotName("dizododav-study-sheet-360x720"));
    });
  }
}

TEST_F(DizododavScreenshotTest, TheTabletFrameInEveryPresentation) {
  for (const diro::testing::PresentationCase& look : diro::testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    inPresentation(look, 1440, 900, [&](Gtk::Window& shown, ui::Navigator&) {
      EXPECT_NE(maybeFind(shown, "dizododav-tablet-frame"), nullptr);
      diro::testing::saveScreenshot(shown, look.screenshotName("dizododav-reader-1440x900"));
    });
  }
}

}  // namespace
}  // namespace diro::study::pages::testing
