#pragma once

// A forwarding front for the backend emulators on the loopback HTTPS kit: it answers the
// production host names of the identity, secure-token and functions services (the client's
// exact URLs, rerouted to 127.0.0.1 as with the fake backend) and forwards every request to
// the emulator that serves it, so the client's code runs unchanged:
//
//   https://<identity host>/v1/accounts:signUp?key=K
//       -> http://127.0.0.1:<auth>/identitytoolkit.googleapis.com/v1/accounts:signUp?key=K
//   https://<secure-token host>/v1/token?key=K
//       -> http://127.0.0.1:<auth>/securetoken.googleapis.com/v1/token?key=K
//   https://<functions host>/<name>
//       -> http://127.0.0.1:<functions>/<project>/<region>/<name>
//
//   EmulatorFront front(emulators, hosts, "us-central1");
//   dependencies.makeHttpClient = front.httpClientFactory();

#include <diro/platform/http.h>
#include <diro/platform/lifetime.h>
#include <diro/testing/fake_firebase_backend.h>
#include <diro/testing/firebase_emulators.h>
#include <diro/testing/loopback_https_server.h>

#include <functional>
#include <memory>
#include <string>

namespace diro::testing {

class EmulatorFront {
 public:
  // `hosts` names the three production hosts (its key and project are not used).
  EmulatorFront(const FirebaseEmulators& emulators, FakeFirebaseHosts hosts, std::string region);
  ~EmulatorFront() = default;
  EmulatorFront(const EmulatorFront&) = delete;
  EmulatorFront& operator=(const EmulatorFront&) = delete;

  // Clients that reach the front only.
  std::function<std::shared_ptr<diro::platform::HttpClient>()> httpClientFactory() const {
    return server_.httpClientFactory();
  }
  // Every request the front received, as the client sent it.
  const std::vector<RecordedRequest>& requests() const { return server_.requests(); }
  // The emulator's URL for a request to the front; empty for a host the front does not serve.
  std::string emulatorUrl(const RecordedRequest& request) const;

 private:
  diro::platform::Task<ScriptedResponse> forward(RecordedRequest request);

  FakeFirebaseHosts hosts_;
  std::string region_;
  std::string projectId_;
  std::string authOrigin_;
  std::string functionsOrigin_;
  diro::platform::HttpClient client_;
  LoopbackHttpsServer server_;
  // Cancels the forwarded requests still waiting; declared last, so it ends first.
  diro::platform::Lifetime lifetime_;
};

}  // namespace diro::testing
