#pragma once

// The location-related adapters of the missions program: the GPS reading, the home ZIP code
// (looked up once, saved in the user's configuration) and the backend's places, arrival and
// reward functions. Each completes with one sentence for the mission page and never throws.

#include <diro/maps/location_service.h>
#include <diro/maps/mission_records.h>
#include <diro/maps/native_adapter.h>
#include <diro/platform/http.h>
#include <diro/platform/json.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace diro::maps {

// Calls a backend function by name with a data object; completes with its reply value and
// throws when the call fails. The home passes DiroAuthController::callAuthenticated.
using DiroBackendInvoker =
    std::function<platform::Task<platform::Json>(std::string functionName, platform::Json data)>;

// Where the home ZIP code lives and how it is looked up.
struct DiroMissionAreaSetup {
  // XDG_CONFIG_HOME (else ~/.config) + "/diro/missionaries-area.json".
  std::filesystem::path areaFile = defaultAreaFile();
  // The public ZIP lookup service; "/us/<zip>" is fetched there.
  std::string zipLookupOrigin = defaultZipLookupOrigin();
  // None: the shared client.
  std::shared_ptr<platform::HttpClient> http;
  // Makes the written ".pending" file durable (fsync); a test may make it fail.
  std::function<int(int fd)> flush;

  static std::filesystem::path defaultAreaFile();
  static std::string defaultZipLookupOrigin();
};

platform::Task<DiroNativeAdapterResult<DiroNativeGpsFix>> readMissionariesGpsFromService(
    DiroLocationService& service);
platform::Task<DiroNativeAdapterResult<DiroNativeGpsFix>> readMissionariesSearchOrigin(
    DiroMissionAreaSetup setup = {});
platform::Task<DiroNativeAdapterResult<DiroNothing>> saveMissionariesZip(
    std::string zip, DiroMissionAreaSetup setup = {});
// The saved ZIP, or empty text.
platform::Task<std::string> loadMissionariesZip(DiroMissionAreaSetup setup = {});

platform::Task<DiroNativeAdapterResult<std::vector<DiroNativeMissionPlace>>>
findMissionariesPlacesFromCallable(DiroNativeMissionPlacesRequest request,
                                   DiroBackendInvoker invoker);
// The local test: distance plus the fix's accuracy within the radius.
DiroNativeAdapterResult<bool> verifyMissionariesArrival(const DiroNativeArrivalRequest& request);
platform::Task<DiroNativeAdapterResult<bool>> recordMissionariesArrival(
    DiroNativeArrivalRequest request, DiroBackendInvoker invoker);
platform::Task<DiroNativeAdapterResult<DiroNothing>> completeMissionariesMission(
    DiroNativeRewardRequest request, DiroBackendInvoker invoker);

// The great-circle distance in metres (haversine, Earth radius 6,371 km).
double haversineMeters(double fromLatitude, double fromLongitude, double toLatitude,
                       double toLongitude);

}  // namespace diro::maps
