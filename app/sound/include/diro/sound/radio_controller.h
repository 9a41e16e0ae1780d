#pragma once

// DiroRadioController: the one radio of the running shell. The home creates it once, keeps it
// for the whole run, pauses it around phone calls and disposes it with the home. The station
// client and the player arrive with the radio program; until then the radio never plays, and
// what the controller keeps is its state as the home and the radio screen read it: the status
// sentence, whether a call holds it and whether it was started once.
//
// Listeners are told when (status, playing, auto-start used, call busy) changes.

#include <diro/platform/change_notifier.h>
#include <diro/platform/task.h>

#include <string>

namespace diro::sound {

class DiroRadioController : public platform::ChangeNotifier {
 public:
  static constexpr const char* kPaused = "Paused";
  static constexpr const char* kPausedForCall = "Paused for phone call";

  DiroRadioController() = default;
  ~DiroRadioController() override;

  const std::string& status() const { return status_; }
  bool playing() const { return playing_; }
  bool callBusy() const { return callBusy_; }
  bool autoStartUsed() const { return autoStartUsed_; }

  // Stops the radio and waits for it.
  platform::Task<void> pause();
  // A call takes the audio: the radio stops and says so; when the call is over the status goes
  // back to "Paused" (the radio never resumes by itself). Nothing once disposed.
  platform::Task<void> setCallBusy(bool busy);
  // Once; later calls do nothing.
  void dispose();
  bool disposed() const { return disposed_; }

 private:
  void setStatus(std::string status);
  void notifyIfChanged();

  std::string status_ = kPaused;
  bool playing_ = false;
  bool callBusy_ = false;
  bool autoStartUsed_ = false;
  bool disposed_ = false;
  int holdingNotifications_ = 0;
  struct Notified {
    std::string status = kPaused;
    bool playing = false;
    bool autoStartUsed = false;
    bool callBusy = false;
    bool operator==(const Notified&) const = default;
  };
  Notified lastNotified_;
};

}  // namespace diro::sound
