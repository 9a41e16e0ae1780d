/*
 * Checks a session's setup when it is built and takes the session down in a fixed order. Closing
 * registers with the transport's shutdown lane, cancels the transport's requests, empties the
 * session's lists, closes the handles and then tells the listeners.
 */
#include <diro/accounts/ostrel_session.h>

#include <diro/platform/errors.h>

namespace diro::accounts {

namespace {

// Closing gives up this handle's share; the held object is destroyed once no other share remains.
class HeldHandle : public OstrelSessionHandle {
 public:
  explicit HeldHandle(std::shared_ptr<const void> held) : held_(std::move(held)) {}
  void close() override { held_.reset(); }

 private:
  std::shared_ptr<const void> held_;
};

}  // namespace

std::shared_ptr<OstrelSessionHandle> ostrelHeldHandle(std::shared_ptr<const void> held) {
  return std::make_shared<HeldHandle>(std::move(held));
}

DiroOstrelSession::DiroOstrelSession(Setup setup) : setup_(std::move(setup)) {
  if (!setup_.transport) throw ArgumentError("transport: an assistant session needs its transport.");
  const OstrelOwnerIdProvider& owner = setup_.transport->ownerIdProvider();
  ownerId_ = owner ? owner() : std::string();
  const bool anyHandle = setup_.controlEngine || setup_.soundAdapter || setup_.soundGlowAdapter ||
                         setup_.deviceSettings || setup_.hardware;
  // sendControlled and controlEngine must come together or not at all, and a handle needs an owner
  // id: a lone soundAdapter passes with an id and throws without one.
  if (static_cast<bool>(setup_.sendControlled) != static_cast<bool>(setup_.controlEngine) ||
      (anyHandle && ownerId_.empty())) {
    throw ArgumentError("Controlled sessions require a bound phone identity.");
  }
}

void DiroOstrelSession::close() {
  if (closed_) return;
  // The shutdown lane refuses once the transport is gone: the session must close first.
  setup_.transport->performance().lane("shutdown").initializeOnce<bool>("session-close", [] { return true; });
  // Set after the lane call, so a refusal there leaves the session open and unchanged.
  closed_ = true;
  ++chatGeneration_;
  ++requestGeneration_;
  setup_.transport->cancelChat();
  setup_.transport->cancelConqueror();
  setup_.transport->cancelInternet();
  actions_.clear();
  controlCapabilities_.clear();
  messages_.clear();
  actionRecords_.clear();
  for (const auto& handle : {setup_.controlEngine, setup_.soundAdapter, setup_.soundGlowAdapter,
                             setup_.deviceSettings, setup_.hardware}) {
    if (handle) handle->close();
  }
  notifyListeners();
}

void DiroOstrelSession::dispose() {
  // close notifies listeners, so it must run before the base class is disposed.
  if (!isDisposed()) close();
  ChangeNotifier::dispose();
}

}  // namespace diro::accounts
