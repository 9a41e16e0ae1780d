/*
 * Starts the controller in dream whatever path it is given, and notifies listeners when a set
 * value differs from the held one.
 */
#include <diro/page_services/appearance.h>

namespace diro::page_services {

platform::Task<std::shared_ptr<DiroAppearanceController>> DiroAppearanceController::restore(
    std::filesystem::path) {
  co_return std::make_shared<DiroAppearanceController>(DiroAppearance::dream);
}

void DiroAppearanceController::setValue(DiroAppearance value) {
  if (value == value_) return;
  value_ = value;
  notifyListeners();
}

}  // namespace diro::page_services
