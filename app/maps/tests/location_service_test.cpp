/*
 * Drives the location service with a fake hardware read that stays suspended until the test
 * answers it and a clock that stands still until the test advances it. A usual test grants a
 * client, starts a read that runs up to its wait, answers the hardware, then pumps the main loop
 * until the result lands. Results depend on the grant as well as on the hardware, so grants change
 * and the service is disposed between start and answer. The last test puts the GPS reader behind
 * the service instead of the fake.
 */
#include <diro/maps/location_service.h>

#include <diro/platform/completer.h>
#include <diro/platform/main_loop.h>

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>

namespace diro::maps {
namespace {

using namespace std::chrono;
using platform::Completer;
using platform::ManualClock;
using platform::runUntilComplete;
using platform::Task;

// The hardware read under the test's hand: each read waits until the test answers it.
class FakeHardware {
 public:
  // The returned callable keeps a pointer to this object, so the fake must outlive the service
  // that holds it.
  std::function<Task<DiroLocationResult>()> read() {
    return [this]() -> Task<DiroLocationResult> {
      ++reads;
      // The queue gets a copy that shares its state with this one: answering the copy is what
      // resumes the wait below.
      Completer<DiroLocationResult> answer;
      pending.push_back(answer);
      co_return co_await answer;
    };
  }
  // Answers the oldest waiting read. A failed ASSERT leaves this helper only; the calling test
  // runs on.
  void answer(DiroLocationResult result) {
    ASSERT_FALSE(pending.empty());
    pending.front().tryComplete(std::move(result));
    pending.pop_front();
  }
  int reads = 0;
  std::deque<Completer<DiroLocationResult>> pending;
};

class LocationServiceTest : public ::testing::Test {
 protected:
  DiroLocationFix fixAt(platform::UtcTime time) const {
    return {40.7, -74.0, 12, time, DiroLocationSource::gps};
  }
  platform::UtcTime now() const { return time_point_cast<microseconds>(clock_.now()); }

  // Starts `read` and lets it reach its wait.
  std::shared_ptr<std::optional<DiroLocationResult>> start(const std::string& client) {
    // Shared with the coroutine, which may write after this function has returned; an empty
    // optional means the read has not finished.
    auto slot = std::make_shared<std::optional<DiroLocationResult>>();
    // The lambda captures nothing because it is a temporary: captures would die with it at the end
    // of this statement, while parameters are kept in the coroutine's frame. The service is passed
    // by reference and has to outlive the read.
    platform::spawn([](DiroLocationService& service, std::string id,
                       std::shared_ptr<std::optional<DiroLocationResult>> out) -> Task<void> {
      *out = co_await service.read(id);
    }(service_, client, slot));
    platform::drainMainLoop();
    return slot;
  }
  void settle(const std::shared_ptr<std::optional<DiroLocationResult>>& slot) {
    ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return slot->has_value(); }, seconds(5)));
  }

  // The service is built from the clock and the hardware, so it is declared after them and
  // destroyed before them.
  ManualClock clock_;
  FakeHardware hardware_;
  DiroLocationService service_{{hardware_.read(), &clock_}};
};

TEST_F(LocationServiceTest, ConcurrentReadsShareOneHardwareReadAndEachOwnGrantDecides) {
  service_.setPermission("missionaries");
  service_.setPermission("orvonix-maps");
  auto first = start("missionaries");
  auto second = start("orvonix-maps");
  auto regranted = start("missionaries");
  EXPECT_EQ(hardware_.reads, 1);
  hardware_.answer(DiroLocationResult::ready(fixAt(now())));
  settle(first);
  settle(second);
  // The clock has not moved, so a fix built now equals the one answered.
  EXPECT_EQ(**first, DiroLocationResult::ready(fixAt(now())));
  EXPECT_EQ(**second, **first);

  // A grant renewed during its read withholds that read's result; the next read succeeds.
  auto during = start("missionaries");
  service_.setPermission("missionaries");
  hardware_.answer(DiroLocationResult::ready(fixAt(now())));
  settle(during);
  EXPECT_EQ(**during, DiroLocationResult::failed(DiroLocationStatus::permissionDenied,
                                                 "Location access is off for this app."));
  auto after = start("missionaries");
  // The shared read, the withheld one and this one make three, so the withheld result was not
  // reused.
  EXPECT_EQ(hardware_.reads, 3);
  hardware_.answer(DiroLocationResult::ready(fixAt(now())));
  settle(after);
  EXPECT_EQ((*after)->status, DiroLocationStatus::ready);
  settle(regranted);
  // This read was answered together with the first, before the grant was renewed, so it keeps the
  // ready result.
  EXPECT_EQ(**regranted, **first);
}

TEST_F(LocationServiceTest, ClientsWithoutGrantAndDisposedServicesStartNothing) {
  // Nothing answers the hardware here, so this returns only because a client without a grant is
  // refused before a hardware read starts.
  EXPECT_EQ(runUntilComplete(service_.read("never-granted")).message,
            "Location access is off for this app.");
  service_.setPermission("dirav");
  auto running = start("dirav");
  // Disposing twice is allowed. The running read still finishes, but as denied, even though the
  // hardware answers it with a good fix.
  service_.dispose();
  service_.dispose();
  hardware_.answer(DiroLocationResult::ready(fixAt(now())));
  settle(running);
  EXPECT_EQ((*running)->status, DiroLocationStatus::permissionDenied);
  service_.setPermission("dirav");
  EXPECT_EQ(runUntilComplete(service_.read("dirav")).status, DiroLocationStatus::permissionDenied);
  EXPECT_EQ(hardware_.reads, 1);
}

TEST_F(LocationServiceTest, FixesAreValidatedAndJudgedAgainstTheClock) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::optional<DiroLocationFix> fix;
    std::optional<const char*> message;  // none: ready
  };
  const auto t = now();
  // The coordinates and the accuracy lie on their limits, which count as valid: latitude 90,
  // longitude -180, accuracy 0.
  const DiroLocationFix boundary{90.0, -180.0, 0, t, DiroLocationSource::cellTower};
  // The age limit is inclusive on both sides of the clock: 30 s is ready, 30 s and 1 us is stale.
  const Case cases[] = {
      {"30 s old", fixAt(t - seconds(30)), std::nullopt},
      {"30 s ahead", fixAt(t + seconds(30)), std::nullopt},
      {"30 s and 1 us old", fixAt(t - seconds(30) - microseconds(1)), "GPS fix is stale."},
      {"30 s and 1 us ahead", fixAt(t + seconds(30) + microseconds(1)), "GPS fix is stale."},
      {"poles, date line, accuracy 0", boundary, std::nullopt},
      {"latitude past the pole", DiroLocationFix{90.000001, 0, 5, t}, "GPS returned an invalid fix."},
      {"NaN longitude", DiroLocationFix{0, nan, 5, t}, "GPS returned an invalid fix."},
      {"negative accuracy", DiroLocationFix{0, 0, -1, t}, "GPS returned an invalid fix."},
      {"ready without a fix", std::nullopt, "GPS returned an invalid fix."},
  };
  service_.setPermission("orvonix-maps");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto slot = start("orvonix-maps");
    // Built by hand rather than with ready(), so that a ready status can come without a fix.
    hardware_.answer(DiroLocationResult{DiroLocationStatus::ready, std::nullopt, c.fix});
    settle(slot);
    if (c.message) {
      EXPECT_EQ((*slot)->message, *c.message);
      EXPECT_FALSE((*slot)->fix);
    } else {
      EXPECT_EQ((*slot)->status, DiroLocationStatus::ready);
    }
  }
}

TEST_F(LocationServiceTest, HardwareFailuresBecomeSentencesAndOtherOutcomesPassThrough) {
  int calls = 0;
  // The first call throws and the second returns a failure of its own. The exception's text must
  // not reach the client, while a returned message must arrive unchanged. One grant serves both
  // reads.
  DiroLocationService service({[&calls]() -> Task<DiroLocationResult> {
                                 if (++calls == 1) throw std::runtime_error("modem gone");
                                 co_return DiroLocationResult::failed(
                                     DiroLocationStatus::unavailable, "Cell-specific words.");
                               },
                               &clock_});
  service.setPermission("missionaries");
  EXPECT_EQ(runUntilComplete(service.read("missionaries")),
            DiroLocationResult::failed(DiroLocationStatus::unavailable,
                                       "GPS is temporarily unavailable."));
  EXPECT_EQ(runUntilComplete(service.read("missionaries")).message, "Cell-specific words.");
}

TEST_F(LocationServiceTest, WatchesPollOnASharedTimerThatStopsWithTheLastWatch) {
  service_.setPermission("orvonix-maps");
  std::vector<DiroLocationResult> seen;
  DiroLocationWatch first = service_.watch();
  first.listen([&](const DiroLocationResult& result) { seen.push_back(result); });
  platform::drainMainLoop();
  // The first read starts at once, without waiting for a tick.
  ASSERT_EQ(hardware_.reads, 1);
  EXPECT_EQ(clock_.pendingTimers(), 1u);
  hardware_.answer(DiroLocationResult::ready(fixAt(now())));
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return seen.size() == 1; }, seconds(5)));

  // A tick while a read runs does not start another.
  clock_.advance(seconds(2));
  platform::drainMainLoop();
  // The first read has been answered, so this tick starts a second, which is left waiting for the
  // next step.
  EXPECT_EQ(hardware_.reads, 2);
  clock_.advance(seconds(2));
  platform::drainMainLoop();
  EXPECT_EQ(hardware_.reads, 2);

  // Paused and resumed during its read: that result is dropped and a new read starts at once.
  first.pause();
  first.resume();
  hardware_.answer(DiroLocationResult::ready(fixAt(now())));
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return hardware_.reads == 3; }, seconds(5)));
  EXPECT_EQ(seen.size(), 1u);
  hardware_.answer(DiroLocationResult::ready(fixAt(now())));
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return seen.size() == 2; }, seconds(5)));

  DiroLocationWatch second = service_.watch();
  second.listen([](const DiroLocationResult&) {});
  platform::drainMainLoop();
  // Finds a waiting read because the new watch started one on listening, with no tick in between.
  hardware_.answer(DiroLocationResult::ready(fixAt(now())));
  platform::drainMainLoop();
  EXPECT_EQ(clock_.pendingTimers(), 1u);
  first.cancel();
  EXPECT_EQ(clock_.pendingTimers(), 1u);
  second.cancel();
  EXPECT_EQ(clock_.pendingTimers(), 0u);
  EXPECT_THROW(second.listen([](const DiroLocationResult&) {}), StateError);

  // A new watch brings the timer back; dispose stops it and the watch delivers no more.
  DiroLocationWatch third = service_.watch();
  std::size_t thirdSeen = 0;
  third.listen([&](const DiroLocationResult&) { ++thirdSeen; });
  platform::drainMainLoop();
  EXPECT_EQ(clock_.pendingTimers(), 1u);
  // Comes before the answers, so the reads still waiting finish in a disposed service.
  service_.dispose();
  EXPECT_EQ(clock_.pendingTimers(), 0u);
  while (!hardware_.pending.empty()) hardware_.answer(DiroLocationResult::ready(fixAt(now())));
  platform::drainMainLoop();
  EXPECT_EQ(thirdSeen, 0u);
}

}  // namespace
}  // namespace diro::maps

#include <diro/maps/location_readers.h>

namespace diro::maps {
namespace {

TEST(LocationServiceWithReaders, ConcurrentClientsRunTheGpsProgramOnce) {
  ManualClock clock;
  int runs = 0;
  Completer<DiroProgramResult> output;
  // The program's run is held open by output, which lets both clients arrive while it is still
  // going. The setup refers to runs, output and the clock, so these are declared before the
  // service.
  DiroGpsReaderSetup gps{[&](std::filesystem::path, std::vector<std::string>,
                             platform::Milliseconds) -> Task<DiroProgramResult> {
                           ++runs;
                           co_return co_await output;
                         },
                         &clock};
  DiroLocationService service({[gps] {
                                 return readDiroLocationHardware(
                                     [gps] { return readMissionariesGps(gps); },
                                     []() -> Task<DiroLocationResult> {
                                       co_return DiroLocationResult::failed(DiroLocationStatus::unavailable,
                                                                            "Cell-tower location is unavailable.");
                                     });
                               },
                               &clock});
  service.setPermission("missionaries");
  service.setPermission("orvonix-maps");
  std::vector<DiroLocationResult> results;
  for (const char* client : {"missionaries", "orvonix-maps"}) {
    platform::spawn([](DiroLocationService& s, std::string id, std::vector<DiroLocationResult>& out) -> Task<void> {
      out.push_back(co_await s.read(id));
    }(service, client, results));
  }
  platform::drainMainLoop();
  EXPECT_EQ(runs, 1);
  // The time comes from the manual clock, so that the service finds the fix fresh. The raw string
  // ends with the quote that opens the timestamp, and the last literal closes it.
  output.tryComplete(DiroProgramResult{
      0, R"({"status":"ready","hdop":1.2,"latitude":40.5,"longitude":-74.25,"timestamp":")" +
             platform::formatIsoUtc(time_point_cast<microseconds>(clock.now())) + "\"}"});
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return results.size() == 2; }, seconds(5)));
  EXPECT_EQ(runs, 1);
  ASSERT_EQ(results[0].status, DiroLocationStatus::ready);
  EXPECT_EQ(results[0].fix->source, DiroLocationSource::gps);
  // The output gives hdop 1.2 and no distance; the 25 m is what the reader makes of it.
  EXPECT_EQ(results[0].fix->accuracyMeters, 25);
  EXPECT_EQ(results[1], results[0]);
}

}  // namespace
}  // namespace diro::maps
