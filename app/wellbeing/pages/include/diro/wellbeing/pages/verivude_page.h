#pragma once

// DiroVeriVudePage: the VeriVude recordings. One list (its place kept under the page-storage key
// "verivude-collection") shows the collection's header, one row per recording saying where it
// plays from ("Music", "Free listening" or "Shared recording unavailable") and a footer with
// "Open Dara" (the file manager) when the page is given its opener.
// A playable recording opens in the native media player (its local file, else its shared
// stream); when the player closes the list loads again, so a file copied into Music meanwhile
// shows. The page closes its library when it goes.

#include <diro/cloud/byte_stream.h>
#include <diro/media/pages/native_media_player_screen.h>
#include <diro/platform/lifetime.h>
#include <diro/ui/list_model.h>
#include <diro/ui/list_view.h>
#include <diro/university/zuvo_audio_player.h>
#include <diro/wellbeing/verivude_library.h>

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::devices {
class DiroMethodChannelNativeAppsBridge;
}

namespace diro::wellbeing {

// What the page is given: the library's operations and what it hands the media player.
struct DiroVeriVudePageSetup {
  std::function<platform::Task<std::vector<DiroVeriVudeTrack>>()> load;
  std::function<platform::Task<std::shared_ptr<cloud::DiroByteStream>>(DiroVeriVudeTrack)> open;
  // Kept for the player's own issue; the page does not call it.
  std::function<platform::Task<std::string>(DiroVeriVudeTrack)> sharedAudioUri;
  // Opens the Dara file manager: the footer's "Open Dara" (no button without it).
  std::function<void()> openDara;
  std::function<void()> close;
  accounts::DiroAuthController* auth = nullptr;
  university::ZuvoAudioPlayerFactory audioPlayerFactory;
  media::DiroRadioStreamStarter startRadio;
  // Null: DiroMethodChannelNativeAppsBridge::instance().
  devices::DiroMethodChannelNativeAppsBridge* bridge = nullptr;
  std::string creatorName = DiroVeriVudeSettings::defaultCreatorName();

  // The operations of `library` (kept alive by them), its close included.
  static DiroVeriVudePageSetup forLibrary(std::shared_ptr<DiroVeriVudeLibrary> library, std::string creatorName);
};

// The about texts (build settings: the five research links).
std::string diroVeriVudeCollectionText(const std::string& creatorName);
std::string diroVeriVudeTrackText(const DiroVeriVudeTrack& track, const std::string& creatorName);
// "Program association: Sleep\nCreator-documented: Alpha · Music".
std::string diroVeriVudeTrackSubtitle(const DiroVeriVudeTrack& track);

class DiroVeriVudePage : public Gtk::Box {
 public:
  explicit DiroVeriVudePage(DiroVeriVudePageSetup setup);
  ~DiroVeriVudePage() override;

  bool loading() const { return loading_; }
  const std::vector<DiroVeriVudeTrack>& tracks() const { return tracks_; }
  void reload();

  struct Item {
    enum class Kind { header, track, footer } kind = Kind::header;
    DiroVeriVudeTrack track;
    bool loading = false;
    bool failed = false;
    bool operator==(const Item&) const = default;
  };

 private:
  platform::Task<void> runLoad();
  void showItems();
  std::unique_ptr<Gtk::Widget> buildItem(int index);
  std::unique_ptr<Gtk::Widget> buildHeader(const Item& item);
  std::unique_ptr<Gtk::Widget> buildTrack(const DiroVeriVudeTrack& track);
  void play(const DiroVeriVudeTrack& track);
  platform::Task<void> playAndReload(DiroVeriVudeTrack track);
  void showAbout(std::string title, std::string text, std::string key);

  DiroVeriVudePageSetup setup_;
  bool loading_ = true;
  bool failed_ = false;
  std::vector<DiroVeriVudeTrack> tracks_;
  ui::VectorListModel<Item> items_{[](const Item& item) {
    switch (item.kind) {
      case Item::Kind::header:
        return std::string("verivude-header");
      case Item::Kind::footer:
        return std::string("verivude-footer");
      case Item::Kind::track:
        break;
    }
    return "verivude-track-" + item.track.id;
  }};
  // Loads: a reload moves it on, so only the latest load's result is shown.
  platform::Lifetime loads_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::wellbeing
