#include <diro/accounts/browser_oauth_handoff.h>

#include <diro/accounts/ostrel_shared_helpers.h>
#include <diro/platform/pattern_cache.h>

#include <algorithm>
#include <array>
#include <regex>
#include <string_view>

namespace diro::accounts {
namespace {

// The error codes of an OAuth 2.0 authorization response.
constexpr std::array<std::string_view, 7> kAuthorizationErrors{
    "access_denied",           "invalid_request", "unauthorized_client",
    "unsupported_response_type", "invalid_scope", "server_error",
    "temporarily_unavailable"};

bool printableAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c >= 33 && c <= 126; });
}

[[noreturn]] void invalidCallback() { throw FormatError("Invalid OAuth callback."); }

}  // namespace

void DiroBrowserOAuthRedirect::validate() const {
  std::smatch port;
  bool valid =
      std::regex_match(redirectUri_, port,
                       platform::diroPattern(R"(^http://127\.0\.0\.1:([1-9][0-9]{0,4})/callback$)")) &&
      std::stoul(port[1].str()) <= 65535 &&
      std::regex_match(state_, platform::diroPattern("^[A-Za-z0-9_-]{32,128}$")) &&
      printableAscii(state_);
  if (!valid) throw FormatError("Invalid OAuth handoff.");
}

platform::Json DiroBrowserOAuthRedirect::toJson() const {
  validate();
  return {{"redirectUri", redirectUri_}, {"state", state_}};
}

DiroBrowserOAuthCallback DiroBrowserOAuthCallback::fromMessage(
    const platform::Json& message, const DiroBrowserOAuthRedirect& redirect) {
  redirect.validate();
  if (!message.is_object() || message.size() != 3) invalidCallback();
  auto type = message.find("type");
  auto state = message.find("state");
  if (type == message.end() || *type != "oauth_callback" || state == message.end() ||
      *state != redirect.state()) {
    invalidCallback();
  }
  if (ostrelHasExactKeys(message, {"type", "state", "code"})) {
    const platform::Json& code = message.at("code");
    if (code.is_string()) {
      const std::string& text = code.get_ref<const std::string&>();
      if (!text.empty() && text.size() <= 2048 && printableAscii(text)) {
        return DiroBrowserOAuthCallback(text, std::nullopt, redirect.state());
      }
    }
  } else if (ostrelHasExactKeys(message, {"type", "state", "error"})) {
    const platform::Json& error = message.at("error");
    if (error.is_string() &&
        std::find(kAuthorizationErrors.begin(), kAuthorizationErrors.end(),
                  error.get_ref<const std::string&>()) != kAuthorizationErrors.end()) {
      return DiroBrowserOAuthCallback(std::nullopt, error.get<std::string>(), redirect.state());
    }
  }
  invalidCallback();
}

}  // namespace diro::accounts
