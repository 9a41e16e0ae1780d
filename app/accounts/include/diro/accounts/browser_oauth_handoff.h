#pragma once

// The OAuth hand-off through the remote browser. The provider's redirect to the phone's
// loopback address never reaches the phone (the page is rendered remotely), so the remote
// service stops there and reports the result as an "oauth_callback" stream message.
// DiroBrowserOAuthRedirect is what the requesting app hands the browser; DiroBrowserOAuthCallback
// is the checked answer.

#include <diro/platform/json.h>

#include <optional>
#include <string>

namespace diro::accounts {

class DiroBrowserOAuthRedirect {
 public:
  DiroBrowserOAuthRedirect(std::string redirectUri, std::string state)
      : redirectUri_(std::move(redirectUri)), state_(std::move(state)) {}

  const std::string& redirectUri() const { return redirectUri_; }
  const std::string& state() const { return state_; }

  // FormatError "Invalid OAuth handoff." unless the address is
  // http://127.0.0.1:<1..65535>/callback and the state 32..128 of [A-Za-z0-9_-].
  void validate() const;
  // {"redirectUri", "state"}, after validate().
  platform::Json toJson() const;

 private:
  std::string redirectUri_;
  std::string state_;
};

class DiroBrowserOAuthCallback {
 public:
  // The answer a decoded "oauth_callback" message gives for `redirect`; FormatError
  // "Invalid OAuth callback." for any message that is not exactly one.
  static DiroBrowserOAuthCallback fromMessage(const platform::Json& message,
                                              const DiroBrowserOAuthRedirect& redirect);

  // Exactly one of the two is present.
  const std::optional<std::string>& code() const { return code_; }
  const std::optional<std::string>& error() const { return error_; }
  const std::string& state() const { return state_; }

 private:
  DiroBrowserOAuthCallback(std::optional<std::string> code, std::optional<std::string> error,
                           std::string state)
      : code_(std::move(code)), error_(std::move(error)), state_(std::move(state)) {}

  std::optional<std::string> code_;
  std::optional<std::string> error_;
  std::string state_;
};

}  // namespace diro::accounts
