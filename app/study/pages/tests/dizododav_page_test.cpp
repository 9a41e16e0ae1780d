#include "study_screen_fixture.h"

#include <diro/testing/list_rows.h>

namespace diro::study::pages::testing {
namespace {

using diro::testing::find;
using diro::testing::findRow;
using diro::testing::maybeFind;
using diro::testing::press;
using diro::testing::pumpUntil;

class DizododavPageTest : public StudyScreenTest {};

TEST_F(DizododavPageTest, ReaderStepsThroughTheChaptersOfOneBook) {
  open();
  EXPECT_TRUE(showsText(window, "Elvar · Sealed edition"));
  EXPECT_FALSE(find<Gtk::Button>(window, "reader-previous").get_sensitive());
  EXPECT_TRUE(find<Gtk::Button>(window, "reader-next").get_sensitive());
  press(window, "reader-next");
  waitFor("verse-1:2:1");
  EXPECT_TRUE(find<Gtk::Button>(window, "reader-previous").get_sensitive());
  EXPECT_FALSE(find<Gtk::Button>(window, "reader-next").get_sensitive()) << "the last chapter of the book";
  EXPECT_NE(maybeFind(window, "chapter-1-2"), nullptr);
  showLeviticus3();
  EXPECT_NE(maybeFind(window, "chapter-3-3"), nullptr);
  EXPECT_FALSE(find<Gtk::Button>(window, "reader-previous").get_sensitive() == false);
}

}  // namespace
}  // namespace diro::study::pages::testing
