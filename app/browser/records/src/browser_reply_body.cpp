/*
 * Gathers a reply body chunk by chunk under the media type and size rules, and separately turns a
 * successful body into a JSON object. Gathering breaks the transport before it throws; decoding
 * throws without touching the transport.
 */
#include <diro/browser/browser_reply_body.h>

#include <diro/browser/browser_json_body_collector.h>
#include <diro/browser/ostrel_browser_failure.h>

#include <glib.h>

#include <algorithm>
#include <cctype>

namespace diro::browser {

std::string browserReplyMediaType(const platform::HttpHeaders& headers) {
  std::string type = headers.get("Content-Type").value_or("");
  // With no ";" the whole value is kept. " Application/JSON ; charset=utf-8" ends up as
  // "application/json", and a blank or absent header as an empty text.
  type = type.substr(0, type.find(';'));
  type.erase(0, type.find_first_not_of(" \t"));
  type.erase(type.find_last_not_of(" \t") + 1);
  std::transform(type.begin(), type.end(), type.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return type;
}

platform::Task<std::string> readBrowserReplyBody(BrowserReplyBody reply) {
  const bool json = browserReplyMediaType(reply.headers) == "application/json";
  // Returns without calling nextChunk. A success with neither status 204 nor a length of exactly
  // "0" still needs the media type.
  if (!json && reply.bareEmptySuccess && reply.status >= 200 && reply.status <= 299 &&
      (reply.status == 204 || reply.headers.get("Content-Length") == std::optional<std::string>("0"))) {
    co_return "";
  }
  if (!json) {
    const bool closedMeanwhile = reply.breakTransport();
    throw OstrelBrowserFailure::fromCode(closedMeanwhile ? "disconnected" : "unknown");
  }
  DiroBrowserJsonBodyCollector collector;
  bool broken = false;
  try {
    while (true) {
      platform::Task<std::optional<std::string>> reading = reply.nextChunk();
      std::optional<std::string> chunk = co_await std::move(reading);
      if (!chunk) break;
      collector.addOwned(std::move(*chunk));
    }
  } catch (...) {
    // A read error, a cancellation and an oversized body all end here; the original error is
    // dropped, and breakTransport's answer alone picks the code.
    broken = true;
  }
  if (broken) {
    const bool closedMeanwhile = reply.breakTransport();
    throw OstrelBrowserFailure::fromCode(closedMeanwhile ? "disconnected" : "unknown");
  }
  co_return collector.takeBytes();
}

platform::Json decodeBrowserReplyObject(const std::string& bytes) {
  if (bytes.empty()) return platform::Json::object();
  if (!g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr)) {
    throw OstrelBrowserFailure::fromCode("unknown");
  }
  platform::Json decoded = platform::parseJsonOrDiscarded(bytes);
  // An array, a number or a text is valid JSON but is refused here as well.
  if (!decoded.is_object()) throw OstrelBrowserFailure::fromCode("unknown");
  return decoded;
}

}  // namespace diro::browser
