#pragma once

// DiroSoundService: the speaker-contour filter between the application's own audio and the
// phone's physical speaker. It has the sound server (through pactl) load the `diro_sound`
// LADSPA plug-in as a filter sink in front of the physical default sink, moves the
// application's playing streams onto it, keeps moving new ones there every 750 ms (watch()),
// and moves everything back and unloads the filter when the output changes or the service ends.
// Every OS sound plays through it (playOsSound). It never touches call audio: while a call is
// busy it refuses to change anything.
//
//   auto service = DiroSoundService::create({callBusy, pluginPath, owner identity, persist});
//   co_await service->reconcile();          // sweep filters left by ended processes
//   co_await service->apply(528, 2);        // load the filter, move the streams, persist
//   service->watch();                       // keep new streams on it
//   ...
//   co_await service->dispose();            // restore the routing; final
//
// apply, readState, reconcile, the OS sound preparation, the poll and the restore run one at a
// time on the service's queue, in call order; a failed one does not block those behind it. A
// failed apply rolls back: the moved streams go back where they were and a new filter is
// unloaded, so the earlier filter, routing and stored setting stay in force.

#include <diro/platform/completer.h>
#include <diro/platform/json.h>
#include <diro/platform/process.h>
#include <diro/platform/serial_queue.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/sound/call_audio_process.h>
#include <diro/sound/sound_catalog.h>
#include <diro/sound/sound_inventory.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace diro::sound {

inline constexpr platform::Milliseconds kSoundPollInterval{750};

struct DiroSoundServiceDependencies {
  // Times the poll; none is the system clock.
  platform::Clock* clock = nullptr;
  // Runs pactl and paplay; runCallAudioProcess when empty.
  CallAudioRunner run;
  // Finds pactl and paplay; the shared resolver (system directories only) when none.
  const platform::ToolResolver* tools = nullptr;
  // Where the sweep asks whether a process still exists.
  std::filesystem::path procRoot = "/proc";
  // Names the filter sinks and the OS sound streams; the running process when 0.
  int processId = 0;
};

struct DiroSoundServiceSetup {
  // Answers true while a call is busy.
  std::function<platform::Task<bool>()> callBusy;
  // Absolute path of the plug-in file (".../lib/diro_sound.so").
  std::filesystem::path pluginPath;
  // DiroSoundOwner::identity of an owner made with the application's process id.
  DiroSoundInventory::OwnerIdentity ownerIdentity;
  // Stores an applied pair (frequency, contour); its failure rolls the apply back.
  std::function<platform::Task<void>(int frequency, int contour)> persist;
  DiroSoundServiceDependencies dependencies;
};

class DiroSoundService : public std::enable_shared_from_this<DiroSoundService> {
 public:
  static std::shared_ptr<DiroSoundService> create(DiroSoundServiceSetup setup);
  ~DiroSoundService();
  DiroSoundService(const DiroSoundService&) = delete;
  DiroSoundService& operator=(const DiroSoundService&) = delete;

  // Makes the pair the active setting (both 0: no filter). Queued.
  platform::Task<void> apply(int frequency, int contour);
  // The pair of the last successful apply, checked against the sound server. Queued.
  platform::Task<DiroSoundSetting> readState();
  // Empties and unloads filter sinks of ended processes on the physical default sink, and
  // records that sink as the master. Queued.
  platform::Task<void> reconcile();
  // Not queued: throws at once on a closed service or an unsafe plug-in path; polls every
  // 750 ms while a filter is active, stops polling otherwise.
  void watch();
  // Stops the poll, closes the service and restores the routing; every call returns the
  // first call's result.
  platform::Task<void> dispose();

  // Plays one sound file (gain 0..1) through the active sound service, the one whose apply last
  // succeeded: "OS audio is not ready" without one.
  static platform::Task<void> playOsSound(std::string path, double gain);

  // The active filter sink's name; none when no filter is in use.
  const std::optional<std::string>& activeFilterSink() const { return activeSink_; }
  bool polling() const { return pollTimer_.active(); }

 private:
  explicit DiroSoundService(DiroSoundServiceSetup setup);

  void validate() const;
  platform::Task<bool> callBusy() const;
  std::string filterSinkName(int counter) const;

  platform::Task<void> applyNow(int frequency, int contour);
  platform::Task<void> rollBack(const std::vector<DiroSoundEntry>& moved, std::optional<long long> module,
                                std::optional<std::string> sink);
  platform::Task<DiroSoundSetting> readStateNow();
  platform::Task<void> reconcileNow();
  platform::Task<std::vector<std::string>> prepareOsSound();
  platform::Task<bool> unloadIfEmpty(long long module, std::string sink);
  platform::Task<void> pollNow();
  platform::Task<void> restoreNow();
  void startPollTimer();
  void tick();
  platform::Task<void> pollAndRestoreOnFailure();
  platform::Task<void> finishDispose();
  static platform::Task<void> awaitDisposal(std::shared_ptr<DiroSoundService> self, platform::Completer<void> done);
  bool isManagedPluginPath(const std::string& path) const;

  DiroSoundServiceSetup setup_;
  platform::Clock& clock_;
  int processId_;
  DiroSoundInventory inventory_;
  std::filesystem::path paplay_;
  platform::SerialQueue queue_;

  std::optional<long long> activeModule_;
  std::optional<std::string> activeSink_;
  std::optional<std::string> master_;
  int sinkCounter_ = 0;
  std::optional<DiroSoundSetting> applied_;
  platform::TimerHandle pollTimer_;
  bool pollPending_ = false;
  bool closed_ = false;
  std::optional<platform::Completer<void>> disposed_;
  std::exception_ptr disposeError_;
  // Fingerprint -> the stream's entry before it was moved onto a filter sink.
  std::map<std::string, DiroSoundEntry> movedStreams_;
};

}  // namespace diro::sound
