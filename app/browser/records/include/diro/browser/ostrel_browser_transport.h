#pragma once

// OstrelBrowserTransport: the one seam between a remote browser session and the network: REST
// calls and the session's message stream. The hosted service and a paired desktop host each
// have an implementation; both raise OstrelBrowserFailure.

#include <diro/browser/browser_frame_payload.h>
#include <diro/platform/cancellation.h>
#include <diro/platform/json.h>
#include <diro/platform/task.h>

#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace diro::browser {

// A text message as it came, or a binary one.
using OstrelBrowserMessage = std::variant<std::string, DiroBrowserFramePayload>;

// The incoming messages of one session stream, in order.
class OstrelBrowserMessageStream {
 public:
  virtual ~OstrelBrowserMessageStream() = default;
  // The next message, or nullopt once the stream has ended; one reader at a time.
  virtual platform::Task<std::optional<OstrelBrowserMessage>> next(
      platform::CancellationToken cancel = {}) = 0;
};

class OstrelBrowserTransport {
 public:
  virtual ~OstrelBrowserTransport() = default;

  virtual platform::Task<std::shared_ptr<OstrelBrowserMessageStream>> connect(
      std::string streamUri, std::string idToken) = 0;
  // One REST request; the reply's JSON object.
  virtual platform::Task<platform::Json> request(std::string method, std::string uri,
                                                 std::string idToken,
                                                 std::optional<platform::OrderedJson> body = std::nullopt) = 0;
  // One JSON object as a text message on the open stream, its keys in the order given.
  virtual void send(const platform::OrderedJson& message) = 0;
  // Ends the transport; every call waits for the same closing.
  virtual platform::Task<void> close(bool preserveRequests = false) = 0;
};

}  // namespace diro::browser
