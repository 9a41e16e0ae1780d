#pragma once

// The two readers of the phone's position (the GPS fix program and the cell-tower script) and
// the order in which the location service tries them.

#include <diro/maps/location_programs.h>
#include <diro/maps/location_records.h>
#include <diro/maps/native_adapter.h>
#include <diro/platform/shared_result.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::maps {

struct DiroGpsReaderSetup {
  DiroProgramRunner runner;          // none: defaultProgramRunner(clock)
  platform::Clock* clock = nullptr;  // none: the system clock
};

// Runs the GPS fix program once and checks its fix. Never throws.
platform::Task<DiroNativeAdapterResult<DiroNativeGpsFix>> readMissionariesGps(
    DiroGpsReaderSetup setup = {});

struct DiroCellReaderSetup {
  DiroProgramRunner runner;          // none: defaultProgramRunner(clock)
  platform::Clock* clock = nullptr;  // none: the system clock
  // HOME, below which the script lies; none reads the environment.
  std::function<std::optional<std::string>()> home;
};

// The cell-tower reader: one script at a time, its last answer kept for 20 s.
class DiroCellLocationReader {
 public:
  using Setup = DiroCellReaderSetup;

  explicit DiroCellLocationReader(Setup setup = {});
  // The process-wide reader, created at its first use and kept for the whole run.
  static DiroCellLocationReader& shared();

  // Never throws.
  platform::Task<DiroLocationResult> read();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

inline constexpr const char* kCellUnavailable = "Cell-tower location is unavailable.";

using DiroGpsReader = std::function<platform::Task<DiroNativeAdapterResult<DiroNativeGpsFix>>()>;
using DiroCellReader = std::function<platform::Task<DiroLocationResult>()>;

// GPS first, then the cell towers. A failure raised by a reader passes through.
platform::Task<DiroLocationResult> readDiroLocationHardware(DiroGpsReader gpsReader = {},
                                                            DiroCellReader cellReader = {});

}  // namespace diro::maps
