#pragma once

// The parts of an absolute URI that the browser identity and host pairing check, as written
// (percent-encoding kept), with the host in lower case.

#include <optional>
#include <string>

namespace diro::accounts::detail {

struct BrowserUri {
  std::string scheme;
  std::string host;
  std::optional<int> port;  // as written
  std::string path;
  std::optional<std::string> query;
  bool hasUserInfo = false;
  bool hasFragment = false;

  // The written port, else the scheme's own (443 for https and wss, 80 for http and ws).
  int effectivePort() const;
  // An empty path or "/", no query and no fragment.
  bool isBare() const { return (path.empty() || path == "/") && !query && !hasFragment; }
};

// Nullopt for a text that is not an absolute URI.
std::optional<BrowserUri> parseBrowserUri(const std::string& text);

}  // namespace diro::accounts::detail
