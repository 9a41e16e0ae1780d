// Icon controls are named for screen readers by their tooltips, and keep names of their own.

#include <diro/ui/control_names.h>

#include <diro/testing/screen.h>
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/scale.h>

namespace diro::ui {
namespace {

std::string nameOf(Gtk::Widget& widget) {
  const char* name = atk_object_get_name(gtk_widget_get_accessible(widget.gobj()));
  return name ? name : "";
}

TEST(ControlNamesTest, AControlWithoutWordsIsNamedByItsTooltip) {
  nameControlsByTheirTooltips();
  testing::TestWindow window;
  Gtk::Box row(Gtk::ORIENTATION_HORIZONTAL);
  Gtk::Button back;
  back.set_image_from_icon_name("diro-orb-symbolic", Gtk::ICON_SIZE_BUTTON);
  back.set_tooltip_text("Back");
  Gtk::Button save("Save");
  save.set_tooltip_text("Keep the changes");
  Gtk::Button named;
  named.set_tooltip_text("Play");
  named.get_accessible()->set_name("Play the recording");
  Gtk::Scale volume;
  volume.set_tooltip_text("Volume");
  // GTK reads a few icons by a stock word ("list-add" as "Add"): the tooltip says more.
  Gtk::Button zoomIn;
  zoomIn.set_image_from_icon_name("list-add-symbolic", Gtk::ICON_SIZE_BUTTON);
  zoomIn.set_tooltip_text("Zoom in");
  Gtk::Button run;
  run.set_image_from_icon_name("go-up-symbolic", Gtk::ICON_SIZE_BUTTON);
  run.set_tooltip_text("Run command");
  Gtk::Label words("Only words");
  words.set_tooltip_text("A label is read by its words");
  for (Gtk::Widget* widget : std::initializer_list<Gtk::Widget*>{&back, &save, &named, &volume, &zoomIn, &run, &words}) {
    row.pack_start(*widget, Gtk::PACK_SHRINK);
  }
  window.show(row);
  testing::pumpFrame(window.window());

  EXPECT_EQ(nameOf(back), "Back") << "not its icon's name";
  EXPECT_EQ(nameOf(save), "Save") << "its label stays";
  EXPECT_EQ(nameOf(named), "Play the recording") << "the page's name stays";
  EXPECT_EQ(nameOf(volume), "Volume");
  EXPECT_EQ(nameOf(zoomIn), "Zoom in") << "not GTK's word for its icon";
  EXPECT_EQ(nameOf(run), "Run command");
  EXPECT_EQ(nameOf(words), "Only words");

  // A button whose words come after it was shown is read by them; a menu button without
  // words by its tooltip, not by GTK's "Menu".
  Gtk::Button later;
  later.set_tooltip_text("Rorade Zizer");
  Gtk::MenuButton options;
  options.set_tooltip_text("Dashboard options");
  row.pack_start(later, Gtk::PACK_SHRINK);
  row.pack_start(options, Gtk::PACK_SHRINK);
  row.show_all();
  testing::pumpFrame(window.window());
  EXPECT_EQ(nameOf(later), "Rorade Zizer");
  EXPECT_EQ(nameOf(options), "Dashboard options");
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  content->pack_start(*Gtk::make_managed<Gtk::Label>("Temple"));
  content->show_all();
  later.add(*content);
  EXPECT_EQ(nameOf(later), "Temple");

  // The name follows the tooltip, as a play button's turns into a pause button's.
  back.set_tooltip_text("Close the face");
  EXPECT_EQ(nameOf(back), "Close the face");
  named.set_tooltip_text("Pause");
  EXPECT_EQ(nameOf(named), "Play the recording");
}

}  // namespace
}  // namespace diro::ui
