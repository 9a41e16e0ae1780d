#pragma once

// The proof of a protected item's layers, free of the toolkit: what the unlock dialog shows
// (locked or not, the incident question), the proof it sends with "unlock", and the answer to
// an incident. The dialog is a view over one DiroDiravVerification.
//
//   auto verification = DiroDiravVerification::create(client, target, status, clock, zone);
//   verification->password = "correct horse battery";
//   std::optional<Json> unlocked = co_await verification->unlock();  // or message()

#include <diro/maps/location_records.h>
#include <diro/platform/cancellation.h>
#include <diro/platform/json.h>
#include <diro/platform/local_time_zone.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/protection/dirav_client.h>
#include <diro/protection/dirav_room.h>
#include <diro/protection/dirav_target.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::protection {

// The status "layers" as integers; empty when absent.
std::vector<int> diroDiravLayers(const platform::Json& status);
bool diroDiravHasLayer(const platform::Json& status, int layer);
// "suspended", or "lockedUntil" (0 when absent) later than `nowMillis`.
bool diroDiravLocked(const platform::Json& status, std::int64_t nowMillis);
// A "vaultChallenge" is fetched first for a status with "profileVersion", layer 1 and no lock.
bool diroDiravNeedsChallenge(const platform::Json& status, std::int64_t nowMillis);
// "2026-03-01 14:05:09.000" in `zone`.
std::string diroDiravLockTime(std::int64_t millis, const platform::DiroLocalTimeZone& zone);
// {"latitude", "longitude", "accuracy", "observedAt"} (milliseconds, rounded down).
platform::Json diroDiravFixMap(const maps::DiroLocationFix& fix);
std::int64_t diroMillisOf(std::chrono::system_clock::time_point time);

// The status, with the members of a "vaultChallenge" reply over it when one is needed.
platform::Task<platform::Json> diroDiravChallengedStatus(std::shared_ptr<DiroDiravClient> client,
                                                          DiroDiravTarget target, platform::Json status,
                                                          std::int64_t nowMillis);

class DiroDiravVerification : public std::enable_shared_from_this<DiroDiravVerification> {
 public:
  static constexpr const char* kUnavailable = "Verification unavailable. Check GPS, account, and connection.";
  static constexpr const char* kChooseRoom = "Choose your room and door on the dashboard first.";
  static constexpr std::chrono::seconds kFixWindow{30};

  static std::shared_ptr<DiroDiravVerification> create(std::shared_ptr<DiroDiravClient> client,
                                                       DiroDiravTarget target, platform::Json status,
                                                       platform::Clock& clock,
                                                       platform::DiroLocalTimeZone zone);

  const platform::Json& status() const { return status_; }
  std::vector<int> layers() const { return diroDiravLayers(status_); }
  bool hasLayer(int layer) const { return diroDiravHasLayer(status_, layer); }
  bool locked() const;
  // "This file is blocked." or "Locked until <time>."
  std::string lockLine() const;
  // The status "questions" (texts).
  std::vector<std::string> questions() const;
  // The place name of layer 2.
  std::string placeName() const;
  // An unreviewed incident, shown to the owner only.
  bool showsIncident() const;
  const std::optional<std::string>& message() const { return message_; }
  bool busy() const { return busy_; }

  // Told when a step has set busy, before it waits.
  std::function<void()> onBusy;

  // What the user entered; answers follow questions() in order.
  std::string password;
  std::vector<std::string> answers;
  DiroDiravRoom room;
  bool roomConfirmed = false;

  // The layer-2 button's outcomes.
  void gpsReady(maps::DiroLocationFix fix);
  void gpsDeclined();
  void gpsFailed();
  const std::optional<maps::DiroLocationFix>& fix() const { return fix_; }

  // The successful "unlock" reply (plus "verifiedRoom" with layer 3), or nothing with the
  // message set. A cancelled `stop` (the dialog gone) ends the request in flight with
  // OperationCancelled and leaves the status and the message as they were.
  platform::Task<std::optional<platform::Json>> unlock(platform::CancellationToken stop = {});
  platform::Task<void> respond(bool wasMe, platform::CancellationToken stop = {});

 private:
  DiroDiravVerification(std::shared_ptr<DiroDiravClient> client, DiroDiravTarget target, platform::Json status,
                        platform::Clock& clock, platform::DiroLocalTimeZone zone);
  platform::Json proof() const;
  std::int64_t nowMillis() const { return diroMillisOf(clock_.now()); }

  std::shared_ptr<DiroDiravClient> client_;
  DiroDiravTarget target_;
  platform::Json status_;
  platform::Clock& clock_;
  platform::DiroLocalTimeZone zone_;
  std::optional<maps::DiroLocationFix> fix_;
  std::optional<std::string> message_;
  bool busy_ = false;
};

}  // namespace diro::protection
