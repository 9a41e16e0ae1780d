#pragma once

// DiroNativeMediaPlayerScreen: the native media player's page. Under the shared app bar with
// the given title, it names the file it plays; after its first frame it asks the runner, over
// the native-apps bridge ("mediaOpen"), to open the given file in a native surface over the
// page's body. When the runner cannot, the page says so in one sentence (key
// "media-player-status"). The playback controls, the radio and the audio player come with the
// media player's own issue; this page takes them already so that its openers stay as they are.

#include <diro/platform/lifetime.h>
#include <diro/ui/scheduling.h>
#include <diro/university/zuvo_audio_player.h>

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::accounts {
class DiroAuthController;
}

namespace diro::devices {
class DiroMethodChannelNativeAppsBridge;
}

namespace diro::cloud {
class DiroByteStream;
}

namespace diro::media {

// Starts a radio stream by its address; the player hands it on to its radio view.
using DiroRadioStreamStarter = std::function<platform::Task<void>(std::string url)>;
// Opens the bytes of what the player plays, in place of a file (a shared recording).
using DiroMediaStreamOpener = std::function<platform::Task<std::shared_ptr<cloud::DiroByteStream>>()>;

class DiroNativeMediaPlayerScreen : public Gtk::Box {
 public:
  static constexpr const char* kSurfaceOwner = "diro-media-player";

  DiroNativeMediaPlayerScreen(devices::DiroMethodChannelNativeAppsBridge& bridge, std::optional<std::string> path,
                              accounts::DiroAuthController* session, DiroRadioStreamStarter startRadio,
                              std::string title, university::ZuvoAudioPlayerFactory audioPlayerFactory,
                              DiroMediaStreamOpener openStream = {});
  ~DiroNativeMediaPlayerScreen() override;

  devices::DiroMethodChannelNativeAppsBridge& bridge() const { return bridge_; }
  const std::optional<std::string>& path() const { return path_; }
  const std::string& title() const { return title_; }
  // Whether the open request went out and what came back.
  bool openRequested() const { return openRequested_; }
  bool hasStreamOpener() const { return static_cast<bool>(openStream_); }
  // The stream the opener gave, once it has (its playing comes with the player's own issue).
  const std::shared_ptr<cloud::DiroByteStream>& stream() const { return stream_; }

 private:
  platform::Task<void> open();
  platform::Task<void> openStream();

  devices::DiroMethodChannelNativeAppsBridge& bridge_;
  std::optional<std::string> path_;
  accounts::DiroAuthController* session_;
  DiroRadioStreamStarter startRadio_;
  std::string title_;
  university::ZuvoAudioPlayerFactory audioPlayerFactory_;
  DiroMediaStreamOpener openStream_;
  std::shared_ptr<cloud::DiroByteStream> stream_;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL, 12};
  Gtk::Label name_;
  Gtk::Label status_;
  bool openRequested_ = false;
  ui::ScheduledStep firstFrame_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::media
