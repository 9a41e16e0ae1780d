/*
 * Shows a handle above a sliding panel of four tool buttons, which opens by a click or by holding
 * the handle and swiping. setActions stores the callbacks and rebuilds both handle and panel from
 * them, while setExpanded moves the panel and has refreshHandle adjust the handle in place.
 * Pointer events on the handle's row go to onPointer, which keeps the press in pressY_, held_ and
 * moved_; the click handlers read moved_ to tell a tap from the end of a swipe. The scope at the
 * end stores a set of chat callbacks and notifies its listeners when they change.
 */
#include <diro/messenger/pages/chat_tools.h>

#include <diro/dashboard/community_colors.h>
#include <diro/messenger/pages/vesh_kit.h>
#include <diro/ui/keys.h>
#include <diro/ui/own_look.h>
#include <diro/ui/tinted_icon.h>
#include <diro/ui/widget_tree.h>

#include <gtkmm/grid.h>

#include <cmath>
#include <memory>

namespace diro::messenger {

// Leaves the handle's row and the grid empty; both are filled by the first setActions.
DiroChatToolsTab::DiroChatToolsTab(std::string handleKey, platform::Clock& clock)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), handleKey_(std::move(handleKey)), clock_(clock) {
  pack_start(handleSlot_, Gtk::PACK_SHRINK);
  panel_.set_transition_type(Gtk::REVEALER_TRANSITION_TYPE_SLIDE_UP);
  panel_.set_transition_duration(180);
  panel_.set_reveal_child(false);
  tools_.set_row_spacing(8);
  tools_.set_column_spacing(8);
  tools_.set_column_homogeneous(true);
  tools_.set_margin_bottom(10);
  panel_.add(tools_);
  pack_start(panel_, Gtk::PACK_SHRINK);
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK | Gdk::TOUCH_MASK);
  // Listens on the row and not on the handle, because buildHandle replaces the handle while the
  // row stays.
  pointers_ = ui::listenToPointers(handleSlot_, [this](const ui::PointerEvent& event) { onPointer(event); });
}

DiroChatToolsTab::~DiroChatToolsTab() = default;

void DiroChatToolsTab::setExpanded(bool expanded) {
  if (expanded == expanded_) return;
  expanded_ = expanded;
  panel_.set_reveal_child(expanded);
  refreshHandle();
}

// Only texts and icons change: the handle may be under the pointer's grab while it swipes.
void DiroChatToolsTab::refreshHandle() {
  // The accessible name tells what a press does in the phone form, and is the plain "Chat tools"
  // for the collapsed toggle beside the Wordboard button.
  const char* name = expanded_ ? "Collapse chat tools" : actions_.wordBoard ? "Chat tools" : "Expand chat tools";
  if (handleLabel_) handleLabel_->set_text(expanded_ ? "Chat tools" : "Hold & swipe up");
  // Label and arrows exist just in the phone form, so each is tested before use. The cast below
  // likewise fails quietly before the first handle is built.
  if (upArrow_) upArrow_->set_visible(!expanded_);
  if (downArrow_) downArrow_->set_visible(expanded_);
  if (auto* button = dynamic_cast<Gtk::Button*>(handle_)) {
    if (actions_.wordBoard) {
      button->set_image_from_icon_name(expanded_ ? "pan-down-symbolic" : "view-app-grid-symbolic", Gtk::ICON_SIZE_BUTTON);
      button->set_tooltip_text(name);
    }
    if (auto accessible = button->get_accessible()) accessible->set_name(name);
  }
}

void DiroChatToolsTab::setActions(const Gtk::Widget& context, DiroChatToolsActions actions) {
  actions_ = std::move(actions);
  // Both the palette and the actions are stored before building, since buildHandle picks its form
  // by wordBoard and buildPanel picks its first tool by palette_.
  palette_ = VeshColors::of(context).palette;
  buildHandle();
  buildPanel();
}

void DiroChatToolsTab::buildHandle() {
  if (pressY_) return;  // never under a press; setActions comes again
  // The old handle and tools go later: a press on one of them can be what set new actions.
  for (Gtk::Widget* child : handleSlot_.get_children()) ui::destroyLater(std::unique_ptr<Gtk::Widget>(child));
  // These point into the widgets just handed over for destruction, so they must not outlive this
  // call. handle_ needs no reset, as both branches below set it.
  handleLabel_ = nullptr;
  upArrow_ = downArrow_ = nullptr;
  const VeshColors c = VeshColors::of(*this);
  handleSlot_.set_size_request(-1, 44);
  if (!actions_.wordBoard) {
    // The phone form: the whole row is the handle.
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
    row->set_halign(Gtk::ALIGN_CENTER);
    auto* bar = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{.color = c.action, .borderRadius = 2});
    bar->set_size_request(34, 4);
    bar->set_valign(Gtk::ALIGN_CENTER);
    row->pack_start(*bar, Gtk::PACK_SHRINK);
    Gtk::Label& label = veshText("", c.muted, 12, 600);
    label.set_line_wrap(false);
    handleLabel_ = &label;
    row->pack_start(label, Gtk::PACK_SHRINK);
    upArrow_ = Gtk::make_managed<ui::TintedIcon>("pan-up-symbolic", 16, c.muted);
    downArrow_ = Gtk::make_managed<ui::TintedIcon>("pan-down-symbolic", 16, c.muted);
    row->pack_start(*upArrow_, Gtk::PACK_SHRINK);
    row->pack_start(*downArrow_, Gtk::PACK_SHRINK);
    // Without this the show_all at the end would reveal both arrows; refreshHandle shows the one
    // that fits the state.
    upArrow_->set_no_show_all(true);
    downArrow_->set_no_show_all(true);
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_relief(Gtk::RELIEF_NONE);
    button->add(*row);
    button->set_hexpand(true);
    ui::setOwnLook(*button, "padding: 0; border: none; background: none; box-shadow: none;");
    ui::setKey(*button, handleKey_);
    button->signal_clicked().connect([this] {
      // A swipe on the button can end in a click too. If a swipe up has just opened the panel,
      // toggling on that click would act on it a second time.
      if (!moved_) toggle();
    });
    handleSlot_.pack_start(*button, Gtk::PACK_EXPAND_WIDGET);
    handle_ = button;
  } else {
    auto* centre = Gtk::make_managed<Gtk::Button>();
    Gtk::Label& w = veshText("W", c.ink, 28, 400);
    ui::setOwnLook(w, "color: " + ui::cssColor(dashboard::diroAccentInk(c.action)) +
                          "; font-family: \"Libre Caslon Display\", serif; font-style: italic; font-size: 28px;");
    w.set_xalign(0.5);
    centre->add(w);
    centre->set_size_request(44, 44);
    ui::setOwnLook(*centre, "border-radius: 22px; padding: 0; min-width: 44px; min-height: 44px; background: " +
                                ui::cssColor(c.action) + ";");
    centre->set_tooltip_text("Wordboard");
    if (auto accessible = centre->get_accessible()) accessible->set_name("Wordboard");
    ui::setKey(*centre, "diro-wordboard-open");
    // The signal keeps its own copy of the callback, so a new wordBoard takes effect only when the
    // handle is rebuilt.
    centre->signal_clicked().connect(actions_.wordBoard);
    centre->set_halign(Gtk::ALIGN_CENTER);
    centre->set_valign(Gtk::ALIGN_CENTER);
    auto* toggleButton = Gtk::make_managed<Gtk::Button>();
    ui::setKey(*toggleButton, handleKey_);
    toggleButton->signal_clicked().connect([this] {
      if (!moved_) toggle();
    });
    toggleButton->set_valign(Gtk::ALIGN_START);
    auto* spacer = Gtk::make_managed<Gtk::Box>();
    spacer->set_size_request(48, -1);
    handleSlot_.pack_start(*spacer, Gtk::PACK_SHRINK);
    handleSlot_.set_center_widget(*centre);
    handleSlot_.pack_end(*toggleButton, Gtk::PACK_SHRINK);
    handle_ = toggleButton;
  }
  handleSlot_.show_all();
  // The new label starts empty and the new toggle has no icon, so the current state is written
  // into them here.
  refreshHandle();
}

// Makes one button of the grid. An empty action gives a muted, insensitive button whose tooltip
// says the tool is coming next.
Gtk::Widget& DiroChatToolsTab::tool(const std::string& label, const char* icon, std::function<void()> action) {
  const VeshColors c = VeshColors::of(*this);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  column->pack_start(*Gtk::make_managed<ui::TintedIcon>(icon, 20, action ? c.action : c.muted), Gtk::PACK_SHRINK);
  Gtk::Label& text = veshText(label, action ? c.ink : c.muted, 12, 600);
  text.set_xalign(0.5);
  text.set_justify(Gtk::JUSTIFY_CENTER);
  column->pack_start(text, Gtk::PACK_SHRINK);
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->add(*column);
  button->set_size_request(-1, 56);
  button->set_hexpand(true);
  ui::setOwnLook(*button, "border-radius: 14px; border: 1px solid " + ui::cssColor(c.border) + "; background: " +
                              ui::cssColor(c.surface) + ";");
  const std::string tip = action ? "Open " + label : label + " — coming next";
  button->set_tooltip_text(tip);
  if (auto accessible = button->get_accessible()) accessible->set_name(label);
  ui::setKey(*button, "vesh-chat-tool-" + label);
  button->set_sensitive(static_cast<bool>(action));
  if (action) {
    // The action is moved into the handler here, so the colours, tooltip and sensitivity that test
    // it must be settled earlier. The panel closes before the action runs.
    button->signal_clicked().connect([this, action = std::move(action)] {
      setExpanded(false);
      action();
    });
  }
  return *button;
}

void DiroChatToolsTab::buildPanel() {
  for (Gtk::Widget* child : tools_.get_children()) ui::destroyLater(std::unique_ptr<Gtk::Widget>(child));
  // The first cell follows the palette, not the action: with a palette and an empty wordBoard it
  // is still Word Board, but disabled. Echo is given no action and so is disabled as well.
  if (palette_) {
    tools_.attach(tool("Word Board", "view-grid-symbolic", actions_.wordBoard), 0, 0);
  } else {
    tools_.attach(tool("Echo", "audio-volume-high-symbolic", nullptr), 0, 0);
  }
  tools_.attach(tool("Prayer Share", "emblem-favorite-symbolic", actions_.prayerShare), 1, 0);
  tools_.attach(tool("AirDrop", "network-wireless-symbolic", actions_.airDrop), 0, 1);
  tools_.attach(tool("Animated Emojis", "face-smile-symbolic", actions_.animatedEmojis), 1, 1);
  panel_.show_all();
}

void DiroChatToolsTab::onPointer(const ui::PointerEvent& event) {
  // Only presses on the handle itself count.
  if (!handle_) return;
  int x = 0, y = 0;
  Gtk::Widget* top = get_toplevel();
  // Finds the handle's corner in the coordinates of the top-level window, in which the event's
  // position is compared below.
  if (!top || !handle_->translate_coordinates(*top, 0, 0, x, y)) return;
  switch (event.kind) {
    case ui::PointerKind::down:
      // The left and top edges belong to the handle, the right and bottom ones do not: a handle at
      // y 600 and 44 high takes presses from 600 up to, but not including, 644.
      if (event.x < x || event.y < y || event.x >= x + handle_->get_allocated_width() ||
          event.y >= y + handle_->get_allocated_height()) {
        return;
      }
      pressY_ = event.y;
      held_ = false;
      // Cleared at the press and not at the release, because the click handler still has to read
      // it after the release.
      moved_ = false;
      holdTimer_ = clock_.startTimer(kHold, [this] {
        if (pressY_) held_ = true;
      });
      break;
    case ui::PointerKind::move: {
      // Moves count once the press has lasted kHold, yet the offset is measured from where the
      // press began, not from where the hold was reached.
      if (!pressY_ || !held_) return;
      const double offset = event.y - *pressY_;
      if (std::abs(offset) > 4) moved_ = true;
      // Upward is negative: from a press at 500, a pointer at 490 gives -10, which sets moved_ and
      // opens the panel if it lies beyond -kSwipe. One press can open the panel and close it again
      // by going more than kSwipe below its start.
      if (offset < -kSwipe && !expanded_) setExpanded(true);
      if (offset > kSwipe && expanded_) setExpanded(false);
      break;
    }
    case ui::PointerKind::up:
    case ui::PointerKind::cancel:
      // An empty pressY_ also lets buildHandle replace the handle again. A rebuild skipped during
      // the press is not made up here; it waits for the next setActions.
      pressY_.reset();
      holdTimer_.cancel();
      held_ = false;
      // The click that ends a swipe is not a tap: moved_ stays until the next press.
      break;
    default:
      break;
  }
}

void DiroChatToolsScope::update(Members members) {
  // The idle function is asked once and its answer compared, not the function itself: a new
  // function with the same answer notifies nobody, while a change from true to false does. Without
  // a function the scope counts as idle.
  const bool idle = members.idle ? members.idle() : true;
  const bool changed = !(members.choosePrayer == members_.choosePrayer) ||
                       !(members.chooseAnimatedEmoji == members_.chooseAnimatedEmoji) ||
                       !(members.chooseGift == members_.chooseGift) || !(members.send == members_.send) ||
                       idleAnswer_ != idle;
  // Stored after the comparison, which needs the old members, and before the notification, so that
  // listeners read the new ones.
  members_ = std::move(members);
  idleAnswer_ = idle;
  if (changed) notifyListeners();
}

}  // namespace diro::messenger
