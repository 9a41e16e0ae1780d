// How the fake Dirav service reads policies, judges proofs and searches places.

#include <diro/testing/fake_dirav_service.h>

#include <glib.h>

#include <algorithm>
#include <cmath>

namespace diro::testing {
namespace {

// isRoom and proofHolds both walk this list, so a part added here becomes required in stored
// policies and compared in proofs alike.
constexpr const char* kRoomParts[] = {"sector", "wing", "hallway", "door"};
// A fix older (or newer) than this does not prove where the phone is now.
constexpr std::int64_t kFixFreshness = 60000;

// g_ascii_strdown allocates the copy and g_strstrip trims it in place, returning the same pointer,
// so a single g_free releases it. Only ASCII letters are lowered: "REX " becomes "rex", while an
// accented capital keeps its case.
std::string trimmedLower(const std::string& text) {
  gchar* copy = g_strstrip(g_ascii_strdown(text.c_str(), -1));
  std::string value = copy;
  g_free(copy);
  return value;
}

// A string of nothing but spaces counts as missing, because it is trimmed before the test.
bool isText(const Json& value) { return value.is_string() && !trimmedLower(value.get<std::string>()).empty(); }

// Both ends are inclusive. A missing key or a value that is not a number gives false, so callers
// may read the key as a double once this holds.
bool numberIn(const Json& object, const char* key, double low, double high) {
  auto found = object.find(key);
  return found != object.end() && found->is_number() && found->get<double>() >= low && found->get<double>() <= high;
}

// Each part must be a JSON integer of at least 1, so 2.0 and 0 both fail. Other keys in the object
// are ignored.
bool isRoom(const Json& room) {
  if (!room.is_object()) return false;
  for (const char* part : kRoomParts) {
    auto found = room.find(part);
    if (found == room.end() || !found->is_number_integer() || found->get<std::int64_t>() < 1) return false;
  }
  return true;
}

// The great-circle distance in metres.
double distanceMeters(double latitudeA, double longitudeA, double latitudeB, double longitudeB) {
  constexpr double kEarthRadius = 6371000.0;
  constexpr double kRadians = M_PI / 180.0;
  const double dLatitude = (latitudeB - latitudeA) * kRadians;
  const double dLongitude = (longitudeB - longitudeA) * kRadians;
  // The haversine term, which stays accurate for points close together. Moving 0.001 degrees of
  // latitude gives about 111 metres.
  const double a = std::sin(dLatitude / 2) * std::sin(dLatitude / 2) +
                   std::cos(latitudeA * kRadians) * std::cos(latitudeB * kRadians) * std::sin(dLongitude / 2) *
                       std::sin(dLongitude / 2);
  return 2 * kEarthRadius * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

}  // namespace

// The layer list decides which details are written, so a place kept in a policy without layer 2
// stays out. The profile version is not written either.
Json FakeDiravPolicy::toJson() const {
  Json policy = {{"layers", layers}};
  auto has = [this](int layer) { return std::find(layers.begin(), layers.end(), layer) != layers.end(); };
  if (has(1)) {
    policy["password"] = password;
    policy["questions"] = Json::array();
    for (const auto& [question, answer] : questions) {
      policy["questions"].push_back({{"question", question}, {"answer", answer}});
    }
  }
  if (has(2) && place) policy["place"] = *place;
  if (has(3) && room) policy["room"] = *room;
  return policy;
}

// Gives nothing at the first broken rule, so a caller gets a complete policy or none. Details of
// layers not listed are ignored, and profileVersion stays unset, which means proofHolds asks no
// challenge for such a policy.
std::optional<FakeDiravPolicy> FakeDiravPolicy::fromJson(const Json& json) {
  if (!json.is_object() || !json.contains("layers") || !json["layers"].is_array()) return std::nullopt;
  FakeDiravPolicy policy;
  for (const Json& layer : json["layers"]) {
    if (!layer.is_number_integer() || layer.get<int>() < 1 || layer.get<int>() > 3) return std::nullopt;
    // A repeated layer such as [1, 1] refuses the whole policy instead of being merged.
    if (std::find(policy.layers.begin(), policy.layers.end(), layer.get<int>()) != policy.layers.end()) {
      return std::nullopt;
    }
    policy.layers.push_back(layer.get<int>());
  }
  // With no layers proofHolds would have nothing to check and would accept whatever proof came.
  if (policy.layers.empty()) return std::nullopt;
  auto has = [&policy](int layer) {
    return std::find(policy.layers.begin(), policy.layers.end(), layer) != policy.layers.end();
  };
  if (has(1)) {
    auto password = json.find("password");
    // The minimum is 12 characters, not bytes: six two-byte letters fill 12 bytes but count as 6
    // and are refused.
    if (password == json.end() || !password->is_string() ||
        g_utf8_strlen(password->get_ref<const std::string&>().c_str(), -1) < 12) {
      return std::nullopt;
    }
    policy.password = password->get<std::string>();
    auto questions = json.find("questions");
    if (questions == json.end() || !questions->is_array() || questions->size() != 3) return std::nullopt;
    for (const Json& entry : *questions) {
      // The object test comes first because value() throws on other JSON types. A missing key
      // yields null, which isText refuses.
      if (!entry.is_object() || !isText(entry.value("question", Json())) || !isText(entry.value("answer", Json()))) {
        return std::nullopt;
      }
      policy.questions.emplace_back(entry["question"].get<std::string>(), entry["answer"].get<std::string>());
    }
  }
  if (has(2)) {
    auto place = json.find("place");
    if (place == json.end() || !place->is_object() || !numberIn(*place, "latitude", -90, 90) ||
        !numberIn(*place, "longitude", -180, 180) || !numberIn(*place, "radius", 25, 10000) ||
        !isText(place->value("name", Json()))) {
      return std::nullopt;
    }
    // The whole object is kept, including keys that were not checked.
    policy.place = *place;
  }
  if (has(3)) {
    if (!json.contains("room") || !isRoom(json["room"])) return std::nullopt;
    policy.room = json["room"];
  }
  return policy;
}

// Each listed layer must hold, and the first that fails ends the check. The item is changeable
// because its challenge is used up here, even when a later layer fails. The proof must be a JSON
// object, which operate checks before calling unlock.
bool FakeDiravService::proofHolds(FakeDiravItem& item, const Json& proof) const {
  const FakeDiravPolicy& policy = item.policy;
  // A challenge answers one attempt only.
  const std::optional<std::string> challenge = std::exchange(item.challenge, std::nullopt);
  if (policy.profileVersion && (!challenge || proof.value("challenge", Json()) != *challenge)) return false;
  auto has = [&policy](int layer) {
    return std::find(policy.layers.begin(), policy.layers.end(), layer) != policy.layers.end();
  };
  if (has(1)) {
    const Json password = proof.value("password", Json());
    const Json answers = proof.value("answers", Json());
    // The password must match exactly. Answers are matched by position, without regard to outer
    // spaces or ASCII case, so " Rex" passes for "rex" but two swapped answers fail.
    if (!password.is_string() || password.get<std::string>() != policy.password || !answers.is_array() ||
        answers.size() != policy.questions.size()) {
      return false;
    }
    for (std::size_t i = 0; i < answers.size(); ++i) {
      if (!answers[i].is_string() ||
          trimmedLower(answers[i].get<std::string>()) != trimmedLower(policy.questions[i].second)) {
        return false;
      }
    }
  }
  if (has(2)) {
    const Json fix = proof.value("fix", Json());
    // The age of the fix is measured in both directions and the limit is inclusive: 60000 ms
    // before or after now passes, 60001 does not. The accuracy must only be in range; it does not
    // widen the allowed distance.
    if (!fix.is_object() || !numberIn(fix, "latitude", -90, 90) || !numberIn(fix, "longitude", -180, 180) ||
        !numberIn(fix, "accuracy", 0, 1e7) || !fix.contains("observedAt") || !fix["observedAt"].is_number_integer() ||
        std::llabs(fix["observedAt"].get<std::int64_t>() - nowMillis()) > kFixFreshness) {
      return false;
    }
    const Json& place = *policy.place;
    const double distance = distanceMeters(place["latitude"].get<double>(), place["longitude"].get<double>(),
                                           fix["latitude"].get<double>(), fix["longitude"].get<double>());
    // A fix exactly on the radius still counts as inside.
    if (distance > place["radius"].get<double>()) return false;
  }
  if (has(3)) {
    const Json room = proof.value("room", Json());
    if (!isRoom(room)) return false;
    for (const char* part : kRoomParts) {
      if (room[part] != (*policy.room)[part]) return false;
    }
  }
  return true;
}

// Filters all places by distance and text, sorts the matches nearest first and only then cuts the
// list, so a small maxResults keeps the nearest ones.
ScriptedResponse FakeDiravService::searchPlaces(const FakeCallableRequest& call) const {
  const Json& data = call.data;
  if (!data.is_object() || !numberIn(data, "latitude", -90, 90) || !numberIn(data, "longitude", -180, 180) ||
      !numberIn(data, "radiusMeters", 1, 1e6) || !data.contains("searchQuery") || !data["searchQuery"].is_string() ||
      !data.contains("maxResults") || !data["maxResults"].is_number_integer() || data["maxResults"].get<int>() < 1) {
    return FakeFirebaseBackend::callableError("INVALID_ARGUMENT", "Invalid place search.");
  }
  const double latitude = data["latitude"].get<double>();
  const double longitude = data["longitude"].get<double>();
  // A blank query trims to an empty string, which is found in every name, so only the distance
  // then filters.
  const std::string query = trimmedLower(data["searchQuery"].get<std::string>());
  // Holds pointers into places_ rather than copies; they need to last only until the reply is
  // built.
  std::vector<std::pair<double, const FakeDiravPlace*>> found;
  for (const FakeDiravPlace& place : places_) {
    const double distance = distanceMeters(latitude, longitude, place.latitude, place.longitude);
    const bool named = trimmedLower(place.name).find(query) != std::string::npos ||
                       trimmedLower(place.address).find(query) != std::string::npos;
    if (distance <= data["radiusMeters"].get<double>() && named) found.emplace_back(distance, &place);
  }
  // Places equally far away keep their order in places_, so the reply is the same on each run.
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  Json places = Json::array();
  for (const auto& [distance, place] : found) {
    if (places.size() == data["maxResults"].get<std::size_t>()) break;
    places.push_back({{"name", place->name},
                      {"address", place->address},
                      {"latitude", place->latitude},
                      {"longitude", place->longitude}});
  }
  return FakeFirebaseBackend::result({{"places", places}});
}

}  // namespace diro::testing
