#pragma once

// Web addresses as the remote browser checks them: the parts of an absolute address as written
// (percent-encoding kept, host in lower case), and the rule every address shown or opened in a
// general session must pass.

#include <optional>
#include <string>
#include <string_view>

namespace diro::browser {

struct BrowserAddress {
  std::string scheme;  // lower case
  std::optional<std::string> userInfo;
  std::string host;  // lower case; an IPv6 literal without its brackets
  std::optional<int> port;
  std::string path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  // Nullopt for a text that is not an absolute address.
  static std::optional<BrowserAddress> parse(std::string_view text);
};

// A public web address: https, no user information, no port but 443, a host that is a dotted
// DNS name (no IP literal, no trailing dot, no "%", only a-z 0-9 . -), not a local name
// ("localhost", "local", "internal", "lan", "home", "test", "invalid" or below one of them),
// every label 1 to 63 characters without a leading or trailing "-".
bool allowsPublicBrowserUrl(std::string_view address);
// The host part of that rule, for a host already in lower case.
bool allowsPublicBrowserHost(std::string_view host);

}  // namespace diro::browser
