/*
 * Fetches a JSON object over HTTPS from one of two allowed hosts, for use by the Codex library.
 * dizododavPublicFetch binds a session and a scope check into a callback, and each call of it runs
 * the coroutine fetch. That vets the address, sends a GET or, with a body, a POST, reads the reply
 * within the caller's byte limit and parses it on a worker. The session and scope are checked
 * again after each network wait, so a request whose scope has ended stops there.
 */
#include <diro/study/dizododav_public_fetch.h>

#include "study_uri.h"

#include <diro/codex/codex_settings.h>
#include <diro/platform/errors.h>
#include <diro/platform/worker.h>
#include <diro/study/study_text.h>

#include <charconv>
#include <optional>

namespace diro::study {
namespace {

using accounts::DiroApiResponse;
using accounts::DiroApiSession;
using platform::OrderedJson;

constexpr const char* kOverBudget = "Public Codex response exceeds its byte budget.";
constexpr const char* kInvalid = "Invalid public Codex response.";

// The functions host is worked out once, on the first call. An origin that does not parse leaves
// it empty, and the test for an empty host keeps such an address from matching it.
bool isAllowedHost(const std::string& host) {
  static const std::string functionsHost = [] {
    const std::optional<detail::StudyUri> functions =
        detail::parseStudyUri(codex::DiroCodexSettings::functionsOrigin());
    return functions ? functions->host : std::string();
  }();
  return !host.empty() && (host == codex::DiroCodexSettings::libraryHost() || host == functionsHost);
}

// The whole field must be a number: "120" gives 120, while "120 " or "12x" counts as no declared
// length, which leaves the limit to the read itself.
std::optional<std::uint64_t> declaredLength(const DiroApiResponse& response) {
  const std::optional<std::string> field = response.headers().get("Content-Length");
  if (!field) return std::nullopt;
  std::uint64_t length = 0;
  const auto [end, error] = std::from_chars(field->data(), field->data() + field->size(), length);
  if (error != std::errc() || end != field->data() + field->size()) return std::nullopt;
  return length;
}

platform::Task<OrderedJson> fetch(DiroApiSession& session, std::function<void()> checkScope, std::string uri,
                                  std::optional<OrderedJson> body, std::size_t maxBytes) {
  session.check();
  checkScope();
  const std::optional<detail::StudyUri> address = detail::parseStudyUri(uri);
  if (!address || address->scheme != "https" || address->hasUserInfo || !isAllowedHost(address->host)) {
    throw FormatError("Unsupported public Codex origin.");
  }
  accounts::DiroApiRequest request = session.open(body ? "POST" : "GET", uri);
  session.check();
  checkScope();
  request.http.headers.set("accept", "application/json");
  if (body) {
    request.http.contentType = "application/json";
    request.http.body = body->dump();
  }
  auto receiving = session.receive(std::move(request));
  DiroApiResponse response = co_await std::move(receiving);
  session.check();
  checkScope();
  const std::optional<std::uint64_t> length = declaredLength(response);
  // With maxBytes 1000, a declared 1001 fails before the body is read and 1000 goes on.
  if (length && *length > maxBytes) throw FormatError(kOverBudget);
  // Taken now because the response is moved into the read below.
  const int status = response.status();
  std::string bytes;
  try {
    auto reading = session.read(std::move(response), static_cast<std::int64_t>(maxBytes));
    bytes = co_await std::move(reading);
  } catch (const FormatError&) {
    // The session's own "API payload exceeds its byte budget.", in the library's words.
    throw FormatError(kOverBudget);
  }
  session.check();
  checkScope();
  if (status != 200) throw platform::HttpError(platform::HttpFailure::protocol, "Public Codex is unavailable.");
  // A book may be megabytes of JSON: decode it off the main loop.
  auto decode = [bytes = std::move(bytes)]() -> std::optional<OrderedJson> {
    if (!isStrictUtf8(bytes)) return std::nullopt;
    OrderedJson value = platform::parseOrderedJsonOrDiscarded(bytes);
    if (value.is_discarded() || !value.is_object()) return std::nullopt;
    return value;
  };
  auto decoding = platform::runOnWorker(std::move(decode));
  std::optional<OrderedJson> value = co_await std::move(decoding);
  if (!value) throw FormatError(kInvalid);
  co_return std::move(*value);
}

}  // namespace

codex::DiroCodexFetchJson dizododavPublicFetch(DiroApiSession& session, std::function<void()> checkScope) {
  // The session is held by reference and must outlive the returned function; the scope check is
  // copied into each fetch.
  return [&session, checkScope = std::move(checkScope)](std::string uri, std::optional<OrderedJson> body,
                                                        std::size_t maxBytes) {
    return fetch(session, checkScope, std::move(uri), std::move(body), maxBytes);
  };
}

}  // namespace diro::study
