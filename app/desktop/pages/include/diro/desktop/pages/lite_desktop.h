#pragma once

// DiroLiteDesktop: the lite desktop, a full-screen page over a temple wallpaper that shows the
// welcome panel or one page at a time (calls, messages, the assistant's system tools, apps,
// settings, the notebook) with a dock of Calls and Messages. The home opens it as the desktop
// or directly on its phone (optionally on messages). Every draft lives in memory only; the one
// thing it writes is a call note in the productivity notebook.

#include <diro/accounts/diro_auth_controller.h>
#include <diro/platform/local_time_zone.h>
#include <diro/platform/signal.h>
#include <diro/platform/timer.h>
#include <diro/sound/voice_service.h>
#include <diro/ui/media_query.h>
#include <diro/ui/rebuild_soon.h>

#include <gtkmm/box.h>
#include <gtkmm/overlay.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::desktop {

namespace lite {

enum class LiteDestination { calls, messages, ostrel, apps, settings, notebook };

// "_LiteDestination.calls".
std::string toString(LiteDestination destination);

class LiteDesktopState;

}  // namespace lite

struct DiroLiteDesktopOptions {
  std::string platform = "linux";
  bool nativeLinux = true;
  std::string bridgeLabel = "Native Linux bridge boundary";
  // Chill Mode (the 30 FPS profile) as the home has it.
  bool efficiencyMode = false;
  // Told each time the user changes Chill Mode here.
  std::function<void(bool)> onEfficiencyModeChanged;
  // The product, its version and the device, joined by " \u2022 ".
  std::string versionLine;
  // Opened as the phone: starts on calls and its back buttons leave the desktop.
  bool phoneMode = false;
  // Opened on the phone's messages page (wins over phoneMode for the first page).
  bool messagesMode = false;
  std::shared_ptr<accounts::DiroAuthController> auth;
  std::shared_ptr<sound::DiroVoiceService> voice;
  // Times the activation checks and chooses the wallpaper; none is the system clock.
  platform::Clock* clock = nullptr;
  // The zone of the local hour; none is the system's.
  const platform::DiroLocalTimeZone* zone = nullptr;
};

class DiroLiteDesktop : public Gtk::Overlay {
 public:
  explicit DiroLiteDesktop(DiroLiteDesktopOptions options);
  ~DiroLiteDesktop() override;

  // The home built the desktop again with this Chill Mode flag (no callback).
  void updateEfficiencyMode(bool mode);

  lite::LiteDesktopState& state() { return *state_; }
  // Whether the dock is shown (it is not while the on-screen keyboard is up).
  bool dockShown() const;

 protected:
  void on_map() override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void start();
  void rebuild();
  void guardRoute();
  void followKeyboard();
  std::unique_ptr<Gtk::Widget> buildPage();
  void refreshPage();

  DiroLiteDesktopOptions options_;
  std::unique_ptr<lite::LiteDesktopState> state_;
  bool started_ = false;
  bool keyboardUp_ = false;
  int keyboardInset_ = 0;
  ui::SafeAreaInsets safeArea_;
  ui::SafeAreaInsets dockSafeArea_;
  std::optional<lite::LiteDestination> pageShown_;
  bool pageBuilt_ = false;
  Gtk::Box wallpaper_;
  Gtk::Box dimming_;
  Gtk::Box welcomeSlot_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box pageSlot_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box dockSlot_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Widget* page_ = nullptr;
  bool welcomeChill_ = false;
  bool welcomeBuilt_ = false;
  std::optional<lite::LiteDestination> dockShownFor_;
  // The dock's bar in its slot, none while it is not shown.
  Gtk::Widget* dock_ = nullptr;
  int dockWidth_ = -1;
  std::weak_ptr<void> guardedRoute_;
  platform::Subscription guard_;
  platform::Subscription keyboard_;
  // After the first frame; dropped with the desktop.
  void reportFirstFrame();
  ui::RebuildSoon afterFirstFrame_{[this] { reportFirstFrame(); }, Glib::PRIORITY_DEFAULT_IDLE};
  ui::RebuildSoon rebuildSoon_{[this] { rebuild(); }};
};

}  // namespace diro::desktop
