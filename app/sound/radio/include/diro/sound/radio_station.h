#pragma once

// The live station: one document of the hosted database names the file on air, since when and
// for how long, so every listener plays the same moment of it. When the item on air has fully
// played and nobody moved the programme on, the client asks the backend to hand over to the
// next item, then reads the document again.

#include <diro/platform/http.h>
#include <diro/platform/json.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::accounts {
struct FirebaseProjectConfig;
}

namespace diro::sound {

struct DiroRadioStation {
  std::string audioUrl;
  std::string sequence;
  std::chrono::system_clock::time_point startedAt;
  platform::Milliseconds duration{0};

  static constexpr const char* kNotAvailable = "Station is not available.";

  // From the station document (REST v1, typed fields). FormatError kNotAvailable unless the
  // URL is https with a host and no user information, the start time reads, the duration is a
  // positive whole number, the sequence is not empty and the status is "playing".
  static DiroRadioStation fromDocument(const platform::Json& document);

  // Whole milliseconds from the start to `time`, within 0 .. duration.
  platform::Milliseconds offsetAt(std::chrono::system_clock::time_point time) const;
};

// Where the station lives: the station document and the hand-off function (from the backend
// project this build talks to).
struct DiroRadioStationAddresses {
  std::string documentUrl;
  std::string reconcileUrl;

  // Those of the project `config` names.
  static DiroRadioStationAddresses of(const accounts::FirebaseProjectConfig& config);
  static DiroRadioStationAddresses build();
};

// One request to the station's services: GET `url` when `body` is absent, else POST it as
// JSON; answers the reply's JSON object.
using DiroRadioStationRequest =
    std::function<platform::Task<platform::Json>(std::string url, std::optional<platform::Json> body)>;

// The station's own request: a fresh client (from `makeClient`, a plain one when empty) with
// no credentials, 15 s to connect, to the reply's head and between body chunks; "Station
// unavailable." (HttpError) for any status but 200, "Station response is too large." past
// 65,536 bytes; the client is closed whatever happens.
DiroRadioStationRequest diroRadioStationRequest(
    std::function<std::shared_ptr<platform::HttpClient>()> makeClient = {});

class DiroRadioStationApi {
 public:
  static constexpr const char* kHandoffUnavailable = "Station handoff unavailable.";

  // Empty members take the defaults: diroRadioStationRequest(), the system clock (which must
  // outlive the api), the addresses of this build.
  explicit DiroRadioStationApi(DiroRadioStationRequest request = {}, platform::Clock* clock = nullptr,
                               std::optional<DiroRadioStationAddresses> addresses = std::nullopt);

  // The station on air; when the item has fully played, one hand-off request first and the
  // document read again (which is returned even if it still describes an ended item).
  platform::Task<DiroRadioStation> load() const;

 private:
  DiroRadioStationRequest request_;
  platform::Clock* clock_;
  DiroRadioStationAddresses addresses_;
};

// DiroRadioStationApi().load().
platform::Task<DiroRadioStation> loadDiroRadioStation();

}  // namespace diro::sound
