// Rows a page describes: a row whose key and content stay is kept as built (a field in it keeps
// its focus and text while the user types), a changed row is built again, also from the signal
// of the very button it replaces, and a new look builds them all again.

#include <diro/platform/text_editing.h>
#include <diro/testing/screen.h>
#include <diro/ui/described_rows.h>
#include <diro/ui/list_view.h>
#include <diro/ui/text_field.h>

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <map>
#include <string>

namespace diro::ui {
namespace {

class DescribedRowsScreen {
 public:
  DescribedRowsScreen() {
    window_.show(list_);
    describe();
    settle();
  }

  // The field, the status and the button that sets the status.
  void describe() {
    rows.setRows({
        {.key = "rows-name", .content = "name", .build = [this] {
           ++builds["rows-name"];
           return std::make_unique<TextField>(name_, TextFieldOptions{.key = "rows-name-field", .label = "Name"});
         }},
        {.key = "rows-status", .content = status_, .build = [this] {
           ++builds["rows-status"];
           return std::make_unique<Gtk::Label>(status_);
         }},
        {.key = "rows-save", .content = "save " + std::to_string(saves_), .build = [this] {
           ++builds["rows-save"];
           auto button = std::make_unique<Gtk::Button>("Save " + std::to_string(saves_));
           // The press describes this very button anew.
           button->signal_clicked().connect([this] {
             ++saves_;
             status_ = "Saved " + name_.text();
             describe();
           });
           return button;
         }},
    });
  }
  void settle() {
    testing::pump();
    testing::pumpFrame(list_);
  }
  Gtk::Widget& window() { return window_.window(); }

  DescribedRows rows;
  std::map<std::string, int> builds;

 private:
  testing::TestWindow window_;
  platform::TextEditingController name_;
  std::string status_ = "Nothing saved";
  int saves_ = 0;
  ListView list_{rows.model(), [this](int index) { return rows.build(index); }};
};

TEST(DescribedRowsTest, KeepsTheRowsThatStayAndBuildsTheChangedOnesAgain) {
  DescribedRowsScreen screen;
  Gtk::Widget& field = testing::find(screen.window(), "rows-name-field-input");
  testing::typeInto(field, "Ada");
  testing::press(screen.window(), "rows-save");
  screen.settle();
  EXPECT_TRUE(testing::showsText(screen.window(), "Saved Ada"));
  EXPECT_TRUE(testing::showsText(screen.window(), "Save 1")) << "the pressed button was replaced";
  EXPECT_EQ(&testing::find(screen.window(), "rows-name-field-input"), &field) << "the field row is kept";
  EXPECT_EQ(screen.builds["rows-name"], 1);
  EXPECT_EQ(screen.builds["rows-status"], 2);
  EXPECT_EQ(screen.builds["rows-save"], 2);

  // Typing goes on in the kept field.
  testing::typeInto(field, " L");
  testing::press(screen.window(), "rows-save");
  screen.settle();
  EXPECT_TRUE(testing::showsText(screen.window(), "Saved Ada L"));

  screen.rows.rebuildAll();
  screen.settle();
  EXPECT_EQ(screen.builds["rows-name"], 2) << "a new look builds every row again";
  EXPECT_NE(testing::maybeFind(screen.window(), "rows-status"), nullptr) << "rows keep their keys";
}

}  // namespace
}  // namespace diro::ui
