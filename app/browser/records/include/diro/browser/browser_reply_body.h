#pragma once

// The body rule both browser transports apply to every reply: the media type
// "application/json" (parameters ignored), at most 64 KiB gathered as it arrives. Breaking it
// ends all REST use of the transport, so the caller's `breakTransport` runs before the failure.

#include <diro/platform/http.h>
#include <diro/platform/json.h>
#include <diro/platform/task.h>

#include <functional>
#include <optional>
#include <string>

namespace diro::browser {

// The media type without parameters, in lower case.
std::string browserReplyMediaType(const platform::HttpHeaders& headers);

struct BrowserReplyBody {
  int status = 0;
  platform::HttpHeaders headers;
  // The next chunk, or nullopt at the end; throws when the reading fails or is cancelled.
  std::function<platform::Task<std::optional<std::string>>()> nextChunk;
  // Aborts the transport's HTTP client for good; returns whether it had been aborted already
  // (the transport closed meanwhile), which makes the failure "disconnected".
  std::function<bool()> breakTransport;
  // A 2xx that says it has no body (204, or a zero length) may leave out the media type.
  bool bareEmptySuccess = false;
};

// The whole body, or OstrelBrowserFailure "unknown" ("disconnected" when the transport was
// closed meanwhile) after breakTransport ran.
platform::Task<std::string> readBrowserReplyBody(BrowserReplyBody reply);

// A 2xx body as the reply object: empty is {}, otherwise strict UTF-8 JSON of one object;
// anything else OstrelBrowserFailure "unknown".
platform::Json decodeBrowserReplyObject(const std::string& bytes);

}  // namespace diro::browser
