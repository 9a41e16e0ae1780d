#pragma once

// DiroNativeMissionary: the missionaries program. The user picks one of thirteen missions; the
// program finds real places of the mission's kind around the home ZIP area (or a GPS fix), the
// user goes to one, the GPS confirms the arrival, and the user's press collects the mission's
// Rings. Four screens in one phone scaffold: the missions, the places (with a hand-made local
// draft that can be planned but never verified), the active mission with its map and the
// info screen with the home ZIP code and the counters of this opening. What the program knows
// and does is its DiroMissionarySession; this page shows it.
//
// The system back gesture goes back one screen (info to where it was opened, active to the
// places, places to the missions) and the missions screen leaves the program.

#include <diro/boost/missionary_session.h>
#include <diro/boost/native_adapters.h>
#include <diro/boost/pages/native_page.h>
#include <diro/platform/timer.h>

#include <gtkmm/box.h>
#include <gtkmm/stack.h>

#include <functional>
#include <memory>
#include <string>

namespace diro::maps {
class DiroMapTileLoader;
class MissionariesMap;
}  // namespace diro::maps

namespace diro::boost {

struct DiroNativeMissionaryOptions {
  std::function<void()> onBack;
  std::function<void()> onHome;
  DiroNativeBoostMissionInputAdapters adapters;
  // The arrival poll's clock; null: the system clock.
  platform::Clock* clock = nullptr;
  // Where the map's tiles come from; null: the process's shared loader.
  maps::DiroMapTileLoader* tiles = nullptr;
};

class DiroNativeMissionary : public Gtk::Box {
 public:
  explicit DiroNativeMissionary(DiroNativeMissionaryOptions options);
  ~DiroNativeMissionary() override;

  const DiroMissionarySession& session() const { return session_; }

 private:
  class MapRow;

  void show();
  void showMissions();
  void showPlaces();
  void showActive();
  void showInfo();
  // The map row of a screen, when there is something to centre it on.
  void addMap(std::vector<NativeRow>& rows, maps::MissionariesMap*& shown);
  void addStatus(std::vector<NativeRow>& rows);

  DiroNativeMissionaryOptions options_;
  DiroMissionarySession session_;
  // Held by the scaffold.
  Gtk::Stack* screens_ = nullptr;
  NativePage* missions_ = nullptr;
  NativePage* places_ = nullptr;
  NativePage* active_ = nullptr;
  NativePage* info_ = nullptr;
  // The maps built on the places and active screens, kept so that a new fix moves the pins
  // without taking the user's pan and zoom away.
  maps::MissionariesMap* placesMap_ = nullptr;
  maps::MissionariesMap* activeMap_ = nullptr;
};

}  // namespace diro::boost
