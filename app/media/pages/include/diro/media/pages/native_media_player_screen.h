#pragma once

// DiroNativeMediaPlayerScreen: the page that plays one piece of media inside the shell, in one
// of three ways, chosen by what it is given and by the file's type:
//   - native video mode (any path that is not an audio file, and no file at all): the runner's
//     native media surface lies over the page's black viewport, placed and driven over the
//     native-apps bridge ("mediaOpen", "mediaToggle", "mediaStop", "mediaSeek", "resize",
//     "nativeSurfaceSetVisible", "close"), each call naming the page's own owner id;
//   - file audio mode (mp3, m4a, aac, aif, aiff, ogg, flac, wav): the university's audio player
//     plays the file in an outside process, with the page's own slider and buttons;
//   - stream mode (a recording given as bytes, or a ready-made playback): the sound system's
//     stream player, fed through its standard input.
// Under the app bar: "Open media" (key "media-choose", outside stream mode), the viewport
// ("media-viewport"), a progress ring while busy, the status ("media-player-status", a panel
// captioned "Playback status" in the refined presentation), the seek slider ("media-seek",
// outside stream mode) and the buttons "media-play-pause", "media-stop" and "media-forward"
// (outside stream mode). The page stops what plays when it is hidden (another tab, another
// page on top), when the application leaves the foreground and when the account it was opened
// for signs out or changes; its status line says what happened in one sentence.

#include <diro/media/pages/native_surface_lease.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/signal.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/ui/app_lifecycle.h>
#include <diro/ui/rebuild_soon.h>
#include <diro/ui/scheduling.h>
#include <diro/university/zuvo_audio_player.h>

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Gtk {
class Button;
class Label;
class Scale;
class Spinner;
}  // namespace Gtk

namespace diro::accounts {
class DiroAuthController;
}

namespace diro::cloud {
class DiroByteStream;
}

namespace diro::devices {
class DiroMethodChannelNativeAppsBridge;
struct DiroNativeAppsState;
}  // namespace diro::devices

namespace diro::page_services {
class DiroRingPressBinding;
class DiroRingPressScope;
}  // namespace diro::page_services

namespace diro::platform {
template <class T>
class ValueNotifier;
}

namespace diro::sound {
class DiroRadioPlayback;
}

namespace diro::dashboard {
class DiroDashResponsiveChrome;
}

namespace diro::ui {
class Wrap;
}

namespace diro::media {

class NativeMediaPlayerState;
class NativeMediaFilePlayback;
class NativeMediaStreamPlayback;

// Opens the bytes of what the player plays, in place of a file (a shared recording).
using DiroMediaStreamOpener = std::function<platform::Task<std::shared_ptr<cloud::DiroByteStream>>()>;
// Starts a stream playback that is ready-made elsewhere.
using DiroMediaPlaybackStarter = std::function<platform::Task<std::shared_ptr<sound::DiroRadioPlayback>>()>;
// Feeds a byte stream to a player process.
using DiroRadioStreamStarter =
    std::function<platform::Task<std::shared_ptr<sound::DiroRadioPlayback>>(std::shared_ptr<cloud::DiroByteStream>)>;

// The sound system's stream player (ffplay reading its standard input) fed from `bytes`; the
// bytes are released when the player no longer reads them.
platform::Task<std::shared_ptr<sound::DiroRadioPlayback>> diroStartRadioStream(std::shared_ptr<cloud::DiroByteStream> bytes);

struct DiroNativeMediaPlayerOptions {
  static constexpr const char* kDefaultTitle = "DIRO Media Player";

  // A file to open as soon as the page is shown.
  std::optional<std::string> path;
  // The account the page plays for; null binds the page to no account.
  accounts::DiroAuthController* auth = nullptr;
  // Either makes the page a stream player.
  DiroMediaStreamOpener openStream;
  DiroMediaPlaybackStarter startPlayback;
  // Empty: diroStartRadioStream.
  DiroRadioStreamStarter startRadioStream;
  std::string title = kDefaultTitle;
  // Empty: the audio player with its default probe and launch.
  university::ZuvoAudioPlayerFactory createAudioPlayer;
  // Times the 8-second limits of the native commands; nothing: the system clock. It must
  // outlive the page.
  platform::Clock* clock = nullptr;
};

class DiroNativeMediaPlayerScreen : public Gtk::Box {
 public:
  static constexpr platform::Milliseconds kCommandLimit{8000};

  DiroNativeMediaPlayerScreen(devices::DiroMethodChannelNativeAppsBridge& bridge, DiroNativeMediaPlayerOptions options);
  ~DiroNativeMediaPlayerScreen() override;

  devices::DiroMethodChannelNativeAppsBridge& bridge() const { return surface_.bridge(); }
  const std::string& ownerId() const { return surface_.ownerId(); }
  const std::string& title() const { return options_.title; }
  // The current file.
  const std::optional<std::string>& path() const { return path_; }
  bool hasStreamOpener() const { return static_cast<bool>(options_.openStream); }

  const std::string& status() const;
  bool playing() const;
  bool busy() const;
  double position() const;
  double duration() const;
  bool visibleNow() const;

  bool streamMode() const;
  bool fileAudioMode() const;
  bool nativeVideoMode() const { return !streamMode() && !fileAudioMode(); }

  // The viewport's rectangle as the runner gets it: window coordinates, 56 pixels narrower in
  // a tab host, all zeros before the viewport is laid out.
  struct Rectangle {
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rectangle&) const = default;
  };
  Rectangle viewportRectangle() const;

 private:
  void build();
  void buildButtons(Gtk::Box& column);
  void refresh();
  void refreshStatus();

  platform::Task<void> openPath(std::string path);
  platform::Task<void> chooseMedia();
  platform::Task<std::optional<std::string>> pickMedia();
  // Sends `method` with the viewport's place; answers whether the runner took it. What a
  // refusal means is the caller's to show, in the step that also ends its busy state.
  platform::Task<bool> invoke(std::string method, engine::EncodableMap extra = {});
  // The same for a command that nobody waits on (a seek): a refusal shows at once.
  platform::Task<void> invokeUnawaited(std::string method, engine::EncodableMap extra = {});
  platform::Task<void> runCommand(std::string method, std::string busyText);
  platform::Task<void> openNative(std::string path, int generation);
  void sendQuietly(std::string method, engine::EncodableMap extra = {});

  void playPause();
  void stop();
  void forward();
  void sliderMoved(double value);
  void sliderReleased();

  void followScope();
  void updateVisibility();
  // binding_, while it still lives; else null.
  page_services::DiroRingPressBinding* liveBinding() const;
  void syncRingPressVisibility();
  void lifecycleChanged(ui::AppLifecycleState state);
  void accountChanged();
  void receive(const devices::DiroNativeAppsState& event);
  void askForResize();
  bool pathIsAudio(const std::optional<std::string>& path) const;

  DiroNativeMediaPlayerOptions options_;
  platform::Clock& clock_;
  DiroNativeSurfaceLease surface_;
  std::optional<std::string> accountUid_;
  std::optional<std::string> path_;
  std::optional<Rectangle> lastViewport_;
  int openGeneration_ = 0;
  bool choosing_ = false;
  bool draggingSlider_ = false;
  bool resizeAsked_ = false;
  page_services::DiroRingPressBinding* binding_ = nullptr;
  std::optional<platform::LifetimeTicket> bindingTicket_;  // holds while binding_ lives
  platform::ValueNotifier<bool>* hostVisibility_ = nullptr;
  page_services::DiroRingPressScope* scope_ = nullptr;

  std::shared_ptr<NativeMediaPlayerState> state_;
  std::shared_ptr<NativeMediaFilePlayback> file_;
  std::shared_ptr<NativeMediaStreamPlayback> stream_;

  dashboard::DiroDashResponsiveChrome* chrome_ = nullptr;
  Gtk::Widget* viewport_ = nullptr;
  Gtk::Spinner* spinner_ = nullptr;
  Gtk::Box* statusSlot_ = nullptr;
  Gtk::Label* status_ = nullptr;
  Gtk::Widget* statusIcon_ = nullptr;
  Gtk::Scale* slider_ = nullptr;
  Gtk::Button* choose_ = nullptr;
  Gtk::Button* playPause_ = nullptr;
  Gtk::Button* stop_ = nullptr;
  Gtk::Button* forward_ = nullptr;
  bool shownPlaying_ = false;
  std::optional<bool> shownRefined_;

  ui::AppLifecycle lifecycle_{*this};
  platform::Subscription lifecycleSubscription_;
  platform::Subscription authSubscription_;
  platform::Subscription stateSubscription_;
  platform::Subscription eventsSubscription_;
  platform::Subscription scopeSubscription_;
  platform::Subscription hostVisibilitySubscription_;
  platform::Subscription anchoring_;
  sigc::connection mapped_;
  sigc::connection unmapped_;
  sigc::connection drawn_;
  // A new size may switch between the phone and the tablet form, never inside the layout pass.
  ui::RebuildSoon layoutSoon_{[this] { refresh(); }};
  sigc::connection sized_;
  ui::ScheduledStep firstFrame_;
  ui::ScheduledStep afterFrame_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::media
