#pragma once

// The one road by which a program obtains the phone's position. Named clients must hold a
// while-in-use grant; reads that arrive while another runs share that one hardware read; a
// fix counts only when well formed and at most 30 s from now; pages that follow the position
// live take a polled watch.
//
//   DiroLocationService location;
//   location.setPermission("missionaries");
//   DiroLocationResult result = co_await location.read("missionaries");

#include <diro/maps/location_records.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <functional>
#include <memory>
#include <string>

namespace diro::maps {

class DiroLocationWatch;

struct DiroLocationServiceDependencies {
  // The hardware read; none is readDiroLocationHardware with its default readers.
  std::function<platform::Task<DiroLocationResult>()> hardwareRead;
  // "Now" and the watch timer; none is the system clock.
  platform::Clock* clock = nullptr;
};

class DiroLocationService {
 public:
  using Dependencies = DiroLocationServiceDependencies;

  static constexpr const char* kMapsClient = "orvonix-maps";
  static constexpr const char* kMissionsClient = "missionaries";

  explicit DiroLocationService(Dependencies dependencies = {});
  ~DiroLocationService();
  DiroLocationService(const DiroLocationService&) = delete;
  DiroLocationService& operator=(const DiroLocationService&) = delete;

  // Grants `clientId` location access while in use; a renewed grant withholds the result of a
  // read the client started before it. Ignored once disposed.
  void setPermission(const std::string& clientId);
  // Never throws.
  platform::Task<DiroLocationResult> read(std::string clientId);
  // A new polled watch reading as "orvonix-maps"; it starts when listened to.
  DiroLocationWatch watch();
  // Stops the service for good; calling it again does nothing.
  void dispose();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// A single-listener sequence of results: listen() starts it (one result at once, then one per
// 2 s tick at most, never two reads at a time), pause()/resume() stop and restart it, cancel()
// (or destruction) closes it.
class DiroLocationWatch {
 public:
  using Listener = std::function<void(const DiroLocationResult&)>;

  DiroLocationWatch(DiroLocationWatch&&) noexcept = default;
  DiroLocationWatch& operator=(DiroLocationWatch&&) noexcept;
  ~DiroLocationWatch();

  // StateError when the watch already has a listener or was cancelled.
  void listen(Listener listener);
  void pause();
  void resume();
  void cancel();
  bool isRunning() const;

  struct State;

 private:
  friend class DiroLocationService;
  explicit DiroLocationWatch(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

}  // namespace diro::maps
