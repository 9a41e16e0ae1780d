/*
 * Builds the two rows of controls and the status card that lie over the canvas, and keeps their
 * texts, visibility and positions in step with the page state. The constructor creates the widgets
 * once and wires them to the callbacks in PaintBarActions; after that show() copies the state into
 * them, so it has to be called again for a change to appear. Positions come from place(), which
 * the overlay asks during layout and which reads the insets and the status flag that show()
 * stored. The two menus are refilled from the state at each opening and share the flag chosen_,
 * which tells a close after a choice from a dismissal.
 */
#include "paint_bars.h"

#include <diro/dashboard/dash_backdrop.h>
#include <diro/ui/keys.h>
#include <diro/ui/widget_tree.h>

#include <gtkmm/image.h>
#include <gtkmm/modelbutton.h>
#include <gtkmm/separator.h>

#include <cmath>

namespace diro::paint {
namespace {

// Gap in pixels between a layer and the overlay's edge, added to the safe area insets.
constexpr int kEdge = 8;
// Gap under the bottom bar while the status card shows; it replaces kEdge rather than adding to
// it.
constexpr int kAboveStatus = 88;
// Smallest width and height of a button, and smallest height of a menu row. A size request is a
// minimum, so a longer label still widens its button.
constexpr int kControl = 48;

// Hands the label back through `text`, and the image through `image` if the caller asks, so that
// both can be changed later. The box is managed: the caller has to add it to a container, which
// then owns it.
Gtk::Box& iconAndText(const char* icon, Gtk::Label*& text, Gtk::Image** image = nullptr) {
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  auto* shown = Gtk::make_managed<Gtk::Image>(icon, Gtk::ICON_SIZE_BUTTON);
  content->pack_start(*shown, Gtk::PACK_SHRINK);
  text = Gtk::make_managed<Gtk::Label>();
  content->pack_start(*text, Gtk::PACK_SHRINK);
  if (image) *image = shown;
  content->set_halign(Gtk::ALIGN_CENTER);
  return *content;
}

// The dashboard surface a bar sits on in the tablet form: at most 1100 wide, centred.
dashboard::DiroDashResponsiveChrome::Builder tabletSurface() {
  return [](Gtk::Container& slot) -> Gtk::Widget* {
    auto* surface = Gtk::make_managed<dashboard::DiroDashSurface>(dashboard::DiroDashSurface::Options{
        .borderRadius = ui::CornerRadii::all(24), .insets = dashboard::DiroDashSurfaceInsets::all(12), .frost = false});
    surface->add(slot);
    // Any alignment other than fill gives the surface its natural size instead of the whole space
    // offered.
    surface->set_halign(Gtk::ALIGN_CENTER);
    surface->set_valign(Gtk::ALIGN_START);
    return surface;
  };
}

// Translates the bar's corner into the page's coordinates and tests the point against its
// allocation. The left and upper edges count as inside, the right and lower ones do not: a bar at
// x 8 that is 100 wide holds x from 8 to just under 108. A hidden bar holds no point.
bool holds(Gtk::Widget& bar, Gtk::Widget& page, double x, double y) {
  if (!bar.get_mapped()) return false;
  int left = 0, upper = 0;
  if (!bar.translate_coordinates(page, 0, 0, left, upper)) return false;
  return x >= left && y >= upper && x < left + bar.get_allocated_width() && y < upper + bar.get_allocated_height();
}

}  // namespace

// Both references are kept, so the overlay and the state have to stay alive while the bars are in
// use. The buttons call their actions without testing them, so the callbacks have to be set: an
// empty std::function throws when called.
PaintBars::PaintBars(Gtk::Overlay& overlay, const PaintPageState& state, PaintBarActions actions)
    : overlay_(overlay), state_(state), actions_(std::move(actions)) {
  const ui::WrapOptions spread{.spacing = 8, .runSpacing = 8, .alignment = ui::WrapAlignment::spaceBetween};
  auto top = std::make_unique<ui::Wrap>(spread);
  auto bottom = std::make_unique<ui::Wrap>(spread);
  // Taken before the unique_ptrs are moved into the chromes below, because a moved-from one is
  // null.
  top_ = top.get();
  bottom_ = bottom.get();
  top_->add(action("paint-back", "Back", "go-previous-symbolic", [this] { actions_.back(); }));
  top_->add(action("paint-colors", "Colors", "applications-graphics-symbolic", [this] { actions_.colors(); }));
  top_->add(action("paint-palette", "Palette", "color-select-symbolic", [this] { actions_.palette(); }));
  // The label starts empty here and for Save: show() writes the text that fits the state.
  eraser_ = &action("paint-eraser", "", "edit-clear-symbolic", [this] { actions_.eraser(); });
  top_->add(*eraser_);
  save_ = &action("paint-save", "", "document-save-symbolic", [this] { actions_.save(); });
  top_->add(*save_);
  toolsMenu_ = &menu("paint-tools-menu", "Drawing tools", "document-edit-symbolic", toolsLabel_);
  toolsLabel_->set_text("Tools");
  toolsMenu_->set_popover(toolsPopover_);
  modeMenu_ = &menu("paint-mode-menu", "Drawing or Painting", "applications-graphics-symbolic", modeLabel_);
  modeMenu_->set_popover(modePopover_);
  bottom_->add(*toolsMenu_);
  bottom_->add(*modeMenu_);
  bottom_->add(action("paint-my-paintings", "MyPaintings", "image-x-generic-symbolic", [this] { actions_.myPaintings(); }));
  // With an empty icon name action() hides the image, so this button shows its text alone.
  bottom_->add(action("paint-clear-all", "Clear all", "", [this] { actions_.clearAll(); }));
  bottom_->add(action("paint-undo", "Undo", "edit-undo-symbolic", [this] { actions_.undo(); }));
  for (Gtk::Popover* popover : {&toolsPopover_, &modePopover_}) {
    // Closed at once: the menu button takes the next press as a new opening.
    popover->set_transitions_enabled(false);
    popover->get_style_context()->add_class("diro-popup-menu");
    popover->signal_closed().connect([this] { menuClosed(); });
  }
  // The toggled signal fires on opening and on closing. Only the opening is handled here; the
  // closing arrives through the popover's closed signal.
  toolsMenu_->signal_toggled().connect([this] {
    if (!toolsMenu_->get_active()) return;
    chosen_ = false;
    fillToolsMenu();
    actions_.menuOpened();
  });
  modeMenu_->signal_toggled().connect([this] {
    if (!modeMenu_->get_active()) return;
    chosen_ = false;
    fillModeMenu();
    actions_.menuOpened();
  });

  top_->show_all();
  bottom_->show_all();
  topChrome_ = std::make_unique<dashboard::DiroDashResponsiveChrome>(false, std::move(top), tabletSurface());
  bottomChrome_ = std::make_unique<dashboard::DiroDashResponsiveChrome>(false, std::move(bottom), tabletSurface());
  ui::setKey(*topChrome_, "paint-top-bar");
  ui::setKey(*bottomChrome_, "paint-bottom-bar");

  status_.set_line_wrap(true);
  status_.set_xalign(0);
  status_.get_style_context()->add_class("diro-body-large");
  ui::setKey(status_, "paint-status");
  statusCard_.get_style_context()->add_class("diro-card");
  status_.set_margin_start(16);
  status_.set_margin_end(16);
  status_.set_margin_top(14);
  status_.set_margin_bottom(14);
  statusCard_.pack_start(status_, Gtk::PACK_SHRINK);
  ui::setKey(statusCard_, "paint-status-card");
  // Announced to assistive technology as a live region.
  if (auto accessible = statusCard_.get_accessible()) accessible->set_role(Atk::ROLE_NOTIFICATION);
  statusCard_.show_all();

  // Connected with `false` to run before the overlay's default handler. When place() returns true
  // the emission stops there; for a layer that place() does not know, the default placement
  // applies.
  overlay.signal_get_child_position().connect(
      [this, &overlay](Gtk::Widget* layer, Gdk::Rectangle& area) {
        return layer && place(*layer, area, overlay.get_allocated_width(), overlay.get_allocated_height());
      },
      false);
  overlay.add_overlay(*topChrome_);
  overlay.add_overlay(*bottomChrome_);
  overlay.add_overlay(statusCard_);
  for (Gtk::Widget* layer : std::initializer_list<Gtk::Widget*>{topChrome_.get(), bottomChrome_.get(), &statusCard_}) {
    // A show_all() on a parent passes over widgets with this flag, so it cannot reveal a layer
    // that show() has hidden.
    layer->set_no_show_all(true);
  }
}

PaintBars::~PaintBars() = default;

Gtk::Button& PaintBars::action(const char* key, const char* label, const char* icon, std::function<void()> pressed) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->get_style_context()->add_class("diro-filled");
  button->set_size_request(kControl, kControl);
  Gtk::Label* text = nullptr;
  Gtk::Image* image = nullptr;
  button->add(iconAndText(icon, text, &image));
  text->set_text(label);
  ui::setKey(*text, std::string(key) + "-label");
  // The flag no_show_all keeps the constructor's show_all() on the row from bringing the hidden
  // image back.
  if (!*icon) {
    image->hide();
    image->set_no_show_all(true);
  }
  ui::setKey(*button, key);
  button->signal_clicked().connect(std::move(pressed));
  // These labels and the eraser's icon change with the state, so they are remembered by key. If a
  // key changed at the call in the constructor but not here, the pointer would stay null and
  // show() would dereference it.
  if (std::string(key) == "paint-eraser") {
    eraserLabel_ = text;
    eraserIcon_ = image;
  }
  if (std::string(key) == "paint-save") saveLabel_ = text;
  return *button;
}

Gtk::MenuButton& PaintBars::menu(const char* key, const char* tooltip, const char* icon, Gtk::Label*& text) {
  auto* button = Gtk::make_managed<Gtk::MenuButton>();
  button->get_style_context()->add_class("diro-filled");
  button->get_style_context()->add_class("diro-menu-label");
  button->set_size_request(kControl, kControl);
  button->set_tooltip_text(tooltip);
  Gtk::Box& content = iconAndText(icon, text);
  ui::setKey(*text, std::string(key) + "-label");
  // Adding a child replaces the arrow a GTK menu button shows by default, so one is packed by
  // hand.
  content.pack_start(*Gtk::make_managed<Gtk::Image>("pan-down-symbolic", Gtk::ICON_SIZE_BUTTON), Gtk::PACK_SHRINK);
  button->add(content);
  ui::setKey(*button, key);
  return *button;
}

// The radio mark is set from `current` when the row is built and is not updated by a press; the
// next opening builds the rows again.
Gtk::Button& PaintBars::menuItem(Gtk::Box& items, const std::string& key, const std::string& label, bool current,
                                 std::function<void()> chosen) {
  auto* item = Gtk::make_managed<Gtk::ModelButton>();
  item->property_role() = Gtk::BUTTON_ROLE_RADIO;
  item->property_active() = current;
  item->property_text() = label;
  item->set_size_request(-1, kControl);
  ui::setKey(*item, key);
  item->signal_clicked().connect([this, chosen = std::move(chosen)] {
    // Set before the popovers close: menuClosed() runs on their closed signal and would report a
    // dismissal if the flag were still false.
    chosen_ = true;
    toolsPopover_.popdown();
    modePopover_.popdown();
    chosen();
    actions_.menuChosen();
  });
  items.pack_start(*item, Gtk::PACK_SHRINK);
  return *item;
}

// Builds the whole menu anew, because the width rows depend on the current tool. Widths are
// compared exactly, so a stroke width that is not among the presets leaves every width row
// unmarked.
void PaintBars::fillToolsMenu() {
  auto* items = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  items->set_border_width(8);
  for (OstrelPaintTool tool : kOstrelPaintTools) {
    const OstrelPaintToolRule& rule = ostrelPaintToolRule(tool);
    menuItem(*items, "paint-tools-menu-" + std::string(rule.name), std::string(rule.label), tool == state_.tool,
             [this, tool] { actions_.chooseTool(tool); });
  }
  auto* divider = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
  divider->set_margin_top(8);
  divider->set_margin_bottom(7);
  items->pack_start(*divider, Gtk::PACK_SHRINK);
  for (double width : ostrelPaintToolRule(state_.tool).widthPresets) {
    // The key takes the rounded width: 12.0 ends in "12" and 2.5 in "3", so presets of one tool
    // have to round to different numbers to keep their keys distinct.
    menuItem(*items, "paint-tools-menu-width-" + std::to_string(std::llround(width)),
             ostrelPaintPresetLabel(state_.tool, width), width == state_.strokeWidth,
             [this, width] { actions_.chooseWidth(width); });
  }
  // A popover holds a single child, so the old content has to go before the new box is added.
  if (Gtk::Widget* previous = toolsPopover_.get_child()) ui::removeAndDestroy(toolsPopover_, *previous);
  toolsPopover_.add(*items);
  items->show_all();
}

void PaintBars::fillModeMenu() {
  auto* items = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  items->set_border_width(8);
  menuItem(*items, "paint-mode-menu-drawing", "Drawing", !state_.paintingMode, [this] { actions_.chooseMode(false); });
  menuItem(*items, "paint-mode-menu-painting", "Painting", state_.paintingMode, [this] { actions_.chooseMode(true); });
  if (Gtk::Widget* previous = modePopover_.get_child()) ui::removeAndDestroy(modePopover_, *previous);
  modePopover_.add(*items);
  items->show_all();
}

// Runs for either popover, also when show() closes it; without a choice that counts as a dismissal
// too.
void PaintBars::menuClosed() {
  if (!chosen_) actions_.menuDismissed();
  chosen_ = false;
}

void PaintBars::show(const PaintBarsShown& shown, const ui::SafeAreaInsets& insets) {
  const bool tool = state_.tool == OstrelPaintTool::eraser;
  // The button names what a press leads to, not the tool in use: while the eraser is active it
  // reads "Paint".
  eraserLabel_->set_text(tool ? "Paint" : "Eraser");
  eraserIcon_->set_from_icon_name(tool ? "document-edit-symbolic" : "edit-clear-symbolic", Gtk::ICON_SIZE_BUTTON);
  saveLabel_->set_text(state_.saving ? "Saving\u2026" : "Save");
  // Save stays disabled until the restore has finished, and again while a save is running.
  save_->set_sensitive(!state_.saving && state_.restored);
  modeLabel_->set_text(state_.paintingMode ? "Painting" : "Drawing");

  const bool status = state_.statusMessage.has_value();
  status_.set_text(state_.statusMessage.value_or(""));
  statusCard_.set_visible(status);
  // The overlay places the layers again when their margins change.
  const bool moved = insets_ != insets || aboveStatus_ != status;
  // Stored only after the comparison above, which needs the old values.
  insets_ = insets;
  aboveStatus_ = status;

  topChrome_->setTablet(shown.tablet);
  bottomChrome_->setTablet(shown.tablet);
  // Outside the tablet form a bar hides only under a sheet. In the tablet form it must also be
  // revealed: tablet true, no sheet and topRevealed false give a hidden top bar.
  const bool topShown = !shown.sheetOpen && (!shown.tablet || shown.topRevealed);
  const bool bottomShown = !shown.sheetOpen && (!shown.tablet || shown.bottomRevealed);
  topChrome_->set_visible(topShown);
  bottomChrome_->set_visible(bottomShown);
  if (topShown) topChrome_->show_all();
  if (bottomShown) bottomChrome_->show_all();
  if (moved) overlay_.queue_resize();
  // A menu stays where it is while its bar hides under a sheet.
  if (!bottomShown) {
    toolsPopover_.popdown();
    modePopover_.popdown();
  }
}

// The height is asked for the exact width the layer will get, because the controls and the status
// text wrap: less width can mean more lines.
bool PaintBars::place(Gtk::Widget& layer, Gdk::Rectangle& area, int width, int height) const {
  const int left = kEdge + static_cast<int>(insets_.left);
  const int right = kEdge + static_cast<int>(insets_.right);
  // An overlay 400 wide without insets leaves 400 - 8 - 8 = 384; the maximum keeps a very narrow
  // one from giving a negative width.
  const int across = std::max(0, width - left - right);
  int minimum = 0, natural = 0;
  if (&layer == topChrome_.get()) {
    layer.get_preferred_height_for_width(across, minimum, natural);
    area = Gdk::Rectangle(left, kEdge + static_cast<int>(insets_.top), across, natural);
    return true;
  }
  const int bottom = static_cast<int>(insets_.bottom);
  if (&layer == bottomChrome_.get()) {
    layer.get_preferred_height_for_width(across, minimum, natural);
    // Measured up from the bottom. With a height of 800, no insets and a bar 64 high, the bar
    // starts at 800 - 8 - 64 = 728, or at 800 - 88 - 64 = 648 while the status card shows.
    area = Gdk::Rectangle(left, height - bottom - (aboveStatus_ ? kAboveStatus : kEdge) - natural, across, natural);
    return true;
  }
  if (&layer == &statusCard_) {
    layer.get_preferred_height_for_width(across, minimum, natural);
    area = Gdk::Rectangle(left, height - bottom - kEdge - natural, across, natural);
    return true;
  }
  return false;
}

bool PaintBars::topBarHolds(Gtk::Widget& page, double x, double y) const {
  return holds(*topChrome_, page, x, y);
}

bool PaintBars::bottomBarHolds(Gtk::Widget& page, double x, double y) const {
  return holds(*bottomChrome_, page, x, y);
}

}  // namespace diro::paint
