/*
 * Stores the dashboard's settings and notifies listeners when an update differs from what is held.
 */
#include <diro/dashboard/dash_presentation.h>

namespace diro::dashboard {

DiroDashPresentation::DiroDashPresentation() = default;

void DiroDashPresentation::update(Settings settings) {
  if (settings == settings_) return;
  settings_ = std::move(settings);
  notifyListeners();
}

}  // namespace diro::dashboard
