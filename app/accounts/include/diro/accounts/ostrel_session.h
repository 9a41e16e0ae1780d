#pragma once

// DiroOstrelSession: the assistant's session of one signed-in user over a transport. It holds
// the local handles of a controlled session (control engine, device settings, hardware, sound
// and sound-glow adapters), each only to close it with the session, and the session's lists.
// Close the session before its transport: closing uses the transport's performance registry.
//
//   DiroOstrelSession session({.transport = transport, .controlEngine = engine,
//                              .sendControlled = controlled, ...});
//   session.close();   // cancels the transport's questions, closes the handles

#include <diro/accounts/ostrel_transport.h>
#include <diro/platform/change_notifier.h>
#include <diro/platform/json.h>
#include <diro/platform/task.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace diro::accounts {

// A local handle the session closes with itself (the control engine, the device settings, the
// hardware handle, the sound adapters); the owning subsystems implement it.
class OstrelSessionHandle {
 public:
  virtual ~OstrelSessionHandle() = default;
  virtual void close() = 0;
};

// A handle that only keeps `held` alive until the session closes, for an object whose close
// does nothing further (the sound and sound-glow adapters of app/sound).
std::shared_ptr<OstrelSessionHandle> ostrelHeldHandle(std::shared_ptr<const void> held);

class DiroOstrelSession : public platform::ChangeNotifier {
 public:
  using ControlledSend = std::function<platform::Task<platform::OrderedJson>(
      platform::OrderedJson request, std::vector<platform::OrderedJson> capabilities)>;

  struct Setup {
    // Gives the cancels, the owner id and the performance registry.
    std::shared_ptr<DiroOstrelTransport> transport;
    // Present exactly when a control engine is.
    ControlledSend sendControlled;
    std::shared_ptr<OstrelSessionHandle> controlEngine;
    std::shared_ptr<OstrelSessionHandle> deviceSettings;
    std::shared_ptr<OstrelSessionHandle> hardware;
    std::shared_ptr<OstrelSessionHandle> soundAdapter;
    std::shared_ptr<OstrelSessionHandle> soundGlowAdapter;
  };

  // ArgumentError "Controlled sessions require a bound phone identity." when the controlled
  // send and the control engine are not given together, or when a local handle is given and
  // the owner id (read once now) is empty.
  explicit DiroOstrelSession(Setup setup);

  // Once: marks the session closed, advances its generations, cancels the transport's chat,
  // Vizudavar and website questions, empties its lists and closes the handles, then notifies.
  // StateError "Ostrel performance coordinator is closed." after its transport was closed.
  void close();
  // close(), then releases the listeners.
  void dispose();

  bool isClosed() const { return closed_; }
  const std::string& ownerId() const { return ownerId_; }
  bool controlled() const { return static_cast<bool>(setup_.sendControlled); }
  const ControlledSend& sendControlled() const { return setup_.sendControlled; }
  std::uint64_t chatGeneration() const { return chatGeneration_; }
  std::uint64_t requestGeneration() const { return requestGeneration_; }

  std::vector<platform::OrderedJson>& actionRecords() { return actionRecords_; }
  std::vector<platform::OrderedJson>& actions() { return actions_; }
  std::vector<platform::OrderedJson>& controlCapabilities() { return controlCapabilities_; }
  std::vector<DiroOstrelMessage>& messages() { return messages_; }

 private:
  Setup setup_;
  std::string ownerId_;
  std::vector<platform::OrderedJson> actionRecords_;
  std::vector<platform::OrderedJson> actions_;
  std::vector<platform::OrderedJson> controlCapabilities_;
  std::vector<DiroOstrelMessage> messages_;
  std::uint64_t chatGeneration_ = 0;
  std::uint64_t requestGeneration_ = 0;
  bool closed_ = false;
};

}  // namespace diro::accounts
