#pragma once

// DiroRadioController: the one radio of the running shell. The home creates it once, keeps it
// for the whole run, hands it to the radio screen, pauses it around phone calls and disposes it
// with the home. While the user wants it to play, a sync every 5 s reads the station and
// (re)starts the player at the station's offset when the item changed, the player ended or a
// start failed, so "Connecting…" and "Reconnecting…" recover by themselves.
//
// Listeners are told when (status, playing, auto-start used, call busy) changes.

#include <diro/platform/change_notifier.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/sound/radio_playback.h>
#include <diro/sound/radio_station.h>

#include <functional>
#include <memory>
#include <string>

namespace diro::sound {

using DiroRadioStationLoader = std::function<platform::Task<DiroRadioStation>()>;
using DiroRadioPlayerStarter =
    std::function<platform::Task<std::shared_ptr<DiroRadioPlayback>>(DiroRadioStation, platform::Milliseconds)>;

struct DiroRadioControllerOptions {
  // Empty: loadDiroRadioStation.
  DiroRadioStationLoader loadStation;
  // Empty: startDiroRadioPlayer.
  DiroRadioPlayerStarter startPlayer;
  // Nothing: the system clock. It must outlive the controller.
  platform::Clock* clock = nullptr;
  platform::Milliseconds syncInterval{5000};
};

class DiroRadioController : public platform::ChangeNotifier {
 public:
  static constexpr const char* kPaused = "Paused";
  static constexpr const char* kConnecting = "Connecting\u2026";
  static constexpr const char* kPlaying = "Playing";
  static constexpr const char* kReconnecting = "Reconnecting\u2026";
  static constexpr const char* kPausedForCall = "Paused for phone call";

  explicit DiroRadioController(DiroRadioControllerOptions options = {});
  ~DiroRadioController() override;

  const std::string& status() const;
  bool playing() const;
  bool callBusy() const;
  bool autoStartUsed() const;
  bool disposed() const;

  // Starts the radio and waits for the first sync; during a call it only says so.
  platform::Task<void> play();
  // Stops the radio (also a player still starting) and waits until every player has stopped.
  platform::Task<void> pause();
  // A call takes the audio: the radio stops and says so; when the call is over the status goes
  // back to "Paused" (the radio never resumes by itself). Nothing once disposed.
  platform::Task<void> setCallBusy(bool busy);
  // Once; later calls do nothing. The player is stopped without waiting.
  void dispose();

  struct Core;

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace diro::sound
