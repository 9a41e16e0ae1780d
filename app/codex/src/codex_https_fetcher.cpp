/*
 * Fetches one JSON object over HTTPS from the library's two permitted hosts. httpsJson checks the
 * address, opens the request under one deadline, checks status and declared length, then hands the
 * stream to decodeJsonStream, which counts the bytes and parses them on a worker. Each stage
 * throws on failure, and the client's connections are ended on every way out.
 */
#include <diro/codex/codex_library.h>
#include <diro/codex/codex_settings.h>
#include <diro/platform/cancellation.h>
#include <diro/platform/worker.h>

#include "codex_http_parts.h"

#include <glib.h>


namespace diro::codex {

namespace {

using platform::HttpError;
using platform::HttpFailure;

constexpr const char* kTooLarge = "Public library response exceeds size limit.";

// Only the parts the origin check compares; a part the URI lacks is an empty string.
struct Address {
  std::string scheme;
  std::string userInfo;
  std::string host;
};

std::optional<Address> addressOf(const std::string& uri) {
  char* scheme = nullptr;
  char* userInfo = nullptr;
  char* host = nullptr;
  if (!g_uri_split(uri.c_str(), G_URI_FLAGS_NON_DNS, &scheme, &userInfo, &host, nullptr, nullptr,
                   nullptr, nullptr, nullptr)) {
    return std::nullopt;
  }
  Address address{scheme ? scheme : "", userInfo ? userInfo : "", host ? host : ""};
  g_free(scheme);
  g_free(userInfo);
  g_free(host);
  // Scheme and host are case-insensitive, so both are lowered before comparison: "HTTPS" then
  // equals "https". User info is left alone, as it is only tested for being empty.
  for (std::string* part : {&address.scheme, &address.host}) {
    for (char& c : *part) c = static_cast<char>(g_ascii_tolower(c));
  }
  return address;
}

// Accepts https addresses without user info whose host is the library's or that of the functions
// origin. If the functions origin cannot be parsed, only the library host remains acceptable.
void requireLibraryOrigin(const std::string& uri) {
  std::optional<Address> address = addressOf(uri);
  std::optional<Address> functions = addressOf(DiroCodexSettings::functionsOrigin());
  if (!address || address->scheme != "https" || !address->userInfo.empty() ||
      (address->host != DiroCodexSettings::libraryHost() &&
       (!functions || address->host != functions->host))) {
    throw FormatError("Unsupported public library origin.");
  }
}

}  // namespace

DiroCodexHttpError::DiroCodexHttpError(std::string url, int status)
    : DiroCodexHttpError(std::move(url), status,
                         "Public library unavailable (HTTP " + std::to_string(status) + ").") {}

DiroCodexHttpError::DiroCodexHttpError(std::string url, int status, const std::string& message)
    : HttpError(HttpFailure::protocol, message), url_(std::move(url)), status_(status) {}

DiroCodexFetchJson DiroCodexLibrary::httpsFetcher(DiroCodexHttpsDependencies dependencies) {
  // The dependencies are captured by value, so the returned function can outlive the argument it
  // was made from.
  return [dependencies](std::string uri, std::optional<OrderedJson> body, std::size_t maxBytes) {
    return httpsJson(std::move(uri), std::move(body), maxBytes, dependencies);
  };
}

platform::Task<OrderedJson> DiroCodexLibrary::httpsJson(std::string uri,
                                                        std::optional<OrderedJson> body,
                                                        std::size_t maxBytes,
                                                        DiroCodexHttpsDependencies dependencies) {
  requireLibraryOrigin(uri);
  // Lives in the coroutine frame, so its destructor aborts the connections after a result, an
  // error or a cancellation alike.
  ClientCloser closer{dependencies.makeHttpClient
                          ? dependencies.makeHttpClient()
                          : std::make_shared<platform::HttpClient>(
                                platform::HttpClientOptions{.connectTimeout = kExchangeLimit})};
  platform::Clock& clock = dependencies.clock ? *dependencies.clock : platform::systemClock();

  platform::HttpRequest request;
  request.method = body ? "POST" : "GET";
  request.url = uri;
  // The origin check covers this address only. A redirect therefore comes back as its own status
  // and fails the test for 200 below.
  request.followRedirects = false;
  request.timeout = kExchangeLimit;
  request.headers.set("accept", "application/json");
  if (body) {
    request.contentType = "application/json; charset=utf-8";
    request.body = body->dump();
  }
  // The timer callback shares ownership of the source and the flag, so they stay valid even if it
  // runs while this frame is being torn down.
  auto deadline = std::make_shared<platform::CancellationSource>();
  auto timedOut = std::make_shared<bool>(false);
  request.cancel = deadline->token();
  // One timer spans both opening and reading the body, so a reply that trickles in slowly still
  // ends at the limit.
  platform::TimerHandle timer = clock.startTimer(kExchangeLimit, [deadline, timedOut] {
    *timedOut = true;
    deadline->cancel();
  });

  try {
    auto opened = closer.client->open(std::move(request));
    platform::HttpBodyStream response = co_await std::move(opened);
    if (response.status() != 200) throw DiroCodexHttpError(uri, response.status());
    std::optional<std::uint64_t> length = declaredLength(response);
    // Refuses an oversized reply before reading it. A missing or unreadable length just skips this
    // test, since decodeJsonStream counts the real bytes.
    if (length && *length > maxBytes) throw FormatError(kTooLarge);
    auto decoded = decodeJsonStream(response, maxBytes);
    OrderedJson object = co_await std::move(decoded);
    co_return object;
  } catch (const platform::OperationCancelled&) {
    // The flag tells the deadline from a cancellation of another origin, which is passed on
    // unchanged; only the deadline becomes a timeout error.
    if (!*timedOut) throw;
    throw HttpError(HttpFailure::timedOut, "The request to " + uri + " timed out.");
  }
}

platform::Task<OrderedJson> DiroCodexLibrary::decodeJsonStream(platform::HttpBodyStream& response,
                                                               std::size_t maxBytes) {
  std::string bytes;
  while (true) {
    // Dropping the response's exchange on a failure abandons the rest of the body.
    auto reading = response.readChunk();
    std::optional<std::string> chunk = co_await std::move(reading);
    if (!chunk) break;
    // Tested before appending, so the buffer stays within the limit. With a limit of 10 and 6
    // bytes held, a chunk of 4 passes and one of 5 fails.
    if (bytes.size() + chunk->size() > maxBytes) throw FormatError(kTooLarge);
    bytes += *chunk;
  }
  // The text is moved into the task, which validates and parses it away from the calling
  // coroutine; an exception thrown there is meant to surface at the await below.
  auto decoding = platform::runOnWorker([bytes = std::move(bytes)]() {
    if (!g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr)) {
      throw FormatError("The public library reply is not valid UTF-8.");
    }
    OrderedJson value = platform::parseOrderedJson(bytes, "The public library reply");
    if (!value.is_object()) throw FormatError("Expected a JSON object.");
    return value;
  });
  OrderedJson object = co_await std::move(decoding);
  co_return object;
}

}  // namespace diro::codex
