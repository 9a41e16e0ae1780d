#pragma once

// The conversation with the browser service ("ostrel.browser.v1"): where its calls and a
// session's stream live, and what its capabilities and session replies must say.

#include <diro/platform/json.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace diro::browser {

inline constexpr std::string_view kOstrelBrowserProtocol = "ostrel.browser.v1";
inline constexpr std::int64_t kDefaultServerDownloadLimit = 268435456;
inline constexpr std::int64_t kLargestServerDownloadLimit = 2147483648;

// The service base: https, a host, no user information, query or fragment (a path is
// allowed). FormatError "Secure browser service required" otherwise.
std::string checkBrowserServiceBase(const std::string& base);

// The base with one trailing "/" taken off its path, then "/api/v1/ostrel/browser/" + path.
std::string ostrelBrowserEndpoint(const std::string& base, std::string_view path);
// The stream of a session: its endpoint "sessions/<id>/stream" in the scheme "wss".
std::string ostrelBrowserStreamAddress(const std::string& base, std::string_view sessionId);

// ^[A-Za-z0-9_-]{1,128}$
bool isOstrelSessionId(std::string_view text);

// Whether the capabilities let a session open: the protocol, "available" exactly true and,
// with an OAuth hand-off, "oauthRedirectAvailable" exactly true.
bool acceptsOstrelCapabilities(const platform::Json& capabilities, bool withOAuth);

// The session reply is read in two steps, so that an id that passed its check is kept (and
// the session deleted on closing) even when the rest of the reply is refused.
// The reply's session id; FormatError "Invalid session" unless the protocol and id are right.
std::string readOstrelSessionId(const platform::Json& reply);

struct OstrelSessionTerms {
  bool serverDownloads = false;           // on, for a general session without hand-off
  std::int64_t serverDownloadLimit = 0;   // bytes, when on
  bool extendedKeyboard = false;          // "keyboard" "surfer.keyboard.v1"
  bool scrollAnchor = false;              // "scroll" "surfer.scroll.anchor.v1"
};

// The rest of the reply: FormatError "Invalid download capability" when "serverDownloads" is
// there and not a boolean (in every mode), "Invalid download limit" when downloads are on and
// "serverDownloadMaxBytes" is not a whole number from 1 to 2,147,483,648.
OstrelSessionTerms readOstrelSessionTerms(const platform::Json& reply, bool general,
                                          bool withOAuth);

// A JSON value written as an integer that fits int64 (12.0 is not one).
std::optional<std::int64_t> wholeNumber(const platform::Json& value);

}  // namespace diro::browser
