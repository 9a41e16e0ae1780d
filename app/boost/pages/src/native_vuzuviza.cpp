/*
 * Builds the Vuzuviza page, where an in-app text workspace is edited with a grid of keys and a pad
 * follows swipe paths. Control runs in a loop: a press changes workspace_, layout_, mode_ or
 * status_, and show() then hands page_ a fresh list of rows. The text takes its own way, from
 * workspace_ through showText() into display_, so typing needs no new display row. The pad types
 * nothing: it gathers the points of one path and reports their number as the status.
 */
#include <diro/boost/pages/native_vuzuviza.h>
#include <diro/ui/widget_tree.h>

#include <diro/boost/pages/native_controls.h>
#include <diro/boost/pages/native_page.h>
#include <diro/dashboard/phone_scaffold.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/keys.h>
#include <diro/ui/text_field.h>

#include <gtkmm/grid.h>
#include <gtkmm/image.h>
#include <gtkmm/scrolledwindow.h>

#include <cmath>

namespace diro::boost {
namespace {

using Layout = DiroNativeVuzuvizaLayout;
using Mode = DiroNativeVuzuvizaMode;

constexpr const char* kNotice =
    "Vuzuviza edits this in-app workspace. It does not replace the Linux system keyboard or silently type into another "
    "app.";
constexpr const char* kPadText = "SWIPE PATH HERE\nA connected decoder must return the word.";
constexpr const char* kTouchIcon = "input-touchpad-symbolic";
constexpr const char* kGestureIcon = "input-tablet-symbolic";
constexpr int kKeysPerRow = 4;
constexpr int kKeyHeight = 56;
constexpr int kGap = 8;
constexpr int kChipRowHeight = 56;
constexpr int kChipPadding = 14;
constexpr int kPadHeight = 180;
// How far a finger (or, less, a mouse) moves before a press on the pad becomes a path.
constexpr double kTouchSlop = 18;
constexpr double kPreciseSlop = 2;

// Serves both as the mode row's content and as the ending of a segment's key, so "tap" gives
// "native-vuzuviza-mode-tap". Changing a name changes the widget keys too.
const char* modeName(Mode mode) { return mode == Mode::tap ? "tap" : "swipe"; }

// What faceButton() needs for one face. Without an icon the face holds its text alone, and without
// `expand` the label gets side margins and is never ellipsized.
struct FaceOptions {
  std::string key;
  std::string text;
  ui::Argb fill = 0;
  ui::Argb ink = 0;
  const char* icon = nullptr;
  // Takes the room it is given (a key, a segment); else as wide as its text (a chip).
  bool expand = true;
  bool checked = false;
  std::function<void()> action;
};

// A key, a chip or a segment: a face in `fill` around a flat button, so that the button's own
// padding (the list tiles' of the look in scope) stays inside the face, with the text in `ink`.
// The button is keyed `key`, its label `key` + "-label".
std::unique_ptr<Gtk::Widget> faceButton(const NativeLook& look, FaceOptions options) {
  auto face = std::make_unique<ui::DecoratedBox>(ui::BoxDecoration{.color = options.fill, .borderRadius = look.radius});
  face->set_size_request(-1, kKeyHeight);
  // Set explicitly in both cases, so a chip does not inherit a wish to expand from its children.
  face->set_hexpand(options.expand);
  auto* button = Gtk::make_managed<Gtk::Button>();
  ui::setKey(*button, options.key);
  button->get_style_context()->add_class("diro-list-tile");
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  content->set_halign(Gtk::ALIGN_CENTER);
  content->set_valign(Gtk::ALIGN_CENTER);
  if (options.icon) {
    auto* image = Gtk::make_managed<Gtk::Image>();
    image->set_from_icon_name(options.icon, Gtk::ICON_SIZE_BUTTON);
    content->pack_start(*image, Gtk::PACK_SHRINK);
  }
  std::unique_ptr<Gtk::Label> label =
      nativeLabel(look, options.text, {.size = 18, .weight = 700, .colour = options.ink, .lines = 1});
  label->set_xalign(0.5);
  if (!options.expand) {
    // A chip keeps its whole text: the row scrolls sideways instead.
    label->set_ellipsize(Pango::ELLIPSIZE_NONE);
    label->set_margin_start(kChipPadding);
    label->set_margin_end(kChipPadding);
  }
  ui::setKey(*label, options.key + "-label");
  content->pack_start(*Gtk::manage(label.release()), Gtk::PACK_SHRINK);
  button->add(*content);
  // A plain Gtk::Button has no checked state of its own, so the flag is set by hand; `false` adds
  // it without clearing the other state flags. A press does not flip it: the new choice shows once
  // the row is built again.
  if (options.checked) button->set_state_flags(Gtk::STATE_FLAG_CHECKED, false);
  // Only the action is moved out of the options, and this is its last use; the key and text were
  // read above.
  button->signal_clicked().connect(sound::DiroOsSoundControls::press(*button, std::move(options.action)));
  face->add(*button);
  face->show_all();
  return face;
}

}  // namespace

// The page is made first and kept as the borrowed pointer page_, because ownership moves into the
// scaffold a few lines later. page_ is therefore valid only as long as the scaffold's widgets are.
DiroNativeVuzuviza::DiroNativeVuzuviza(std::function<void()> onBack, std::function<void()> onHome,
                                       DiroNativeBoostMissionInputAdapters adapters)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      onBack_(std::move(onBack)),
      onHome_(std::move(onHome)),
      adapters_(std::move(adapters)) {
  auto page = std::make_unique<NativePage>(NativePageOptions{
      .title = "Vuzuviza",
      .subtitle = "Flatboard input with explicit tap and swipe boundaries.",
      .listKey = "native-vuzuviza-list"});
  page_ = page.get();
  ui::setKey(*page_, "diro-native-vuzuviza");
  dashboard::DiroPhoneScaffold::Options scaffold;
  // Both callbacks are called without a test, so onBack and onHome must hold something callable:
  // an empty std::function would throw std::bad_function_call at the press.
  scaffold.onBack = [this] { onBack_(); };
  scaffold.onHome = [this] { onHome_(); };
  scaffold.homeLabel = "Diro Home";
  scaffold.homeSemanticLabel = "Return to Diro Home";
  pack_start(*Gtk::make_managed<dashboard::DiroPhoneScaffold>(scaffold, std::move(page)), Gtk::PACK_EXPAND_WIDGET);
  // This is the class's own show(), which fills the rows and hides the Gtk::Widget method of that
  // name. It comes after page_ is set, since it writes to page_, and show_all_children() then
  // makes the children visible but not this box itself.
  show();
  show_all_children();
}

DiroNativeVuzuviza::~DiroNativeVuzuviza() {
  // The listener's callback holds `this` and the pad, so it is stopped before either goes away.
  padPointers_.cancel();
  // Deleted from C++, the page takes its widgets apart before the state they show.
  if (gobj()) {
    ui::removeAndDestroyChildren(*this);
  }
}

// Describes the whole page from the current state and can be called again after any change. Rows
// that depend on state carry it in their content or key: the layout's name, the mode's name, the
// status text. The builders capture `this` and read the members when they run, not when the row is
// described, so the page must not run them after this object is gone.
void DiroNativeVuzuviza::show() {
  const std::string layout = diroNativeVuzuvizaLayout(layout_).name;
  std::vector<NativeRow> rows;
  rows.push_back({.key = "native-vuzuviza-notice", .build = [](const NativeLook& look) {
                    return nativeNotice(look, kNotice, "native-vuzuviza-notice");
                  }});
  // Has no content string because its text lives in display_, which showText() updates in place.
  // The field is read-only with no keyboard, so the text changes only through this page's keys and
  // buttons.
  rows.push_back({.key = "native-vuzuviza-display", .build = [this](const NativeLook&) {
                    auto field = std::make_unique<ui::MultilineTextField>(
                        display_, ui::TextFieldOptions{.key = "native-vuzuviza-display",
                                                       .label = "Vuzuviza workspace",
                                                       .readOnly = true,
                                                       .keyboardType = ui::KeyboardType{ui::KeyboardKind::none},
                                                       .minLines = 3,
                                                       .maxLines = 6});
                    // The field cannot be edited by hand, so the cursor is asked for explicitly;
                    // it marks the place showText() puts the selection.
                    field->textView().set_cursor_visible(true);
                    field->textView().override_font(Pango::FontDescription("18px"));
                    return field;
                  }});
  rows.push_back({.key = "native-vuzuviza-layouts", .content = layout, .build = [this](const NativeLook& look) {
                    return layoutChips(look);
                  }});
  rows.push_back({.key = "native-vuzuviza-mode", .content = modeName(mode_), .build = [this](const NativeLook& look) {
                    return modeSwitch(look);
                  }});
  // Either the grid or the pad is in the list, not both. The grid's key contains the layout's
  // name, so another layout is another row, while the pad's key is the same for every layout.
  if (mode_ == Mode::tap) {
    rows.push_back({.key = "native-vuzuviza-grid-" + layout, .build = [this](const NativeLook& look) { return keyGrid(look); }});
  } else {
    rows.push_back({.key = "native-vuzuviza-swipe-pad", .build = [this](const NativeLook& look) { return swipePad(look); }});
  }
  rows.push_back({.key = "native-vuzuviza-edit-row", .build = [this](const NativeLook& look) {
                    std::vector<std::unique_ptr<Gtk::Widget>> controls;
                    controls.push_back(smallNativeButton(
                        look, {.key = "native-vuzuviza-backspace", .label = "Backspace", .action = [this] { backspace(); }}));
                    controls.push_back(smallNativeButton(
                        look, {.key = "native-vuzuviza-space", .label = "Space", .action = [this] { type(" "); }}));
                    return nativeActionRow(std::move(controls));
                  }});
  rows.push_back({.key = "native-vuzuviza-send-row", .build = [this](const NativeLook& look) {
                    std::vector<std::unique_ptr<Gtk::Widget>> controls;
                    controls.push_back(
                        smallNativeButton(look, {.key = "native-vuzuviza-clear", .label = "Clear", .action = [this] { clear(); }}));
                    controls.push_back(smallNativeButton(
                        look, {.key = "native-vuzuviza-commit", .label = "Send to Field", .action = [this] { commit(); }}));
                    return nativeActionRow(std::move(controls));
                  }});
  // With no status the row is left out altogether. The builder reads status_ anew, and the
  // fallback to "" covers a run after the status was cleared.
  if (status_) {
    rows.push_back({.key = "native-vuzuviza-status", .content = *status_, .build = [this](const NativeLook& look) {
                      return nativeOutput(look, "native-vuzuviza-status", status_.value_or(""));
                    }});
  }
  page_->setRows(std::move(rows));
}

// Works as a single choice: pressing a chip goes to chooseLayout(), whose show() describes the row
// again with the new layout as its content.
std::unique_ptr<Gtk::Widget> DiroNativeVuzuviza::layoutChips(const NativeLook& look) {
  auto scroller = std::make_unique<Gtk::ScrolledWindow>();
  ui::setKey(*scroller, "native-vuzuviza-layouts");
  // Only sideways scrolling is allowed, so chips that do not fit the width can still be reached
  // without the row growing taller.
  scroller->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_NEVER);
  scroller->set_size_request(-1, kChipRowHeight);
  auto* chips = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, kGap);
  chips->set_valign(Gtk::ALIGN_CENTER);
  // The press keeps a copy of the layout's value instead of the reference `info`, which ends with
  // each turn of the loop.
  for (const DiroNativeVuzuvizaLayoutInfo& info : diroNativeVuzuvizaLayouts()) {
    // The chosen chip filled in the action colour, the others on the panel, as the mode's segments.
    const bool selected = info.layout == layout_;
    Gtk::Widget* chip = Gtk::manage(faceButton(look, {.key = "native-vuzuviza-layout-" + info.name,
                                                      .text = info.chip,
                                                      .fill = selected ? look.action : look.panel,
                                                      .ink = selected ? look.background : look.ink,
                                                      .expand = false,
                                                      .checked = selected,
                                                      .action = [this, layout = info.layout] { chooseLayout(layout); }})
                                        .release());
    chips->pack_start(*chip, Gtk::PACK_SHRINK);
  }
  scroller->add(*chips);
  scroller->show_all();
  return scroller;
}

// The two segments share the width equally, whatever the length of their text, and chooseMode()
// answers the press.
std::unique_ptr<Gtk::Widget> DiroNativeVuzuviza::modeSwitch(const NativeLook& look) {
  auto segments = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, kGap);
  ui::setKey(*segments, "native-vuzuviza-mode");
  segments->set_homogeneous(true);
  for (const Mode mode : {Mode::tap, Mode::swipe}) {
    const bool selected = mode == mode_;
    std::unique_ptr<Gtk::Widget> segment = faceButton(
        look, {.key = std::string("native-vuzuviza-mode-") + modeName(mode),
               .text = mode == Mode::tap ? "Tap" : "Swipe",
               .fill = selected ? look.action : look.panel,
               .ink = selected ? look.background : look.ink,
               .icon = mode == Mode::tap ? kTouchIcon : kGestureIcon,
               .checked = selected,
               .action = [this, mode] { chooseMode(mode); }});
    segments->pack_start(*Gtk::manage(segment.release()), Gtk::PACK_EXPAND_WIDGET);
  }
  segments->show_all();
  return segments;
}

// Lays the current layout's keys out row by row, four to a row, with the last row left short when
// the count is not a multiple of four. A key's widget key ends in its index, so reordering a
// layout's keys also renames them.
std::unique_ptr<Gtk::Widget> DiroNativeVuzuviza::keyGrid(const NativeLook& look) {
  const DiroNativeVuzuvizaLayoutInfo& info = diroNativeVuzuvizaLayout(layout_);
  auto grid = std::make_unique<Gtk::Grid>();
  ui::setKey(*grid, "native-vuzuviza-grid-" + info.name);
  grid->set_column_homogeneous(true);
  grid->set_row_spacing(kGap);
  grid->set_column_spacing(kGap);
  for (std::size_t i = 0; i < info.keys.size(); ++i) {
    // The press captures this by value, which copies the string, so the button does not depend on
    // the layout's table later.
    const std::string& text = info.keys[i];
    std::unique_ptr<Gtk::Widget> key =
        faceButton(look, {.key = "native-vuzuviza-key-" + info.name + "-" + std::to_string(i),
                          .text = text,
                          .fill = look.panel,
                          .ink = look.ink,
                          .action = [this, text] { type(text); }});
    // The remainder gives the column and the quotient the row: key 6 has 6 % 4 = 2 and 6 / 4 = 1,
    // the third column of the second row.
    grid->attach(*Gtk::manage(key.release()), static_cast<int>(i) % kKeysPerRow, static_cast<int>(i) / kKeysPerRow);
  }
  grid->show_all();
  return grid;
}

// Builds a pad and starts its pointer handling from nothing, so no press or path carries over from
// a pad built before.
std::unique_ptr<Gtk::Widget> DiroNativeVuzuviza::swipePad(const NativeLook& look) {
  auto pad = std::make_unique<ui::DecoratedBox>(ui::BoxDecoration{.color = look.panel, .borderRadius = look.radius});
  ui::setKey(*pad, "native-vuzuviza-swipe-pad");
  pad->set_size_request(-1, kPadHeight);
  // A GTK 3 widget receives only the kinds of events in its mask. BUTTON1_MOTION_MASK asks for
  // mouse movement only while the primary button is held.
  pad->add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::BUTTON1_MOTION_MASK | Gdk::TOUCH_MASK);
  std::unique_ptr<Gtk::Label> text = nativeLabel(look, kPadText, {.size = 16, .weight = 700, .colour = look.ink});
  text->set_justify(Gtk::JUSTIFY_CENTER);
  text->set_xalign(0.5);
  text->set_valign(Gtk::ALIGN_CENTER);
  pad->add(*Gtk::manage(text.release()));
  // The pad keeps its presses and touches: a path drawn on it never scrolls the page.
  pad->signal_button_press_event().connect([](GdkEventButton*) { return true; });
  pad->signal_touch_event().connect([](GdkEventTouch*) { return true; });
  // Refers to the widget itself, not to the unique_ptr, so it stays valid when ownership passes to
  // the caller below.
  Gtk::Widget& widget = *pad;
  padPointers_ = ui::listenToPointers(widget, [this, &widget](const ui::PointerEvent& event) { onPadPointer(widget, event); });
  // If a pad is replaced during a press, its release may not arrive here. A padPointer_ left set
  // would make the new pad ignore each later press.
  padPointer_.reset();
  pathStarted_ = false;
  swipePoints_.clear();
  pad->show_all();
  return pad;
}

// Follows one press from down to up. Example with touch: down at (10, 10), then a move to (20, 20)
// is about 14.1 away and ignored; a move to (30, 20) is about 22.4 away, beyond 18, and starts a
// path of two points. One more move makes three, and lifting the finger reports 3.
void DiroNativeVuzuviza::onPadPointer(Gtk::Widget& pad, const ui::PointerEvent& event) {
  int padX = 0, padY = 0;
  // Takes the event's position as relative to the toplevel and turns it into the pad's own: with
  // the pad's corner at (16, 300), an event at (46, 340) becomes (30, 40). Without a toplevel the
  // offset stays zero.
  if (Gtk::Widget* top = pad.get_toplevel()) pad.translate_coordinates(*top, 0, 0, padX, padY);
  const double x = event.x - padX;
  const double y = event.y - padY;
  switch (event.kind) {
    case ui::PointerKind::down:
      // One finger or button at a time; a touch's emulated pointer events are another pointer.
      if (padPointer_ || (event.buttons & ui::kPrimaryButton) == 0) return;
      padPointer_ = event.pointer;
      // Remembered for the whole press, because it picks the slop each later move is measured
      // against.
      padTouch_ = event.deviceKind == ui::PointerDeviceKind::touch;
      padDownX_ = x;
      padDownY_ = y;
      pathStarted_ = false;
      return;
    case ui::PointerKind::move:
      // An empty padPointer_ equals no pointer, so movement without an accepted press is dropped
      // here as well.
      if (padPointer_ != event.pointer) return;
      if (!pathStarted_) {
        // Measured from where the press began, not from the last move, so slow small steps add up.
        // A distance of exactly the slop is still a press.
        if (std::hypot(x - padDownX_, y - padDownY_) <= (padTouch_ ? kTouchSlop : kPreciseSlop)) return;
        // A new path: whatever an earlier one left is gone, and this is its first point.
        // The path starts where the finger went down; this movement is its second point.
        pathStarted_ = true;
        swipePoints_.assign({{padDownX_, padDownY_}, {x, y}});
        return;
      }
      // Collected only: the screen is not built again for a move.
      swipePoints_.emplace_back(x, y);
      return;
    case ui::PointerKind::up:
      if (padPointer_ != event.pointer) return;
      // Freed before the early return, so that a press too short to be a path still lets the next
      // one in. Such a press leaves the status as it was.
      padPointer_.reset();
      if (!pathStarted_) return;
      pathStarted_ = false;
      // Must come before the points are cleared, since their number is the report. A path has at
      // least two points, the pair it starts with.
      setStatus(diroVuzuvizaSwipeStatus(swipePoints_.size()));
      swipePoints_.clear();
      return;
    // An interrupted path is dropped without a report, and the status on screen stays.
    case ui::PointerKind::cancel:
      if (padPointer_ != event.pointer) return;
      padPointer_.reset();
      pathStarted_ = false;
      swipePoints_.clear();
      return;
    default:
      return;
  }
}

// Copies the whole workspace into the display and puts the cursor, with nothing selected, at
// workspace_.end(). Every change to workspace_ in this class needs this call, or the display keeps
// the old text.
void DiroNativeVuzuviza::showText() {
  platform::TextEditingValue value;
  value.text = workspace_.text();
  value.selection = platform::TextSelection::collapsed(workspace_.end());
  display_.setValue(std::move(value));
}

// The common end of typing, clearing, sending and a finished swipe. Passing nullopt takes the
// status row away.
void DiroNativeVuzuviza::setStatus(std::optional<std::string> status) {
  status_ = std::move(status);
  show();
}

// Used by the grid's keys and by Space. An old status describes text that has since changed, so it
// is removed.
void DiroNativeVuzuviza::type(const std::string& text) {
  workspace_.type(text);
  showText();
  setStatus(std::nullopt);
}

// When the workspace reports false, nothing is redrawn. In both cases the status row stays, unlike
// after typing.
void DiroNativeVuzuviza::backspace() {
  if (workspace_.backspace()) showText();
}

// Replaces whatever status was shown, and does so even when the workspace was already empty.
void DiroNativeVuzuviza::clear() {
  workspace_.clear();
  showText();
  setStatus(kVuzuvizaCleared);
}

// Shows the workspace's own answer as the status; the display is not refreshed here.
void DiroNativeVuzuviza::commit() { setStatus(workspace_.commitStatus()); }

// Leaves the text and the mode alone. In swipe mode the new layout shows only in the chips until
// the grid comes back.
void DiroNativeVuzuviza::chooseLayout(DiroNativeVuzuvizaLayout layout) {
  layout_ = layout;
  status_.reset();
  show();
}

// Keeps the text and the layout, so switching to swipe and back returns to the same keys.
void DiroNativeVuzuviza::chooseMode(DiroNativeVuzuvizaMode mode) {
  mode_ = mode;
  status_.reset();
  show();
}

}  // namespace diro::boost
