#pragma once

// DiroNativeBrowserPolicy: turns what the user typed into an address bar into an HTTPS
// address, or into a web search on the default search endpoint (the build setting
// DIRO_WEB_SEARCH_ENDPOINT).

#include <string>
#include <string_view>

namespace diro::devices {

class DiroNativeBrowserPolicy {
 public:
  // The build's web search endpoint (an https address; only its host is used).
  static const std::string& defaultSearchEndpoint();

  // The address to open. FormatError "Invalid address." for empty text, text over 2,048
  // characters or a dotted name that does not make an allowed address; "Unsupported
  // address." for an address with another scheme or with user information.
  static std::string normalize(std::string_view text);
  static std::string normalize(std::string_view text, std::string_view searchEndpoint);

  // Scheme https, a host, and no user information.
  static bool allows(std::string_view address);
};

}  // namespace diro::devices
