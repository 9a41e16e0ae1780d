#pragma once

// The WebSocket upgrade (RFC 6455) made by hand on a TLS connection to a paired host: the
// answer's status, accept key and Upgrade header are checked here, and a refused upgrade's
// head and body are handed back so the caller can read the host's error.

#include <diro/accounts/browser_host_profile.h>
#include <diro/platform/cancellation.h>
#include <diro/platform/http.h>
#include <diro/platform/task.h>

#include <optional>
#include <string>
#include <vector>

namespace diro::accounts::detail {

struct UpgradeRefusal {
  int status = 0;
  platform::HttpHeaders headers;
  // Reads the rest of the answer's body: at most `limit` bytes, else nullopt.
  std::function<platform::Task<std::optional<std::string>>(std::size_t limit)> readBody;
};

struct UpgradeResult {
  std::optional<platform::WebSocket> socket;  // when the host accepted
  std::optional<UpgradeRefusal> refusal;      // otherwise
};

struct UpgradeRequest {
  std::string url;  // https:// form of the stream address
  std::string host;
  int port = 0;
  std::string target;  // path and query
  std::string idToken;
  DiroBrowserSecurityContext trust;
  platform::CancellationToken cancel;
  platform::Milliseconds wait{15000};
};

// Connects (no proxy), sends the upgrade with a fresh key and reads the answer's head, each
// step within `wait`; HttpError (timedOut, connection, tls) or OperationCancelled otherwise.
platform::Task<UpgradeResult> upgradeToWebSocket(UpgradeRequest request);

// The Sec-WebSocket-Accept a server owes for `key`.
std::string webSocketAccept(const std::string& key);

}  // namespace diro::accounts::detail
