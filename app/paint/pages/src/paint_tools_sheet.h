#pragma once

// The paint page's tools sheet: the heading with the appearance toggle and the close button, a
// selector between the Tools and the Colors page (it opens on Colors), and a scrolling list
// that starts with the page's status sentence. Colors holds the colour picker of the "paint"
// profile; Tools the tool chips, width and opacity, smoothing and pen pressure, undo, redo and
// fit, the canvas colour, the title, the slot with Save, Load and Export PNG, and DIRO Home.

#include "paint_sheet_parts.h"

#include <diro/paint/pages/ostrel_color_picker.h>
#include <diro/ui/text_field.h>
#include <diro/ui/wrap.h>

#include <gtkmm/box.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/radiobutton.h>
#include <gtkmm/scale.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/switch.h>
#include <gtkmm/togglebutton.h>

#include <functional>
#include <memory>
#include <vector>

namespace diro::paint {

class PaintToolsSheet : public Gtk::Box {
 public:
  PaintToolsSheet(PaintSheetHost host, int height);
  ~PaintToolsSheet() override;

  // Shows the page's state again (after any change, in the sheet or on the page).
  void refresh();
  // Told when the sheet goes, while the page is still there.
  std::function<void()> onGone;

 private:
  enum class Page { tools = 0, colors = 1 };

  void select(Page page);
  void buildTools();
  void buildColors();
  DiroOstrelColorPickerConfig pickerConfig();
  void runAction(std::function<platform::Task<void>()> action, const char* label);
  Gtk::ToggleButton& chip(Gtk::Container& into, const std::string& key, const std::string& label,
                          std::function<void()> chosen);
  Gtk::Scale& slider(const std::string& key, double from, double to, double step, std::function<void(double)> moved);
  Gtk::Switch& toggle(const std::string& key, const std::string& title, const std::string& line,
                      std::function<void(bool)> changed);
  void changed();

  PaintSheetHost host_;
  PaintPageState& state_;
  Page page_ = Page::colors;
  bool busy_ = false;
  bool showing_ = false;
  Gtk::RadioButton toolsPage_;
  Gtk::RadioButton colorsPage_;
  Gtk::ScrolledWindow scroller_;
  Gtk::Box list_{Gtk::ORIENTATION_VERTICAL, 12};
  Gtk::Label status_;
  Gtk::Box content_{Gtk::ORIENTATION_VERTICAL, 12};

  // The Colors page.
  std::unique_ptr<DiroOstrelColorPicker> picker_;
  // The Tools page's controls that follow the state.
  std::vector<std::pair<OstrelPaintTool, Gtk::ToggleButton*>> toolChips_;
  std::vector<std::pair<PaintColor, Gtk::ToggleButton*>> canvasChips_;
  Gtk::Label* widthLine_ = nullptr;
  Gtk::Scale* width_ = nullptr;
  ui::Wrap* presets_ = nullptr;
  Gtk::Label* opacityLine_ = nullptr;
  Gtk::Scale* opacity_ = nullptr;
  Gtk::Switch* smooth_ = nullptr;
  Gtk::Switch* pressure_ = nullptr;
  Gtk::ComboBoxText* slot_ = nullptr;
  std::vector<Gtk::Button*> actions_;
  std::unique_ptr<ui::TextField> title_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::paint
