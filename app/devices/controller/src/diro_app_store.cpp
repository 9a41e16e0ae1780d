#include <diro/devices/diro_app_store.h>

namespace diro::devices {

DiroAppsController::DiroAppsController(std::shared_ptr<DiroLinuxAppsService> service)
    : service_(std::move(service)) {}

DiroAppsController::~DiroAppsController() { dispose(); }

void DiroAppsController::dispose() {
  lifetime_.end();
  platform::ChangeNotifier::dispose();
}

void DiroAppsController::notify() {
  if (!lifetime_.ended()) notifyListeners();
}

platform::Task<void> DiroAppsController::refresh() {
  if (lifetime_.ended()) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  auto service = service_;
  std::vector<DiroLinuxApp> listed;
  try {
    listed = co_await service->listInstalled();
  } catch (const std::exception&) {
    if (!ticket.holds() || inventoryError_ == kListingFailure) co_return;
    inventoryError_ = kListingFailure;
    notify();
    co_return;
  }
  if (!ticket.holds() || listed == nativeApps_) co_return;
  nativeApps_ = std::move(listed);
  notify();
}

platform::Task<void> DiroAppsController::launch(DiroLinuxApp app) {
  if (launching_ || lifetime_.ended()) co_return;
  platform::LifetimeTicket ticket = lifetime_.ticket();
  auto service = service_;
  launching_ = true;
  inventoryError_ = "Opening " + app.title + ". Close the app to return to Orvonix OS.";
  notify();
  bool opened = true;
  try {
    co_await service->launch(app.id);
  } catch (const std::exception&) {
    opened = false;
  }
  if (!ticket.holds()) co_return;
  if (opened) {
    inventoryError_.reset();
  } else {
    inventoryError_ = "Could not open " + app.title + ".";
  }
  launching_ = false;
  platform::Task<void> refreshing = refresh();
  co_await std::move(refreshing);
  if (ticket.holds()) notify();
}

}  // namespace diro::devices
