#pragma once

// Opening a public web address in the computer's own browser, by starting the system's opener
// program (never through a shell). Only http and https addresses with a host, without user
// information and without control characters are handed over; anything else is refused before
// a process starts, so a link from a page can never smuggle options or other schemes to the
// opener.
//
//   co_await openKaeloDashSourceWebsite("https://example.org/news");
//
// Failures: ArgumentError "Choose a public web address." (refused address, nothing started);
// UnsupportedError "No computer browser is configured." (unknown system, nothing started);
// StateError "Your computer browser could not open this address." (the opener ended with a
// non-zero status or by a signal); the run's own start failure (platform::ToolNotFound when
// xdg-open is not installed, ProcessStartError when it could not be started).

#include <diro/platform/process.h>
#include <diro/platform/task.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace diro::dashboard {

// No opener program is known for the operating system asked for.
class UnsupportedError : public std::logic_error {
 public:
  explicit UnsupportedError(const std::string& message) : std::logic_error(message) {}
};

// The opener program could not be started at all.
class ProcessStartError : public std::runtime_error {
 public:
  explicit ProcessStartError(const std::string& message) : std::runtime_error(message) {}
};

// Starts `executable` with `arguments` and answers when it has finished.
using WebsiteOpenerRun = std::function<platform::Task<platform::ProcessResult>(
    std::string executable, std::vector<std::string> arguments)>;

struct WebsiteOpenerOptions {
  // "linux", "macos" or "windows"; any other name has no browser.
  std::string operatingSystem = "linux";
  // None starts the executable directly and waits for it (a start failure throws
  // ProcessStartError).
  WebsiteOpenerRun run;
  // Where "xdg-open" is found on Linux; none is the application's resolver.
  const platform::ToolResolver* tools = nullptr;
};

// Whether `uri` is an address the openers hand to a browser.
bool isKaeloDashPublicWebAddress(const std::string& uri);

platform::Task<void> openKaeloDashCustomerWebsite(std::string uri, WebsiteOpenerOptions options = {});

// The same with every default: the link handler of pages that show outside links.
platform::Task<void> openKaeloDashSourceWebsite(std::string uri);

}  // namespace diro::dashboard
