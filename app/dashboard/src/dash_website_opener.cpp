/*
 * Opens a web address in the computer's browser through the platform's own opener command. The
 * address is checked first, then a command is chosen by operating system and run, and each kind of
 * failure is thrown as its own error type.
 */
#include <diro/dashboard/dash_website_opener.h>

#include <diro/platform/errors.h>
#include <diro/platform/text_helpers.h>

#include <glib.h>

#include <memory>

namespace diro::dashboard {
namespace {

constexpr const char* kRefused = "Choose a public web address.";

bool holdsControlCharacter(const std::string& text) {
  // Read as unsigned, so UTF-8 bytes of 128 and up aren't taken for negative numbers below 32.
  for (unsigned char c : text) {
    if (c < 32 || c == 127) return true;
  }
  return false;
}

// A GUri is reference counted, so it is released with unref, not delete.
struct UriDeleter {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};

platform::Task<platform::ProcessResult> runDirectly(std::string executable,
                                                    std::vector<std::string> arguments) {
  platform::Task<platform::ProcessResult> running =
      platform::runProcess(executable, std::move(arguments));
  platform::ProcessResult result = co_await std::move(running);
  // A failed start becomes an exception here; other outcomes go back for the caller to judge.
  if (result.outcome == platform::ProcessOutcome::failedToStart) {
    throw ProcessStartError("The opener " + executable + " could not be started: " + result.failure);
  }
  co_return result;
}

}  // namespace

bool isKaeloDashPublicWebAddress(const std::string& uri) {
  // This must come before parsing: it covers the whole string, while g_uri_parse stops at the
  // first zero byte.
  if (holdsControlCharacter(uri)) return false;
  std::unique_ptr<GUri, UriDeleter> parsed(g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr));
  if (!parsed) return false;
  const char* scheme = g_uri_get_scheme(parsed.get());
  std::string lowered = platform::diroLowerCased(scheme ? scheme : "");
  if (lowered != "https" && lowered != "http") return false;
  const char* host = g_uri_get_host(parsed.get());
  if (host == nullptr || *host == '\0') return false;
  const char* userInfo = g_uri_get_userinfo(parsed.get());
  // An address with a name before the host, in the form name@host, is refused.
  return userInfo == nullptr || *userInfo == '\0';
}

// The address is taken by value, so it stays alive in the coroutine while the opener runs.
platform::Task<void> openKaeloDashCustomerWebsite(std::string uri, WebsiteOpenerOptions options) {
  if (!isKaeloDashPublicWebAddress(uri)) throw ArgumentError(kRefused);
  std::string executable;
  std::vector<std::string> arguments;
  if (options.operatingSystem == "linux") {
    const platform::ToolResolver& tools =
        options.tools ? *options.tools : platform::ToolResolver::shared();
    executable = tools.require("xdg-open").string();
    arguments = {uri};
  } else if (options.operatingSystem == "macos") {
    executable = "/usr/bin/open";
    arguments = {uri};
  } else if (options.operatingSystem == "windows") {
    executable = "rundll32.exe";
    arguments = {"url.dll,FileProtocolHandler", uri};
  } else {
    throw UnsupportedError("No computer browser is configured.");
  }
  // A runner given in the options replaces the real process launch.
  WebsiteOpenerRun run = options.run ? options.run : WebsiteOpenerRun(runDirectly);
  platform::Task<platform::ProcessResult> running = run(std::move(executable), std::move(arguments));
  platform::ProcessResult result = co_await std::move(running);
  if (!result.ok()) throw StateError("Your computer browser could not open this address.");
}

platform::Task<void> openKaeloDashSourceWebsite(std::string uri) {
  return openKaeloDashCustomerWebsite(std::move(uri));
}

}  // namespace diro::dashboard
