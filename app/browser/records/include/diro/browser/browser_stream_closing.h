#pragma once

// What both browser transports share about ending: the first close() closes the stream
// normally (when it is open) and keeps that closing, so every later call waits for the same
// result; and a refused upgrade's body read as one chunk for the reply body rule.

#include <diro/browser/browser_json_body_collector.h>
#include <diro/platform/completer.h>
#include <diro/platform/http.h>
#include <diro/platform/task.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::browser {

class BrowserStreamClosing {
 public:
  platform::Task<void> close(const std::shared_ptr<platform::WebSocket>& socket, const char* label) {
    if (!closing_) {
      closing_.emplace();
      if (socket && socket->isOpen()) {
        platform::spawn(closeNormally(socket, *closing_), label);
      } else {
        closing_->tryComplete();
      }
    }
    return waitFor(*closing_);
  }

 private:
  static platform::Task<void> closeNormally(std::shared_ptr<platform::WebSocket> socket,
                                            platform::Completer<void> closed) {
    try {
      platform::Task<void> closing = socket->close();
      co_await std::move(closing);
    } catch (...) {
      // A stream that fails to close is closed as far as the transport is concerned.
    }
    closed.tryComplete();
  }
  static platform::Task<void> waitFor(platform::Completer<void> closed) { co_await closed; }

  std::optional<platform::Completer<void>> closing_;
};

// The chunks of a refused upgrade's body: all of it at once, then the end. A body past the
// limit comes back one byte too large, so the body rule refuses it like any other.
inline std::function<platform::Task<std::optional<std::string>>()> refusedUpgradeBody(
    std::function<platform::Task<std::optional<std::string>>(std::size_t)> readBody) {
  auto taken = std::make_shared<bool>(false);
  return [readBody = std::move(readBody), taken]() -> platform::Task<std::optional<std::string>> {
    if (*taken) co_return std::nullopt;
    *taken = true;
    platform::Task<std::optional<std::string>> rest = readBody(kBrowserBodyLimit);
    std::optional<std::string> body = co_await std::move(rest);
    if (!body) co_return std::string(kBrowserBodyLimit + 1, '\0');
    co_return body;
  };
}

}  // namespace diro::browser
