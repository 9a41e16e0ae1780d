#include <diro/rings/daily_activity_reporter.h>

namespace diro::rings {

DiroDailyActivityReporter::DiroDailyActivityReporter(
    BackendCaller call, std::function<std::optional<std::string>()> currentUid,
    std::function<bool()> isSignedIn,
    std::function<std::optional<std::filesystem::path>(const std::string&)> usageFile)
    : call_(std::move(call)), currentUid_(std::move(currentUid)), isSignedIn_(std::move(isSignedIn)),
      usageFile_(std::move(usageFile)) {}

void DiroDailyActivityReporter::observeAuthentication() {
  if (lifetime_.ended()) return;
  owner_ = isSignedIn_() ? currentUid_() : std::nullopt;
}

void DiroDailyActivityReporter::observePointer(bool continuous, bool nativeSurface) {
  if (lifetime_.ended() || !foreground_ || !isSignedIn_()) return;
  ++interactions_;
  if (continuous) ++continuousInteractions_;
  if (nativeSurface) ++nativeSurfaceInteractions_;
}

void DiroDailyActivityReporter::setEnabled(bool foreground, bool inactive) {
  foreground_ = foreground;
  inactive_ = inactive;
}

void DiroDailyActivityReporter::dispose() { lifetime_.end(); }

}  // namespace diro::rings
