#pragma once

// The paint page's controls over its canvas: the top bar (Back, Colors, Palette, Eraser or
// Paint, Save), the bottom bar (the Tools and Drawing or Painting menus, MyPaintings, Clear all,
// Undo) and the status card. Both bars wrap onto further lines when narrow. On a tablet each
// sits on a dashboard surface and shows only while revealed; the bottom bar rises above the
// status card while it shows a sentence.

#include "paint_page_state.h"

#include <diro/dashboard/dash_module_frame.h>
#include <diro/ui/media_query.h>
#include <diro/ui/wrap.h>

#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/overlay.h>
#include <gtkmm/popover.h>

#include <functional>
#include <memory>

namespace diro::paint {

struct PaintBarActions {
  std::function<void()> back, colors, palette, eraser, save, myPaintings, clearAll, undo;
  std::function<void(OstrelPaintTool)> chooseTool;
  std::function<void(double)> chooseWidth;
  std::function<void(bool)> chooseMode;
  // A bottom-bar menu opened; it closed with a choice; it closed without one.
  std::function<void()> menuOpened, menuChosen, menuDismissed;
};

struct PaintBarsShown {
  bool sheetOpen = false;
  bool tablet = false;
  bool topRevealed = false;
  bool bottomRevealed = false;
};

class PaintBars {
 public:
  PaintBars(Gtk::Overlay& overlay, const PaintPageState& state, PaintBarActions actions);
  ~PaintBars();

  void show(const PaintBarsShown& shown, const ui::SafeAreaInsets& insets);

  // Where the overlay puts one of the bars' layers in an overlay of `width` x `height`: the
  // bars across the width less their margins, as high as they need; false for other layers.
  bool place(Gtk::Widget& layer, Gdk::Rectangle& area, int width, int height) const;

  // Whether the bar shows and holds the point (x, y) of `page`.
  bool topBarHolds(Gtk::Widget& page, double x, double y) const;
  bool bottomBarHolds(Gtk::Widget& page, double x, double y) const;

 private:
  Gtk::Button& action(const char* key, const char* label, const char* icon, std::function<void()> pressed);
  Gtk::MenuButton& menu(const char* key, const char* tooltip, const char* icon, Gtk::Label*& text);
  void fillToolsMenu();
  void fillModeMenu();
  Gtk::Button& menuItem(Gtk::Box& items, const std::string& key, const std::string& label, bool current,
                        std::function<void()> chosen);
  void menuClosed();

  Gtk::Overlay& overlay_;
  const PaintPageState& state_;
  PaintBarActions actions_;
  // The two rows of controls, kept by their chromes.
  ui::Wrap* top_ = nullptr;
  ui::Wrap* bottom_ = nullptr;
  std::unique_ptr<dashboard::DiroDashResponsiveChrome> topChrome_;
  std::unique_ptr<dashboard::DiroDashResponsiveChrome> bottomChrome_;
  Gtk::Button* eraser_ = nullptr;
  Gtk::Label* eraserLabel_ = nullptr;
  Gtk::Image* eraserIcon_ = nullptr;
  Gtk::Button* save_ = nullptr;
  Gtk::Label* saveLabel_ = nullptr;
  Gtk::MenuButton* toolsMenu_ = nullptr;
  Gtk::MenuButton* modeMenu_ = nullptr;
  Gtk::Label* toolsLabel_ = nullptr;
  Gtk::Label* modeLabel_ = nullptr;
  Gtk::Popover toolsPopover_;
  Gtk::Popover modePopover_;
  bool chosen_ = false;
  ui::SafeAreaInsets insets_;
  bool aboveStatus_ = false;
  Gtk::Box statusCard_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label status_;
};

}  // namespace diro::paint
