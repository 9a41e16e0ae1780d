#pragma once

// DiroNativeOstrelCore: the assistant's system-policy page. It lists the eleven system routes
// and shows one at a time; it changes nothing on the device. Governor pages keep a policy
// request only as a confirmation, the drafts page keeps unsent messages while the page is open,
// and every page says that an operation counts only once the Linux side confirms it.
//
// The page sits in a pop guard: the navigator may pop it only while the route list is shown; a
// system back on a route returns to the list. The lite desktop opens it on its list, the home on
// one route (nativeOstrelRouteNamed reads the destination's name).

#include <diro/desktop/native_ostrel_route.h>
#include <diro/platform/signal.h>
#include <diro/platform/text_editing.h>

#include <diro/ui/rebuild_soon.h>

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::ui {
class Route;
}

namespace diro::desktop {

namespace tools {
class DesktopToolShell;
class ToolList;
struct ToolPage;
}

class DiroNativeOstrelCore : public Gtk::Box {
 public:
  struct Options {
    std::string platform = "linux";
    std::string bridgeLabel = "Native Linux bridge boundary";
    // The shell's Chill Mode: the 30 FPS wording when set, else the 60 FPS one.
    bool efficiencyMode = false;
    std::function<void()> onOpenDiagnostics;
    std::function<void()> onClose;
    // None: the route list.
    std::optional<DiroNativeOstrelRoute> initialRoute;
  };

  explicit DiroNativeOstrelCore(Options options);
  ~DiroNativeOstrelCore() override;

  std::optional<DiroNativeOstrelRoute> route() const { return route_; }
  const std::vector<std::string>& keptMessages() const { return kept_; }
  const std::optional<std::string>& status() const { return status_; }

 protected:
  void on_map() override;

 private:
  void back();
  void open(DiroNativeOstrelRoute route);
  void keepDraft(bool isMessage);
  void rebuild();
  void guardRoute();
  tools::ToolPage routeList();
  tools::ToolPage routePage(DiroNativeOstrelRoute route);
  tools::ToolPage corePage();
  tools::ToolPage rudPage();
  tools::ToolPage chatPage();
  tools::ToolPage governorPage(DiroNativeOstrelRoute route);
  tools::ToolPage bridgePage(DiroNativeOstrelRoute route);

  Options options_;
  std::optional<DiroNativeOstrelRoute> route_;
  platform::TextEditingController draft_;
  std::vector<std::string> kept_;
  std::optional<std::string> status_;
  std::unique_ptr<tools::DesktopToolShell> shell_;
  std::unique_ptr<tools::ToolList> body_;
  std::string bodyKey_;
  ui::RebuildSoon rebuildSoon_{[this] { rebuild(); }};
  std::weak_ptr<ui::Route> guardedRoute_;
  platform::Subscription guard_;
};

}  // namespace diro::desktop
