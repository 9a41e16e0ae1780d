#pragma once

// What the missionaries program knows and does while its page is open, free of the toolkit:
// the screen shown, the chosen mission and place, the nearby places, the last GPS fix, the one
// status sentence, the arrival poll and the counters. It reaches the location, places, arrival
// and reward services only through the bundle's mission slots and says which one is missing;
// nothing is invented and nothing is stored.
//
// The user picks a mission; around the saved home ZIP area (or a GPS fix) the places slot finds
// real places of the mission's type; the active mission polls the arrival slot every second,
// silently, until the visit is confirmed; only the user's press claims the reward. A search,
// check or claim runs one at a time (busy), and every result that comes back after the user
// chose another mission, place or screen (a new generation) changes nothing.
//
//   DiroMissionarySession session({.adapters = adapters, .onChanged = [&] { page.show(); }});
//   session.start();
//   session.selectMission(diroNativeMissionTemplates().front());

#include <diro/boost/mission_templates.h>
#include <diro/boost/native_adapters.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/periodic_timer.h>
#include <diro/platform/text_editing.h>
#include <diro/platform/timer.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace diro::boost {

enum class DiroMissionaryScreen { missions, places, active, info };

inline constexpr const char* kMissionaryNoOriginSource = "GPS adapter not connected. No location was guessed.";
inline constexpr const char* kMissionaryFinding = "Finding your destination\u2026";
inline constexpr const char* kMissionaryNoPlacesAdapter =
    "GPS fix received, but the nearby-places adapter is not connected. No destination was invented.";
inline constexpr const char* kMissionaryPlacesFailed = "Nearby places could not load. Check your connection and try again.";
inline constexpr const char* kMissionaryNoPlace = "Select or prepare a place first.";
inline constexpr const char* kMissionaryNoDraftName = "Enter a place name for the local mission draft.";
inline constexpr const char* kMissionaryDraftSelected =
    "Local place draft selected. It has no GPS coordinates and is not a verified nearby result.";
inline constexpr const char* kMissionaryDraftCannotArrive =
    "This local place draft has no verified coordinates. Choose a connected place before checking arrival.";
inline constexpr const char* kMissionaryNoArrivalAdapter = "GPS or arrival adapter not connected. Completion was not claimed.";
inline constexpr const char* kMissionaryChecking = "Checking arrival\u2026";
inline constexpr const char* kMissionaryNoFix = "Your location is not ready yet. Your destination is still available.";
inline constexpr const char* kMissionaryGetCloser = "Get closer to the location to unlock your Rings.";
inline constexpr const char* kMissionaryVisitRecorded = "Visit recorded. Confirm when you have finished your mission.";
inline constexpr const char* kMissionaryNoRewardAdapter =
    "Arrival verified, but the reward adapter is not connected. No Rings were granted.";
inline constexpr const char* kMissionaryUnableToCheck = "Unable to check right now. Your mission is still saved on this screen.";
inline constexpr const char* kMissionaryZipFailed = "Could not save that ZIP. Check your connection and try again.";

struct DiroMissionarySessionOptions {
  DiroNativeBoostMissionInputAdapters adapters;
  // The poll's timer and the draft's time stamp; null: the system clock.
  platform::Clock* clock = nullptr;
  // After each change of what the page shows.
  std::function<void()> onChanged;
  // Back on the missions screen: the program closes. The session may be gone when it returns.
  std::function<void()> onLeave;
};

class DiroMissionarySession {
 public:
  static constexpr platform::Milliseconds kPollPeriod{1000};
  static constexpr int kMaxPlaces = 3;
  static constexpr double kSearchRadiusMeters = 25000;

  explicit DiroMissionarySession(DiroMissionarySessionOptions options);
  // Stops the poll; results that arrive later are dropped.
  ~DiroMissionarySession();
  DiroMissionarySession(const DiroMissionarySession&) = delete;
  DiroMissionarySession& operator=(const DiroMissionarySession&) = delete;

  // Reads the saved ZIP into its field.
  void start();

  void selectMission(const DiroNativeMissionTemplate& mission);
  void findPlaces();
  void choosePlace(const DiroNativeMissionPlace& place);
  void useLocalPlace();
  void startMission();
  // `confirm`: the user's press (it says what happened and claims the reward); else the silent
  // poll, which only records the visit.
  void checkArrival(bool confirm);
  void cancelMission();
  void openInfo();
  void back();
  void saveZip();

  DiroMissionaryScreen screen() const { return screen_; }
  const std::optional<DiroNativeMissionTemplate>& selectedMission() const { return mission_; }
  const std::optional<DiroNativeMissionPlace>& selectedPlace() const { return place_; }
  const std::vector<DiroNativeMissionPlace>& places() const { return places_; }
  const std::optional<DiroNativeGpsFix>& lastFix() const { return lastFix_; }
  const std::optional<std::string>& status() const { return status_; }
  bool busy() const { return busy_; }
  bool visitRecorded() const { return visitRecorded_; }
  bool completed() const { return completed_; }
  bool polling() const { return poll_.active(); }
  bool zipSaving() const { return zipSaving_; }
  const std::optional<std::string>& zipMessage() const { return zipMessage_; }
  int missionsCompleted() const { return missionsCompleted_; }
  int placesVisited() const { return placesVisited_; }
  std::int64_t ringsEarned() const { return ringsEarned_; }
  const DiroNativeBoostMissionInputAdapters& adapters() const { return options_.adapters; }

  platform::TextEditingController& zipField() { return zip_; }
  platform::TextEditingController& placeNameField() { return placeName_; }
  platform::TextEditingController& placeNoteField() { return placeNote_; }

 private:
  void changed();
  // Drops every result still on its way.
  void nextGeneration();
  platform::Task<void> loadZip();
  platform::Task<void> search();
  platform::Task<void> checkGuarded(bool confirm);
  platform::Task<void> check(bool confirm);
  platform::Task<void> claim();
  platform::Task<void> save(std::string zip);

  DiroMissionarySessionOptions options_;
  platform::Clock& clock_;

  DiroMissionaryScreen screen_ = DiroMissionaryScreen::missions;
  DiroMissionaryScreen returnScreen_ = DiroMissionaryScreen::missions;
  std::optional<DiroNativeMissionTemplate> mission_;
  std::optional<DiroNativeMissionPlace> place_;
  std::vector<DiroNativeMissionPlace> places_;
  std::optional<DiroNativeGpsFix> lastFix_;
  std::optional<std::string> status_;
  bool busy_ = false;
  bool visitRecorded_ = false;
  bool completed_ = false;
  bool zipSaving_ = false;
  std::optional<std::string> zipMessage_;
  int missionsCompleted_ = 0;
  int placesVisited_ = 0;
  std::int64_t ringsEarned_ = 0;

  platform::TextEditingController zip_;
  platform::TextEditingController placeName_;
  platform::TextEditingController placeNote_;
  platform::PeriodicTimer poll_;
  // The page's life (the ZIP's load and save) and the current choice's (everything else).
  platform::Lifetime page_;
  platform::Lifetime generation_;
};

}  // namespace diro::boost
