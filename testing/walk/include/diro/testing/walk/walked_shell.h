#pragma once

// The whole shell as the program builds it (the root view, its tab host and the real home), in
// a window of the given size on the test display, for tests that walk through every
// destination of the home: the look gallery, the accessibility check, the soak and the
// destination benchmark. Behind it stand the loopback fakes of the services its pages load
// from (the accounts backend with a signed-in user, the assistant backend, the chat service of
// the Boost programs, the map's tile server, the Codex's public library), a manual clock (nothing on screen moves with the time of day), a
// recording OS sound engine, a journal and preferences of its own, and a fake flatpak. Every
// other host is refused, through any client (a page's own as well), so nothing but loopback is
// ever contacted; the refused hosts are kept for the walk to fail on.
//
//   diro::testing::WalkedShell shell({.width = 360, .height = 720});
//   diro::testing::HomeWalk walk(shell);
//   for (const auto& destination : diro::testing::HomeWalk::destinations()) {
//     Gtk::Widget& page = walk.open(destination.id);
//     ...
//     walk.back();
//   }

#include <diro/dashboard/dash_palette.h>
#include <diro/platform/timer.h>

#include <gtkmm/window.h>

#include <memory>
#include <string>
#include <vector>

namespace diro::accounts {
class DiroAuthController;
}  // namespace diro::accounts

namespace diro::shell {
class OrvonixOsPinephoneApp;
class RealDiroHome;
}  // namespace diro::shell

namespace diro::testing {

struct WalkedShellOptions {
  int width = 360;
  int height = 720;
  dashboard::DiroDashVisualStyle style = dashboard::DiroDashVisualStyle::royalLinen;
  bool night = false;
  // Signed in as a user of the fake accounts backend, as a phone's owner is; else signed out.
  bool signedIn = true;
  // The "host:port" that some pages are known to ask for while no fake serves them yet: they
  // are refused (as when the phone is offline) without failing the walk. Any other refused host
  // fails the step that asked for it. Every host a page asks for has its fake now; a page that
  // reaches for a new one before its fake exists may be named here until it has one.
  std::vector<std::string> knownUnservedHosts;
};

class WalkedShell {
 public:
  explicit WalkedShell(WalkedShellOptions options = {});
  ~WalkedShell();
  WalkedShell(const WalkedShell&) = delete;
  WalkedShell& operator=(const WalkedShell&) = delete;

  Gtk::Window& window();
  shell::OrvonixOsPinephoneApp& root();
  shell::RealDiroHome& home();
  platform::ManualClock& clock();
  const WalkedShellOptions& options() const;
  // The session of the walker (the fake accounts backend's user).
  accounts::DiroAuthController& session();
  // The "host:port" of each request refused since the last call (a host no fake serves), and
  // forgets them.
  std::vector<std::string> takeRefusedHosts();

  // The visual style and the day or night form, changed as the root's own menu changes them;
  // returns once the new look is drawn.
  void present(dashboard::DiroDashVisualStyle style, bool night);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace diro::testing
