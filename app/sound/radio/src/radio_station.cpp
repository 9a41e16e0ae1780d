/*
 * Fetches the document that describes the radio item now playing, checks it field by field and
 * turns it into a station with an address, a start time and a length. The place to join an item is
 * worked out from the clock, not stored. When the loaded item is already over, load() posts to a
 * second address and then reads the document again. Replies are limited in size and must be UTF-8
 * before they are parsed.
 */
#include <diro/sound/radio_station.h>

#include <diro/accounts/firebase_project_config.h>
#include <diro/platform/errors.h>
#include <diro/platform/iso_time.h>

#include <gio/gio.h>
#include <glib.h>

#include <algorithm>
#include <charconv>
#include <exception>

namespace diro::sound {
namespace {

using platform::Json;
using platform::Milliseconds;

constexpr std::size_t kMaxReplyBytes = 65536;
// Serves both as the connect limit of the default client and as the timeout of each request.
constexpr Milliseconds kRequestLimit{15000};

// The member `kind` of the typed value `name` in `fields`, when it is a string.
std::optional<std::string> typedText(const Json& fields, const char* name, const char* kind) {
  if (!fields.is_object()) return std::nullopt;
  auto field = fields.find(name);
  if (field == fields.end() || !field->is_object()) return std::nullopt;
  auto value = field->find(kind);
  // Numbers must arrive as text: {"integerValue": "300000"} passes, while a bare 300000 counts as
  // missing.
  if (value == field->end() || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

bool isSecureAddress(const std::string& text) {
  GError* error = nullptr;
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, &error);
  if (!uri) {
    g_clear_error(&error);
    return false;
  }
  // Both strings belong to uri, so they are compared before it is released.
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  // The scheme may be in either case, the host must not be empty, and an address carrying a user
  // name or password is refused.
  const bool secure = scheme && g_ascii_strcasecmp(scheme, "https") == 0 && host && *host &&
                      g_uri_get_userinfo(uri) == nullptr;
  g_uri_unref(uri);
  return secure;
}

std::optional<std::int64_t> wholeNumber(const std::string& text) {
  std::int64_t value = 0;
  auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up: "300000" passes, but "", "12a", " 5", "+5" and a value beyond
  // 64 bits do not.
  if (failure != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

platform::Task<Json> requestStation(std::function<std::shared_ptr<platform::HttpClient>()> makeClient,
                                    std::string url, std::optional<Json> body) {
  std::shared_ptr<platform::HttpClient> client =
      makeClient ? makeClient()
                 : std::make_shared<platform::HttpClient>(
                       platform::HttpClientOptions{.connectTimeout = kRequestLimit});
  platform::HttpRequest request =
      body ? platform::HttpRequest::postJson(std::move(url), *body) : platform::HttpRequest::get(std::move(url));
  request.timeout = kRequestLimit;
  std::exception_ptr failure;
  std::string text;
  try {
    platform::HttpBodyStream reply = co_await client->open(std::move(request));
    if (reply.status() != 200) throw platform::HttpError(platform::HttpFailure::protocol, "Station unavailable.");
    while (std::optional<std::string> chunk = co_await reply.readChunk()) {
      // Tested before appending, so text never grows past the limit.
      if (text.size() + chunk->size() > kMaxReplyBytes) throw FormatError("Station response is too large.");
      text += *chunk;
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // Runs after success and failure alike, which is why the error is kept and thrown again only
  // afterwards.
  client->abortAll();
  if (failure) std::rethrow_exception(failure);
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    throw FormatError("The station reply is not UTF-8 text.");
  }
  co_return platform::parseJsonObject(text, "The station reply");
}

}  // namespace

DiroRadioStation DiroRadioStation::fromDocument(const Json& document) {
  static const Json kNoFields = Json::object();
  // A missing "fields" is read as an empty object, so it ends in the same error as a missing
  // member. The fallback is static because fields is only a reference.
  const Json& fields = document.is_object() && document.contains("fields") ? document["fields"] : kNoFields;
  std::optional<std::string> audioUrl = typedText(fields, "audioUrl", "stringValue");
  std::optional<std::string> startedAt = typedText(fields, "startedAt", "timestampValue");
  std::optional<std::string> duration = typedText(fields, "durationMs", "integerValue");
  std::optional<std::string> sequence = typedText(fields, "sequence", "integerValue");
  std::optional<std::string> status = typedText(fields, "status", "stringValue");
  // The sequence is kept as text and only has to be non-empty. A missing status also differs from
  // "playing" and is refused.
  if (!audioUrl || !isSecureAddress(*audioUrl) || !startedAt || !duration || !sequence || sequence->empty() ||
      status != "playing") {
    throw FormatError(kNotAvailable);
  }
  std::optional<std::int64_t> milliseconds = wholeNumber(*duration);
  // A length of zero or less is refused, which also keeps the bounds of the clamp in offsetAt in
  // order.
  if (!milliseconds || *milliseconds <= 0) throw FormatError(kNotAvailable);
  DiroRadioStation station;
  try {
    station.startedAt = platform::parseIsoDateTime(*startedAt);
  } catch (const FormatError&) {
    // A bad date is reported with the same message as the other unusable documents.
    throw FormatError(kNotAvailable);
  }
  station.audioUrl = *audioUrl;
  station.sequence = *sequence;
  station.duration = Milliseconds(*milliseconds);
  return station;
}

Milliseconds DiroRadioStation::offsetAt(std::chrono::system_clock::time_point time) const {
  // Before the start the offset is 0 and after the end it is the full length: with a 300000 ms
  // item, 90 s gives 90000 and 400 s gives 300000.
  const Milliseconds elapsed = std::chrono::floor<Milliseconds>(time - startedAt);
  return std::clamp(elapsed, Milliseconds(0), duration);
}

DiroRadioStationAddresses DiroRadioStationAddresses::of(const accounts::FirebaseProjectConfig& config) {
  return {config.documentsRoot() + "/orvonixRadioStation/live", config.functionsOrigin + "/reconcileOrvonixRadio"};
}

DiroRadioStationAddresses DiroRadioStationAddresses::build() { return of(accounts::FirebaseProjectConfig::build()); }

DiroRadioStationRequest diroRadioStationRequest(std::function<std::shared_ptr<platform::HttpClient>()> makeClient) {
  // With an empty makeClient each request builds a client of its own.
  return [makeClient = std::move(makeClient)](std::string url, std::optional<Json> body) {
    return requestStation(makeClient, std::move(url), std::move(body));
  };
}

DiroRadioStationApi::DiroRadioStationApi(DiroRadioStationRequest request, platform::Clock* clock,
                                         std::optional<DiroRadioStationAddresses> addresses)
    : request_(request ? std::move(request) : diroRadioStationRequest()),
      clock_(clock ? clock : &platform::systemClock()),
      addresses_(addresses ? std::move(*addresses) : DiroRadioStationAddresses::build()) {}

platform::Task<DiroRadioStation> DiroRadioStationApi::load() const {
  // Copies: the api may go before the load ends.
  DiroRadioStationRequest request = request_;
  platform::Clock* clock = clock_;
  DiroRadioStationAddresses addresses = addresses_;
  Json document = co_await request(addresses.documentUrl, std::nullopt);
  DiroRadioStation station = DiroRadioStation::fromDocument(document);
  // offsetAt stops at the length, so nothing left means the item is over: 300000 - 300000 = 0 asks
  // for the hand-off, while 300000 - 299999 = 1 still plays.
  if (station.duration - station.offsetAt(clock->now()) < Milliseconds(1)) {
    Json handOff = Json::object();
    handOff["data"] = Json::object();
    Json reply = co_await request(addresses.reconcileUrl, std::optional<Json>(std::move(handOff)));
    if (reply.contains("error")) throw FormatError(kHandoffUnavailable);
    Json moved = co_await request(addresses.documentUrl, std::nullopt);
    // The new station comes from the document, not from the reply. It is not checked for being
    // over, so a caller can still receive a finished item.
    station = DiroRadioStation::fromDocument(moved);
  }
  co_return station;
}

platform::Task<DiroRadioStation> loadDiroRadioStation() {
  // The api stays in this coroutine's frame until the load is done.
  DiroRadioStationApi api;
  co_return co_await api.load();
}

}  // namespace diro::sound
