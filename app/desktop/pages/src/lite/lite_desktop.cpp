/*
 * Assembles the lite desktop as one overlay of wallpaper, dimming, welcome panel, page and dock,
 * and keeps those layers in step with a shared state object. Button taps call into that state,
 * whose change hook asks for a rebuild; the rebuild reads the state back and replaces only the
 * parts whose inputs differ. Width, safe area and keyboard changes ask for the same rebuild.
 * Nothing is built until the widget is first mapped, because the media query and the route are
 * looked up from its place in the tree.
 */
#include <diro/desktop/pages/lite_desktop.h>

#include "lite/lite_call_center_theme.h"
#include "lite/lite_calls_page.h"
#include "lite/lite_desktop_state.h"
#include "lite/lite_number_dialog.h"
#include "lite/lite_pages.h"
#include "lite/lite_views.h"

#include <diro/dashboard/dream_area_theme.h>
#include <diro/desktop/pages/native_desktop_notebook.h>
#include <diro/desktop/pages/native_ostrel_core.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/focus.h>
#include <diro/ui/input_pass_through.h>
#include <diro/ui/keys.h>
#include <diro/ui/media_query.h>
#include <diro/ui/navigator.h>
#include <diro/ui/own_look.h>
#include <diro/ui/route.h>

#include <glibmm/main.h>

#include <algorithm>

namespace diro::desktop {

using lite::LiteColours;
using lite::LiteDestination;
using lite::liteColours;

namespace {

// The dock's band at the bottom: the page leaves 104 px for the dock (with the dock 10 px
// from the edge), the welcome panel 10 px more.
constexpr int kDockBand = 104;
// Added on top of the dock band, so with no safe area at the bottom the welcome panel ends 104 +
// 10 = 114 px above the edge.
constexpr int kWelcomeAboveDock = 10;

// Gives the area name that the page's theme wrapper is built with. Apps and the notebook share one
// area, and the return after the switch covers a value outside the enumerators.
const char* areaOf(LiteDestination destination) {
  switch (destination) {
    case LiteDestination::calls: return "calls";
    case LiteDestination::messages: return "messages";
    case LiteDestination::ostrel: return "ostrel-conversation";
    case LiteDestination::settings: return "settings";
    case LiteDestination::apps:
    case LiteDestination::notebook: return "home-apps";
  }
  return "home-apps";
}

Gtk::Widget& brandMark(const Gtk::Widget& context) {
  const LiteColours c = liteColours(context);
  auto* circle = Gtk::make_managed<Gtk::Box>();
  circle->set_size_request(42, 42);
  circle->set_valign(Gtk::ALIGN_CENTER);
  // A radius of 21 is half of the 42 px side, which makes the square box a circle; change the two
  // together.
  ui::setOwnLook(*circle, lite::liteBoxLook(c.panel, c.border, 21, 0));
  Gtk::Widget& temple = lite::liteIcon("temple_buddhist", 22, c.accent);
  temple.set_halign(Gtk::ALIGN_CENTER);
  circle->pack_start(temple, Gtk::PACK_EXPAND_WIDGET);
  return *circle;
}

// The button handlers hold the state by reference, so the state must outlive the panel. The
// returned column is a managed widget that belongs to the container it is packed into.
Gtk::Widget& welcomePanel(const Gtk::Widget& context, lite::LiteDesktopState& state) {
  const LiteColours c = liteColours(context);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 14);
  ui::setKey(*column, "lite-desktop-welcome");
  // The slot around the panel keeps it inside the safe area and above the dock.
  column->set_margin_start(20);
  column->set_margin_end(20);
  column->set_margin_top(20);
  auto* top = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  top->pack_start(brandMark(context), Gtk::PACK_SHRINK);
  auto* names = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  names->set_valign(Gtk::ALIGN_CENTER);
  Gtk::Label& product = lite::liteLabel("ORVONIX OS", lite::liteTextLook(13, 900, c.ink));
  product.set_xalign(0);
  Gtk::Label& device = lite::liteLabel("DIRO NATIVE \u2022 PINEPHONE", lite::liteTextLook(12, 700, c.muted));
  device.set_xalign(0);
  names->pack_start(product, Gtk::PACK_SHRINK);
  names->pack_start(device, Gtk::PACK_SHRINK);
  top->pack_start(*names, Gtk::PACK_EXPAND_WIDGET);
  // The mode is read once, while the pill is built. A later change shows only because rebuild
  // compares the mode with welcomeChill_ and builds the whole panel again.
  const bool chill = state.efficiencyMode();
  Gtk::Widget& pill =
      lite::statusPill(context, chill ? "CHILL MODE" : "BALANCED", c.palette ? c.accent : (chill ? c.green : c.accent));
  ui::setKey(pill, "lite-desktop-mode");
  top->pack_end(pill, Gtk::PACK_SHRINK);
  column->pack_start(*top, Gtk::PACK_SHRINK);

  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  Gtk::Button& back = lite::liteButton(context, "lite-desktop-back", "arrow_back", "BACK", false,
                                       [&state] { state.backFromDesktop(); });
  back.set_size_request(-1, 52);
  // Centred so that the 52 px button keeps its own height instead of being stretched to the 56 px
  // of its neighbour in the row.
  back.set_valign(Gtk::ALIGN_CENTER);
  buttons->pack_start(back, Gtk::PACK_SHRINK);
  Gtk::Button& home = lite::liteButton(context, "lite-desktop-home", "home", "DIRO HOME", true,
                                       [&state] { state.returnToDiroHome(); });
  home.set_size_request(-1, 56);
  buttons->pack_start(home, Gtk::PACK_EXPAND_WIDGET);
  column->pack_start(*buttons, Gtk::PACK_SHRINK);
  Gtk::Button& notebook = lite::liteButton(context, "native-desktop-open-notebook", "edit_note", "NOTEBOOK & REMINDERS",
                                           false, [&state] { state.open(LiteDestination::notebook); });
  notebook.set_size_request(-1, 56);
  column->pack_start(notebook, Gtk::PACK_SHRINK);

  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  card->set_halign(Gtk::ALIGN_CENTER);
  card->set_valign(Gtk::ALIGN_CENTER);
  ui::setOwnLook(*card, lite::liteBoxLook(c.panel, c.border, c.largeRadius, 16));
  Gtk::Label& kicker = lite::liteLabel("TEMPLE DESKTOP", lite::liteTextLook(12, 900, c.accent, 2.1));
  // The kicker must be read whole, so the card grows to its text instead of cutting it short.
  kicker.set_ellipsize(Pango::ELLIPSIZE_NONE);
  card->pack_start(kicker, Gtk::PACK_SHRINK);
  card->pack_start(lite::liteLabel("Flat native surface", lite::liteTextLook(14, 400, c.muted)), Gtk::PACK_SHRINK);
  column->pack_start(*card, Gtk::PACK_EXPAND_WIDGET);
  return *column;
}

Gtk::Widget& dockItem(const Gtk::Widget& context, const std::string& label, const std::string& icon,
                      const std::string& key, bool selected, std::function<void()> onTap) {
  const LiteColours c = liteColours(context);
  auto* item = Gtk::make_managed<Gtk::Button>();
  ui::setKey(*item, key);
  item->set_size_request(-1, 80);
  // This ink counts only without a palette. With one, the glyph takes the accent and the label the
  // palette's ink whether selected or not, and the selection shows in the fill and border alone.
  const ui::Argb ink = selected ? (c.palette ? c.accent : c.accent) : 0xFFFFFFFF;
  ui::setOwnLook(*item, lite::liteBoxLook(selected ? (c.palette ? c.softAccent : ui::withOpacity(c.accent, 0.18))
                                                   : ui::withOpacity(0xFFFFFFFF, 0.03),
                                          selected ? std::optional<ui::Argb>(c.palette ? c.border
                                                                                       : ui::withOpacity(c.accent, 0.6))
                                                   : std::nullopt,
                                          c.radius, 4));
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  column->set_valign(Gtk::ALIGN_CENTER);
  Gtk::Widget& glyph = lite::liteIcon(icon, 21, c.palette ? c.accent : ink);
  glyph.set_halign(Gtk::ALIGN_CENTER);
  column->pack_start(glyph, Gtk::PACK_SHRINK);
  column->pack_start(lite::liteLabel(label, lite::liteTextLook(12, 800, c.palette ? c.ink : ink)), Gtk::PACK_SHRINK);
  item->add(*column);
  item->get_accessible()->set_name("Open " + label);
  // Selection is otherwise shown by colour only, so it is also put into words for assistive
  // technology.
  item->get_accessible()->set_description(selected ? "selected" : "");
  // The dock opens its page directly, without a press sound.
  item->signal_clicked().connect(std::move(onTap));
  return *item;
}

// The dock's place: at least 10 px from the left, right and bottom edges, more where the safe
// area asks for it.
struct DockPlace {
  int left = 10, right = 10, bottom = 10;
  int width = 0;  // at most 430
  bool operator==(const DockPlace&) const = default;
};

// Each side takes the larger of 10 px and the safe area's inset, and the width is what remains,
// capped at 430. A 360 px screen without insets gives 360 - 10 - 10 = 340; a 1000 px one would
// give 980 and is cut to 430. Before the first real allocation the difference can be negative, and
// the clamp turns it into 0.
DockPlace dockPlaceFor(int screenWidth, const ui::SafeAreaInsets& safe) {
  DockPlace place;
  place.left = std::max(10, static_cast<int>(safe.left));
  place.right = std::max(10, static_cast<int>(safe.right));
  place.bottom = std::max(10, static_cast<int>(safe.bottom));
  place.width = std::clamp(screenWidth - place.left - place.right, 0, 430);
  return place;
}

// Sets everything that depends on the place, so a dock that already exists can be moved without
// building it again. At the smallest bottom margin, 10 + 88 = 98 px of the 104 px band are used,
// which leaves 6 px between dock and page.
void placeDock(Gtk::Widget& bar, const DockPlace& place) {
  bar.set_size_request(place.width, 88);
  bar.set_margin_start(place.left);
  bar.set_margin_end(place.right);
  bar.set_margin_bottom(place.bottom);
}

Gtk::Widget& liteDock(const Gtk::Widget& context, lite::LiteDesktopState& state, const DockPlace& place) {
  const LiteColours c = liteColours(context);
  auto* bar = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  ui::setKey(*bar, "lite-dock");
  bar->set_homogeneous(true);
  bar->set_halign(Gtk::ALIGN_CENTER);
  bar->set_valign(Gtk::ALIGN_END);
  placeDock(*bar, place);
  ui::setOwnLook(*bar, lite::liteBoxLook(c.palette ? c.surface : ui::withOpacity(0xFF06101A, 0.86), c.border,
                                         c.largeRadius, 4));
  // An empty destination equals none of the enumerators, so on the wallpaper neither item is
  // selected. The selection is fixed at build time, which is why a new destination needs a new
  // dock.
  const auto open = state.destination();
  bar->pack_start(dockItem(context, "Calls", "call", "lite-dock-calls", open == LiteDestination::calls,
                           [&state] { state.open(LiteDestination::calls); }));
  bar->pack_start(dockItem(context, "Messages", "message", "lite-dock-messages", open == LiteDestination::messages,
                           [&state] { state.open(LiteDestination::messages); }));
  return *bar;
}

}  // namespace

// Only wires up the hooks and the empty layers; content comes with the first map. The overlay
// children are added from bottom to top, so the dock lies over the page and the page over the
// dimming.
DiroLiteDesktop::DiroLiteDesktop(DiroLiteDesktopOptions options) : options_(std::move(options)) {
  ui::setKey(*this, "diro-lite-desktop");
  lite::LiteDesktopState::Hooks hooks{
      .changed = [this] { rebuildSoon_.ask(); },
      .removeFocus =
          [this] {
            // Focus manager and navigator are looked up at each call and may be absent: the widget
            // has no ancestors yet while the hooks are made, and may later sit in a tree without
            // them. With no navigator, canPop answers false and pop does nothing.
            if (auto* focus = ui::FocusManager::maybeOf(*this)) focus->unfocus();
          },
      .canPop =
          [this] {
            auto* navigator = ui::Navigator::maybeOf(*this);
            return navigator && navigator->canPop();
          },
      .pop =
          [this] {
            if (auto* navigator = ui::Navigator::maybeOf(*this)) navigator->maybePop();
          },
      .popToFirst = [this] { ui::popToFirstPageFrom(*this); },
      .chooseNumber = [this] {
        // Uses state_, which is assigned only after the hooks are complete, so this hook must not
        // run before the state has been constructed.
        return lite::showNumberDialog(*this, state_->phoneService(), state_->areaCodeController());
      },
  };
  state_ = std::make_unique<lite::LiteDesktopState>(options_, std::move(hooks));
  ui::setKey(wallpaper_, "lite-temple-wallpaper");
  add(wallpaper_);
  // The dimming layer covers the whole desktop for looks only and must not take the pointer from
  // what lies beneath it.
  ui::letPointersThrough(dimming_);
  add_overlay(dimming_);
  add_overlay(welcomeSlot_);
  add_overlay(pageSlot_);
  // Aligned to the bottom centre so that the slot covers only the dock's own area; filling the
  // overlay, it would catch the clicks meant for the page below.
  dockSlot_.set_valign(Gtk::ALIGN_END);
  dockSlot_.set_halign(Gtk::ALIGN_CENTER);
  add_overlay(dockSlot_);
}

// The pending rebuild is cancelled before the state is disposed of, since a rebuild reads the
// state.
DiroLiteDesktop::~DiroLiteDesktop() {
  rebuildSoon_.cancel();
  state_->dispose();
}

// Runs at every map, not just the first. The route is checked each time because the desktop may be
// mapped again under another one, while started_ keeps the start to a single run.
void DiroLiteDesktop::on_map() {
  Gtk::Overlay::on_map();
  guardRoute();
  if (!started_) start();
}

void DiroLiteDesktop::start() {
  // Set first, because rebuild returns at once while it is false. The keyboard and safe area are
  // then read before the rebuild, which takes its margins from them.
  started_ = true;
  state_->start();
  followKeyboard();
  rebuild();
  // The first activation check runs once the first frame has been drawn.
  afterFirstFrame_.ask();
}

void DiroLiteDesktop::reportFirstFrame() { state_->firstFrameShown(); }

void DiroLiteDesktop::updateEfficiencyMode(bool mode) { state_->update(mode); }

void DiroLiteDesktop::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Overlay::on_size_allocate(allocation);
  // Only asks for a rebuild, since size requests and margins should not change in the middle of an
  // allocation. Rebuild records the width it worked with in dockWidth_, so the allocation that
  // follows at the same width asks for nothing and the cycle ends.
  if (started_ && allocation.get_width() != dockWidth_) rebuildSoon_.ask();
}

bool DiroLiteDesktop::dockShown() const { return dock_ != nullptr; }

void DiroLiteDesktop::guardRoute() {
  ui::Route* route = ui::Route::maybeOf(*this);
  // The weak pointer gives null once the guarded route is gone, so a new route that happens to
  // reuse its address is not taken for the old one. With the same live route there is nothing to
  // add, and the guard is not registered twice.
  if (!route || guardedRoute_.lock().get() == static_cast<void*>(route)) return;
  guardedRoute_ = route->weak_from_this();
  // A system back leaves only from the wallpaper, the phone's keypad or the messages page it
  // was opened on; elsewhere it goes back inside the desktop.
  guard_ = route->addWillPop([this] {
    // True lets the route pop. False keeps it, after the state has taken its own step back, so one
    // back press never does both.
    if (state_->systemBackMayPop()) return true;
    state_->systemBack();
    return false;
  });
}

void DiroLiteDesktop::followKeyboard() {
  auto read = [this] {
    const ui::MediaQueryData& media = ui::MediaQuery::of(*this);
    const int keyboard = static_cast<int>(media.viewInsets.bottom);
    // Reports that change neither the keyboard's height in whole pixels nor the safe area are
    // dropped here, sparing a rebuild for each unrelated media change.
    if (keyboard == keyboardInset_ && media.padding == safeArea_) return;
    keyboardInset_ = keyboard;
    keyboardUp_ = keyboard > 0;
    safeArea_ = media.padding;
    rebuildSoon_.ask();
  };
  if (auto* media = ui::MediaQuery::maybeOf(*this)) keyboard_ = media->listen(read);
  // Read once directly as well, so the values are there for the first rebuild without waiting for
  // a change to be reported.
  read();
}

void DiroLiteDesktop::rebuild() {
  // A change can be announced before the first map; the start then builds from the state as it
  // stands.
  if (!started_) return;
  const LiteColours c = liteColours(*this);
  const std::optional<LiteDestination> destination = state_->destination();
  ui::setOwnLook(wallpaper_, "background-color: " + ui::cssColor(c.palette ? c.background : state_->desktopSurface()) +
                                 ";");
  ui::setOwnLook(dimming_, "background-color: " +
                               ui::cssColor(c.palette ? 0x00000000
                                                      : ui::withOpacity(0xFF000000, destination ? 0.74 : 0.12)) +
                               ";");

  // The welcome panel while no page is open.
  const bool chill = state_->efficiencyMode();
  // An open page empties the welcome slot, and welcomeBuilt_ going false makes the panel be built
  // anew on the return to the wallpaper. On the wallpaper itself it stays until the efficiency
  // mode changes.
  if (destination || !welcomeBuilt_ || welcomeChill_ != chill) {
    lite::clearBox(welcomeSlot_);
    welcomeBuilt_ = false;
    if (!destination) {
      Gtk::Widget& welcome = welcomePanel(*this, *state_);
      welcomeSlot_.pack_start(welcome, Gtk::PACK_EXPAND_WIDGET);
      welcome.show_all();
      welcomeBuilt_ = true;
      welcomeChill_ = chill;
    }
  }

  // The layer that is not in use is hidden: an overlay child catches the clicks over all of
  // its area, even empty.
  welcomeSlot_.set_visible(!destination);
  pageSlot_.set_visible(destination.has_value());

  // The welcome panel and the page stay inside the safe area but at the bottom, where the dock
  // (or, while it is up, the keyboard) takes the room: the desktop resizes for the keyboard.
  const DockPlace dockPlace = dockPlaceFor(get_allocated_width(), safeArea_);
  // The band already counts the dock's smallest bottom margin of 10, so only the excess is added.
  // A bottom inset of 34 gives 104 + 34 - 10 = 128 px for the page and 138 for the welcome panel.
  const int dockBand = kDockBand + dockPlace.bottom - 10;
  for (Gtk::Box* slot : {&welcomeSlot_, &pageSlot_}) {
    slot->set_margin_start(static_cast<int>(safeArea_.left));
    slot->set_margin_end(static_cast<int>(safeArea_.right));
    slot->set_margin_top(static_cast<int>(safeArea_.top));
  }
  welcomeSlot_.set_margin_bottom(dockBand + kWelcomeAboveDock);

  // The open page, built once for each opening and refreshed after.
  pageSlot_.set_margin_bottom(keyboardUp_ ? keyboardInset_ : dockBand);
  // pageBuilt_ makes the first pass go through here even when the destination is empty and so
  // equals the initial pageShown_.
  if (!pageBuilt_ || destination != pageShown_) {
    lite::clearBox(pageSlot_);
    // page_ merely borrows a widget that lives in the slot, so it is reset together with the
    // clearing; refreshPage must not reach a page that has been removed.
    page_ = nullptr;
    pageShown_ = destination;
    pageBuilt_ = true;
    if (destination) {
      auto* theme = Gtk::make_managed<dashboard::DiroDreamAreaTheme>(areaOf(*destination));
      std::unique_ptr<Gtk::Widget> page = buildPage();
      // Ownership passes from the unique_ptr to the container through Gtk::manage below, and page_
      // stays behind as a plain pointer for the refreshes.
      page_ = page.release();
      if (*destination == LiteDestination::calls) {
        // The calls page wears the call-centre variant of its area's theme.
        auto* calls = Gtk::make_managed<lite::CallCenterTheme>();
        calls->add(*Gtk::manage(page_));
        theme->add(*calls);
      } else {
        theme->add(*Gtk::manage(page_));
      }
      pageSlot_.pack_start(*theme, Gtk::PACK_EXPAND_WIDGET);
      theme->show_all();
    }
  } else {
    // The same destination keeps its widgets, and whatever they hold, and is only brought up to
    // date.
    refreshPage();
  }

  // The dock, whenever the keyboard is down. It is built at the first map, before the desktop
  // has its width, and only moved when the width or the safe area change: built again, its
  // buttons and icons would be made, styled and realised twice before the first frame.
  const bool wantDock = !keyboardUp_;
  // The dock is taken away while the keyboard is up and built again once it is down, or when the
  // destination changes, because the selected item is fixed when the dock is made.
  if (!wantDock || !dock_ || dockShownFor_ != destination) {
    lite::clearBox(dockSlot_);
    dock_ = nullptr;
    if (wantDock) {
      Gtk::Widget& dock = liteDock(*this, *state_, dockPlace);
      dockSlot_.pack_start(dock, Gtk::PACK_SHRINK);
      dock.show_all();
      dock_ = &dock;
      dockShownFor_ = destination;
    }
  } else if (dockWidth_ != get_allocated_width() || dockSafeArea_ != safeArea_) {
    // The same dock with a new width or safe area: size request and margins suffice.
    placeDock(*dock_, dockPlace);
  }
  // Recorded last, since the test above needs the values of the previous pass.
  dockWidth_ = get_allocated_width();
  dockSafeArea_ = safeArea_;
}

// Needs an open destination, as it dereferences the optional; rebuild calls it only after
// checking. The pages and their callbacks refer to the state, which must therefore outlive them.
std::unique_ptr<Gtk::Widget> DiroLiteDesktop::buildPage() {
  lite::LiteDesktopState& state = *state_;
  switch (*state.destination()) {
    case LiteDestination::notebook:
      return std::make_unique<DiroNativeDesktopNotebook>([&state] { state.returnToWallpaper(); });
    case LiteDestination::calls: return std::make_unique<lite::CallsLitePage>(*this, state);
    case LiteDestination::messages: return std::make_unique<lite::MessagesLitePage>(*this, state);
    case LiteDestination::ostrel:
      return std::make_unique<DiroNativeOstrelCore>(DiroNativeOstrelCore::Options{
          .platform = "linux",
          .bridgeLabel = options_.bridgeLabel,
          .efficiencyMode = state.efficiencyMode(),
          .onOpenDiagnostics = [&state] { state.open(LiteDestination::settings); },
          .onClose = [&state] { state.returnToWallpaper(); },
          .initialRoute = std::nullopt,
      });
    case LiteDestination::apps: return std::make_unique<lite::AppsLitePage>(*this, state);
    case LiteDestination::settings: return std::make_unique<lite::SettingsLitePage>(*this, state);
  }
  // Reached only for a value outside the enumerators; the empty box still gives rebuild a widget
  // to add.
  return std::make_unique<Gtk::Box>();
}

// A cast of a null page_ or of another page type gives null, so at most one call takes effect and
// the wallpaper needs no check of its own. A new page that follows the state has to be added here,
// or it stays as it was built.
void DiroLiteDesktop::refreshPage() {
  if (auto* calls = dynamic_cast<lite::CallsLitePage*>(page_)) calls->refresh();
  if (auto* messages = dynamic_cast<lite::MessagesLitePage*>(page_)) messages->refresh();
  if (auto* settings = dynamic_cast<lite::SettingsLitePage*>(page_)) settings->refresh();
}

}  // namespace diro::desktop
