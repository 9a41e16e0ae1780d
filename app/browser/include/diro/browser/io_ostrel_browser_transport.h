#pragma once

// IoOstrelBrowserTransport: the remote browser's transport to the hosted browser service.
// Every REST request and the stream upgrade carry a device grant made for exactly that request;
// the stream's grant is leased: renewed over the stream itself ("device_auth", confirmed by
// "device_auth_ok") at half its life, and the wire ends with close code 1008 when the grant
// runs out, a renewal fails or a confirmation is wrong. Each step of a request is bounded by
// 15 s and every reply body by 64 KiB; a reply that breaks the body rule aborts the HTTP client
// for good. After close(preserveRequests = true) only DELETE requests still go out.

#include <diro/accounts/browser_device_identity.h>
#include <diro/browser/ostrel_browser_transport.h>
#include <diro/platform/http.h>
#include <diro/platform/timer.h>
#include <diro_engine/binary_messenger.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::browser {

inline constexpr platform::Milliseconds kBrowserTransportWait{15000};
// The largest stream message read at all: a frame image is at most 512 KiB, and the session
// refuses anything between that and this bound itself.
inline constexpr std::size_t kBrowserStreamMessageLimit = 1024 * 1024;

struct IoOstrelBrowserTransportOptions {
  // Signs every request; by default an authorizer with 60-second grants over the platform's
  // device key store (see attachPlatformMessenger).
  std::shared_ptr<accounts::BrowserDeviceAuthorizer> deviceAuthorization;
  // By default a new client bounding each connection to 15 s.
  std::shared_ptr<platform::HttpClient> httpClient;
  // A fresh identity token for each grant renewal; by default the token given to connect().
  std::function<platform::Task<std::string>()> tokenForRenewal;
  // The lease's timers and the body's time limit; the system clock when null.
  platform::Clock* clock = nullptr;
};

class IoOstrelBrowserTransport final : public OstrelBrowserTransport {
 public:
  using Options = IoOstrelBrowserTransportOptions;


  explicit IoOstrelBrowserTransport(Options options = {});
  ~IoOstrelBrowserTransport() override;

  platform::Task<std::shared_ptr<OstrelBrowserMessageStream>> connect(std::string streamUri,
                                                                      std::string idToken) override;
  platform::Task<platform::Json> request(std::string method, std::string uri, std::string idToken,
                                         std::optional<platform::OrderedJson> body = std::nullopt) override;
  // StateError "Browser disconnected" (and the wire ends) unless the stream is open under a
  // live grant.
  void send(const platform::OrderedJson& message) override;
  platform::Task<void> close(bool preserveRequests = false) override;

  bool isClosed() const;
  bool isAborted() const;

  // The engine's messenger whose "diro/protected_device" channel signs the default grants;
  // without it the default authorizer has no key store and every request is refused with
  // "device_identity_unavailable".
  static void attachPlatformMessenger(std::optional<engine::MessengerEndpoint> endpoint);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace diro::browser
