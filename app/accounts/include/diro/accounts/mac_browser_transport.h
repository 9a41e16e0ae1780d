#pragma once

// DiroMacBrowserTransport: the remote browser's transport to a paired desktop host. TLS trusts
// only the pairing's certificate authority, no proxy is ever used, requests carry the identity
// token only (no device proof), every wait is bounded by 15 s and every reply body by 64 KiB.
// A reply that breaks the body rule force-closes the HTTP client for good; close() ends the
// stream, and after close(preserveRequests = true) only DELETE requests still go out (so the
// remote session can be ended).

#include <diro/accounts/browser_host_profile.h>
#include <diro/browser/ostrel_browser_transport.h>
#include <diro/platform/cancellation.h>
#include <diro/platform/completer.h>
#include <diro/platform/http.h>

#include <memory>
#include <optional>
#include <string>

namespace diro::accounts {

inline constexpr platform::Milliseconds kMacBrowserWait{15000};

class DiroMacBrowserTransport final : public browser::OstrelBrowserTransport {
 public:
  // FormatError "Secure Mac browser origin required" unless `origin` is https with a host and
  // nothing but an empty path or "/".
  DiroMacBrowserTransport(std::string origin, DiroBrowserSecurityContext securityContext);
  ~DiroMacBrowserTransport() override;

  platform::Task<std::shared_ptr<browser::OstrelBrowserMessageStream>> connect(
      std::string streamUri, std::string idToken) override;
  platform::Task<platform::Json> request(std::string method, std::string uri, std::string idToken,
                                         std::optional<platform::OrderedJson> body = std::nullopt) override;
  // StateError "Browser disconnected" unless the stream is open and the transport not closed.
  void send(const platform::OrderedJson& message) override;
  platform::Task<void> close(bool preserveRequests = false) override;

  bool isAborted() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace diro::accounts
