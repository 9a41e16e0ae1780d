#include <diro/testing/walk/home_walk.h>

#include <diro/dashboard/dash_favorites_bar.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/task.h>
#include <diro/shell/orvonix_os_pinephone_app.h>
#include <diro/shell/real_home.h>
#include <diro/shell/real_home_destinations.h>
#include <diro/shell/ring_press_catalog.h>
#include <diro/shell/ring_press_tab_host.h>
#include <diro/testing/screen.h>
#include <diro/ui/navigator.h>
#include <diro/ui/overlay_host.h>
#include <diro/ui/route.h>

#include <cairomm/context.h>
#include <cairomm/surface.h>
#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <cstring>
#include <thread>

namespace diro::testing {

namespace {

using namespace std::chrono_literals;

constexpr const char* kFirstSlot = "dash-favorite-slot-0";

// What the window shows now, drawn as GTK draws it on screen.
std::vector<unsigned char> windowPixels(Gtk::Window& window) {
  // A page that changed after the last frame (a load that ended) may still wait for its
  // allocation, which GTK refuses to draw: it is laid out first, as the next frame would.
  gtk_container_check_resize(GTK_CONTAINER(window.gobj()));
  const int width = window.get_allocated_width();
  const int height = window.get_allocated_height();
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
  {
    auto context = Cairo::Context::create(surface);
    gtk_widget_draw(GTK_WIDGET(window.gobj()), context->cobj());
  }
  surface->flush();
  const unsigned char* data = surface->get_data();
  return std::vector<unsigned char>(data, data + static_cast<std::size_t>(surface->get_stride()) * height);
}

// Runs the main loop for about `span` of real time.
void pumpFor(std::chrono::milliseconds span) {
  const auto until = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < until) {
    pump();
    std::this_thread::sleep_for(5ms);
  }
}

}  // namespace

std::string WalkDestination::slug() const {
  std::string slug;
  for (char c : id) slug.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '-');
  return slug;
}

const std::vector<WalkDestination>& HomeWalk::destinations() {
  static const std::vector<WalkDestination> list = [] {
    std::vector<WalkDestination> found;
    for (const auto& destination : dashboard::diroDashOfferedDestinations(shell::DiroRingPressCatalog::destinations())) {
      if (destination.id == "home" || !shell::diroRealHomeSupportsRingDestination(destination.id)) continue;
      const auto target = shell::diroRealHomeTargetOf(destination.id);
      if (!target || target->kind == shell::DiroRealHomeTarget::Kind::home ||
          target->kind == shell::DiroRealHomeTarget::Kind::accepted) {
        continue;
      }
      found.push_back({destination.id, destination.title});
    }
    return found;
  }();
  return list;
}

std::vector<WalkDestination> HomeWalk::shard(int index, int count) {
  std::vector<WalkDestination> part;
  const auto& all = destinations();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (static_cast<int>(i % static_cast<std::size_t>(count)) == index) part.push_back(all[i]);
  }
  return part;
}

HomeWalk::HomeWalk(WalkedShell& shell) : shell_(shell) {}

Gtk::Widget* HomeWalk::shownOverHome() {
  shell::OrvonixOsPinephoneApp& root = shell_.root();
  if (Gtk::Widget* modal = root.overlayHost().topModal()) return modal;
  shell::DiroRingPressTabHost& host = root.tabHost();
  if (!host.showsPage()) return nullptr;
  ui::Navigator* navigator = host.activeNavigator();
  if (!navigator) return nullptr;
  const auto& history = navigator->history();
  for (auto route = history.rbegin(); route != history.rend(); ++route) {
    // A tab opens on an empty root page and takes the opened page after its first frame: until
    // then nothing of what was opened is on screen.
    if ((*route)->settings().name == shell::DiroRingPressTabHost::kTabRootRoute) continue;
    if (auto* page = dynamic_cast<ui::PageRoute*>(route->get()); page && page->page()) return page->page();
  }
  return nullptr;
}

bool HomeWalk::atHome() {
  return shownOverHome() == nullptr && shell_.home().get_mapped();
}

void HomeWalk::tapOpen(const std::string& id) {
  current_ = id;
  if (!atHome()) throw ScreenTestFailure("\"" + id + "\" cannot be opened: the home is not shown bare.");
  auto* bar = firstOfType<dashboard::DiroDashFavoritesBar>(shell_.home());
  if (!bar) throw ScreenTestFailure("The home shows no favourites bar.");
  // The favourites dialog's picker puts the destination into the slot; the walk puts it there
  // the same way, without the dialog in between.
  if (!platform::runUntilComplete(bar->assign(0, id))) {
    throw ScreenTestFailure("The favourites bar did not take \"" + id + "\".");
  }
  pumpFrame(shell_.window());
  press(shell_.home(), kFirstSlot);
  if (!pumpUntil([&] { return shownOverHome() != nullptr; }, "\"" + id + "\" opening", 15s)) {
    throw ScreenTestFailure("A tap on the favourite of \"" + id + "\" opened nothing.");
  }
}

bool HomeWalk::waitUntilStill(std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  pumpFrame(shell_.window());
  std::vector<unsigned char> last = windowPixels(shell_.window());
  while (std::chrono::steady_clock::now() < deadline) {
    pumpFor(120ms);
    pumpFrame(shell_.window());
    std::vector<unsigned char> now = windowPixels(shell_.window());
    if (now == last) return true;
    last = std::move(now);
  }
  return false;
}

Gtk::Widget& HomeWalk::open(const std::string& id) {
  tapOpen(id);
  waitUntilStill();
  Gtk::Widget* shown = shownOverHome();
  if (!shown) throw ScreenTestFailure("\"" + id + "\" closed by itself after it opened.");
  return *shown;
}

void HomeWalk::back() {
  // The system's back key, once per level of what is open (a page that opened a page or a
  // dialog over itself takes two); a dialog that stays after it is closed with Escape, as a
  // user would try next.
  bool escape = false;
  for (int attempt = 0; attempt < 6 && !atHome(); ++attempt) {
    Gtk::Widget* before = shownOverHome();
    const bool modal = shell_.root().overlayHost().topModal() != nullptr;
    if (modal && escape) {
      pressKey(shell_.window(), GDK_KEY_Escape);
    } else {
      pressKey(shell_.window(), GDK_KEY_Left, GDK_MOD1_MASK);
    }
    const bool moved = platform::pumpMainLoopUntil([&] { return atHome() || shownOverHome() != before; }, 3s);
    escape = modal && !moved && !escape;
  }
  if (!atHome()) {
    throw ScreenTestFailure("Back from \"" + current_ + "\" did not bring the home back.");
  }
  // A message that the page left (a snack bar over the dashboard) goes after its few seconds,
  // as a user who looks at it before tapping on would see.
  ui::OverlayHost& overlays = shell_.root().overlayHost();
  for (int second = 0; second < 30 && overlays.currentSnackBar(); ++second) {
    shell_.clock().advance(std::chrono::seconds(1));
    pump();
  }
  pumpFrame(shell_.window());
  // A page that asked for a real host would reach it outside the walk: it must go to a fake.
  // Said once the home is ready for the next step, so that one page's fault is not every
  // later page's too.
  std::vector<std::string> unserved;
  const std::vector<std::string>& known = shell_.options().knownUnservedHosts;
  for (const std::string& host : shell_.takeRefusedHosts()) {
    if (std::ranges::find(known, host) == known.end() && std::ranges::find(unserved, host) == unserved.end()) {
      unserved.push_back(host);
    }
  }
  if (!unserved.empty()) {
    std::string named;
    for (const std::string& host : unserved) named += (named.empty() ? "" : ", ") + host;
    throw ScreenTestFailure("\"" + current_ + "\" asked for a host that no fake serves: " + named + ".");
  }
}

}  // namespace diro::testing
