/*
 * Supplies missions with a position, nearby places, an arrival check and a reward. The position
 * comes either from the location service or from an area file, which saveMissionariesZip writes
 * and readMissionariesSearchOrigin and loadMissionariesZip read. Places, arrivals and rewards go
 * through a backend invoker passed in by the caller. An arrival is measured locally first, and the
 * backend is asked only when that check passes. Results carry a message for the user, and
 * exceptions from the lookup and the backend calls are turned into failures.
 */
#include <diro/maps/mission_location.h>

#include <diro/maps/pending_file.h>

#include <diro/platform/errors.h>
#include <diro/platform/paths.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#ifndef DIRO_ZIP_LOOKUP_ORIGIN
// A build can define this macro itself to direct lookups elsewhere; the guard then keeps that
// value.
#define DIRO_ZIP_LOOKUP_ORIGIN "https://api.zippopotam.us"
#endif

namespace diro::maps {

using platform::Json;
using namespace std::chrono;

namespace {

constexpr const char* kSetZip = "Set your home ZIP code in Info to find destinations.";
constexpr const char* kZipInvalid = "Enter a five-digit US ZIP code.";
constexpr const char* kZipNotFound = "ZIP code not found. Check it and try again.";
constexpr const char* kZipSaveFailed = "Could not save that ZIP. Check your connection and try again.";
constexpr const char* kZipSaved = "ZIP saved. Choose a mission to see your destination.";
constexpr const char* kNoAddress = "Street address not listed \u2014 use the map pin";
constexpr platform::Milliseconds kZipLookupWait{12000};

// The ZIP is joined to the lookup URL as it stands, so nothing but ASCII digits may pass. It stays
// text throughout, because a number would lose the leading zero of a ZIP such as "02134".
bool isFiveDigits(const std::string& zip) {
  if (zip.size() != 5) return false;
  for (char c : zip) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool inRange(double latitude, double longitude) {
  return std::isfinite(latitude) && std::isfinite(longitude) && std::abs(latitude) <= 90 &&
         std::abs(longitude) <= 180;
}

// A missing file, broken JSON and a value that is not an object all give nullopt, so callers treat
// each of them as no ZIP set.
std::optional<Json> readAreaFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  Json value = platform::parseJsonOrDiscarded(text.str());
  if (value.is_discarded() || !value.is_object()) return std::nullopt;
  return value;
}

// The lookup reply is read as carrying its coordinates as text, so a JSON number is refused. The
// whole text must be consumed: "40.7" gives 40.7, while "40.7N" stops before the N and throws, as
// does an empty text.
double decimalText(const Json& value) {
  if (!value.is_string()) throw FormatError("A coordinate is not a decimal text.");
  const std::string text = value.get<std::string>();
  double number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    throw FormatError("A coordinate is not a decimal text.");
  }
  return number;
}

}  // namespace

std::filesystem::path DiroMissionAreaSetup::defaultAreaFile() {
  return platform::configHome() / "diro" / "missionaries-area.json";
}

std::string DiroMissionAreaSetup::defaultZipLookupOrigin() { return DIRO_ZIP_LOOKUP_ORIGIN; }

// The service is held by reference and used after the task starts, so it must outlive the task.
platform::Task<DiroNativeAdapterResult<DiroNativeGpsFix>> readMissionariesGpsFromService(
    DiroLocationService& service) {
  using Result = DiroNativeAdapterResult<DiroNativeGpsFix>;
  platform::Task<DiroLocationResult> read = service.read(DiroLocationService::kMissionsClient);
  const DiroLocationResult result = co_await std::move(read);
  // result.fix is tested before its source is read, because a ready status alone does not prove
  // that a fix is present.
  if (result.status == DiroLocationStatus::ready && result.fix &&
      result.fix->source == DiroLocationSource::gps) {
    co_return Result::success("Ready", DiroNativeGpsFix{result.fix->latitude, result.fix->longitude,
                                                        result.fix->accuracyMeters,
                                                        result.fix->timestamp});
  }
  // Missions accept GPS positions only: a ready cell-tower position has no message.
  co_return Result::failure(result.message.value_or("Waiting for GPS."));
}

platform::Task<DiroNativeAdapterResult<DiroNativeGpsFix>> readMissionariesSearchOrigin(
    DiroMissionAreaSetup setup) {
  using Result = DiroNativeAdapterResult<DiroNativeGpsFix>;
  const std::optional<Json> area = readAreaFile(setup.areaFile);
  if (area) {
    const auto latitude = area->find("latitude");
    const auto longitude = area->find("longitude");
    // Both members must exist, be numbers and be in range; otherwise the user is asked to set the
    // ZIP again.
    if (latitude != area->end() && longitude != area->end() && latitude->is_number() &&
        longitude->is_number() && inRange(latitude->get<double>(), longitude->get<double>())) {
      // The fix stands for the ZIP's area, not a measured position: accuracy is 0 and there is no
      // timestamp. recordMissionariesArrival requires a timestamp, so a visit cannot be recorded
      // from this fix.
      co_return Result::success(
          "Ready", DiroNativeGpsFix{latitude->get<double>(), longitude->get<double>(), 0, std::nullopt});
    }
  }
  co_return Result::failure(kSetZip);
}

platform::Task<DiroNativeAdapterResult<DiroNothing>> saveMissionariesZip(std::string zip,
                                                                         DiroMissionAreaSetup setup) {
  using Result = DiroNativeAdapterResult<DiroNothing>;
  if (!isFiveDigits(zip)) co_return Result::failure(kZipInvalid);
  try {
    platform::HttpRequest request = platform::HttpRequest::get(setup.zipLookupOrigin + "/us/" + zip);
    request.timeout = kZipLookupWait;
    // A client in the setup replaces the shared one for this request.
    platform::HttpClient& http = setup.http ? *setup.http : platform::HttpClient::shared();
    const platform::HttpResponse reply = co_await http.send(std::move(request));
    if (reply.status != 200) co_return Result::failure(kZipNotFound);
    const Json body = reply.json("The ZIP lookup reply");
    // Only the first place of the reply is used. at() throws when the list or a member is missing,
    // which ends in the "could not save" message below.
    const Json& first = body.at("places").at(0);
    const double latitude = decimalText(first.at("latitude"));
    const double longitude = decimalText(first.at("longitude"));
    // from_chars also accepts "nan" and "inf", so the finite test inside inRange is needed as well
    // as its limits.
    if (!inRange(latitude, longitude)) throw FormatError("The ZIP's coordinates are out of range.");
    // The area is built only after the reply has passed every check, so a failed lookup leaves a
    // previously saved ZIP in place.
    platform::OrderedJson area;
    area["zip"] = zip;
    area["latitude"] = latitude;
    area["longitude"] = longitude;
    // Owner-only from its first byte, since it holds where the user lives.
    std::filesystem::create_directories(setup.areaFile.parent_path());
    DiroPendingFileSteps steps;
    steps.flush = setup.flush;
    co_await writeThroughPendingFile(setup.areaFile, area.dump(), std::move(steps));
    co_return Result::success(kZipSaved);
  } catch (const std::exception&) {
  }
  co_return Result::failure(kZipSaveFailed);
}

// An empty string means no ZIP is stored; no error is reported separately.
platform::Task<std::string> loadMissionariesZip(DiroMissionAreaSetup setup) {
  const std::optional<Json> area = readAreaFile(setup.areaFile);
  if (area) {
    const auto zip = area->find("zip");
    if (zip != area->end() && zip->is_string()) co_return zip->get<std::string>();
  }
  co_return std::string();
}

platform::Task<DiroNativeAdapterResult<std::vector<DiroNativeMissionPlace>>>
findMissionariesPlacesFromCallable(DiroNativeMissionPlacesRequest request,
                                   DiroBackendInvoker invoker) {
  using Result = DiroNativeAdapterResult<std::vector<DiroNativeMissionPlace>>;
  try {
    // searchQuery is sent as an explicit null when absent, so the request has the same members
    // either way.
    Json data = {{"latitude", request.fix.latitude},
                 {"longitude", request.fix.longitude},
                 {"radiusMeters", request.radiusMeters},
                 {"placeType", request.placeType},
                 {"searchQuery", request.searchQuery ? Json(*request.searchQuery) : Json(nullptr)},
                 {"maxResults", request.maxResults}};
    platform::Task<Json> call = invoker("searchDiroPlaces", std::move(data));
    const Json reply = co_await std::move(call);
    // Checked from left to right, so reply["places"] is read only once the member is known to
    // exist.
    if (!reply.is_object() || !reply.contains("places") || !reply["places"].is_array()) {
      throw FormatError("The places reply has no list of places.");
    }
    std::vector<DiroNativeMissionPlace> places;
    for (const Json& item : reply["places"]) {
      // An unusable item is skipped and the rest of the list kept, whereas a reply without a list
      // fails as a whole.
      if (!item.is_object()) continue;
      const auto id = item.find("id");
      const auto name = item.find("name");
      const auto latitude = item.find("latitude");
      const auto longitude = item.find("longitude");
      if (id == item.end() || !id->is_string() || name == item.end() || !name->is_string() ||
          latitude == item.end() || !latitude->is_number() || longitude == item.end() ||
          !longitude->is_number()) {
        continue;
      }
      DiroNativeMissionPlace place{id->get<std::string>(), name->get<std::string>(), kNoAddress,
                                   latitude->get<double>(), longitude->get<double>(), std::nullopt};
      const auto address = item.find("address");
      // An absent, mistyped or empty address leaves kNoAddress in place, so the user always sees
      // some text there.
      if (address != item.end() && address->is_string() && !address->get<std::string>().empty()) {
        place.address = address->get<std::string>();
      }
      const auto rating = item.find("rating");
      if (rating != item.end() && rating->is_number()) place.rating = rating->get<double>();
      places.push_back(std::move(place));
    }
    // Finding nothing is still a success, with an empty list and its own message; failure is kept
    // for calls that did not work.
    std::string message =
        places.empty() ? "No matching places nearby. Try another area." : "Choose your destination.";
    co_return Result::success(std::move(message), std::move(places));
  } catch (const std::exception&) {
  }
  co_return Result::failure("Nearby places could not load. Check your connection and try again.");
}

// Great-circle distance in metres between two points given in degrees. One degree along a meridian
// gives h = sin²(0.5°), whose root has an arcsine of 0.5° or 0.0087266 radians; times 12742000
// that is about 111195 m.
double haversineMeters(double fromLatitude, double fromLongitude, double toLatitude,
                       double toLongitude) {
  constexpr double kRadians = M_PI / 180.0;
  const double deltaLatitude = (toLatitude - fromLatitude) * kRadians;
  const double deltaLongitude = (toLongitude - fromLongitude) * kRadians;
  double h = std::pow(std::sin(deltaLatitude / 2), 2) +
             std::cos(fromLatitude * kRadians) * std::cos(toLatitude * kRadians) *
                 std::pow(std::sin(deltaLongitude / 2), 2);
  // Rounding can push h just above 1 for points on opposite sides of the globe, and asin would
  // then return NaN.
  h = std::clamp(h, 0.0, 1.0);
  // The haversine formula multiplies the arcsine by twice the radius; 12742000 is 2 × 6371000 m.
  return 12742000.0 * std::asin(std::sqrt(h));
}

// The two kinds of "no" differ: failure means the arrival could not be judged, while success
// holding false means the user is not close enough yet.
DiroNativeAdapterResult<bool> verifyMissionariesArrival(const DiroNativeArrivalRequest& request) {
  using Result = DiroNativeAdapterResult<bool>;
  if (!request.place.latitude || !request.place.longitude) {
    return Result::failure("Choose a destination with a map location.");
  }
  const DiroNativeGpsFix& fix = request.fix;
  const double placeLatitude = *request.place.latitude;
  const double placeLongitude = *request.place.longitude;
  // A negative accuracy would lower the sum below and let a fix outside the radius pass, so it is
  // refused along with values that are not finite.
  if (!std::isfinite(fix.latitude) || !std::isfinite(fix.longitude) ||
      !std::isfinite(fix.accuracyMeters) || !std::isfinite(request.radiusMeters) ||
      !std::isfinite(placeLatitude) || !std::isfinite(placeLongitude) || fix.accuracyMeters < 0) {
    return Result::failure("Waiting for a valid GPS fix.");
  }
  const double distance = haversineMeters(fix.latitude, fix.longitude, placeLatitude, placeLongitude);
  // The accuracy is added to the distance, so the whole circle of uncertainty must lie within the
  // radius. For a radius of 100 m and a distance of 70 m, an accuracy of 20 m gives 90 and passes,
  // while 40 m gives 110 and does not.
  return Result::success("Ready", distance + fix.accuracyMeters <= request.radiusMeters);
}

platform::Task<DiroNativeAdapterResult<bool>> recordMissionariesArrival(
    DiroNativeArrivalRequest request, DiroBackendInvoker invoker) {
  using Result = DiroNativeAdapterResult<bool>;
  Result local = verifyMissionariesArrival(request);
  // A failure or a plain false is passed on unchanged, without calling the backend.
  if (!local.succeeded() || !local.value.value_or(false)) co_return local;
  if (!request.fix.timestamp) co_return Result::failure("Waiting for a fresh GPS reading.");
  // Sent as whole milliseconds since the epoch of the timestamp's clock.
  const auto observedAt =
      duration_cast<milliseconds>(request.fix.timestamp->time_since_epoch()).count();
  Json data = {{"missionId", request.missionId},
               {"placeId", request.place.id},
               {"fix",
                {{"latitude", request.fix.latitude},
                 {"longitude", request.fix.longitude},
                 {"accuracyMeters", request.fix.accuracyMeters},
                 {"observedAt", observedAt}}}};
  try {
    platform::Task<Json> call = invoker("observeDiroMissionArrival", std::move(data));
    const Json reply = co_await std::move(call);
    // Only a boolean true counts as arrived. A missing or mistyped member gives success holding
    // false, not an error.
    const bool arrived = reply.is_object() && reply.contains("arrived") &&
                         reply["arrived"].is_boolean() && reply["arrived"].get<bool>();
    co_return Result::success("Ready", arrived);
  } catch (const std::exception&) {
  }
  co_return Result::failure("Could not save your visit yet. Check your connection and try again.");
}

platform::Task<DiroNativeAdapterResult<DiroNothing>> completeMissionariesMission(
    DiroNativeRewardRequest request, DiroBackendInvoker invoker) {
  using Result = DiroNativeAdapterResult<DiroNothing>;
  Json data = {{"missionId", request.missionId}, {"placeId", request.placeId}, {"confirmed", true}};
  // Declared outside the try block so the reply can be examined after it; the catch returns, so
  // the optional is filled whenever the code below runs.
  std::optional<Json> reply;
  try {
    platform::Task<Json> call = invoker("completeDiroMission", std::move(data));
    reply = co_await std::move(call);
  } catch (const std::exception&) {
    co_return Result::failure("Your visit is saved. Try collecting your Rings again when connected.");
  }
  if (reply->is_object() && reply->contains("status") && (*reply)["status"].is_string()) {
    const std::string status = (*reply)["status"].get<std::string>();
    // A repeated request is a success too, so a user whose first answer was lost can try again and
    // still see the reward confirmed.
    if (status == "already_awarded") {
      co_return Result::success("This mission reward is already in your account.");
    }
    if (status == "awarded") co_return Result::success("Mission complete. Your Rings are in your account.");
  }
  // Any other status or reply shape lands here, so a reward is never announced without a status
  // the code knows.
  co_return Result::failure("Your reward could not be confirmed yet.");
}

}  // namespace diro::maps
