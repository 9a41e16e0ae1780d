/*
 * Turns a stream of gaze samples into one active target. A sample has to pass the quality and time
 * checks and fall inside a target, and hits have to stay on that target for the dwell time before
 * it becomes active. Tracking counts only while the stored preference has enabled it, and changes
 * reach the page through listener notifications.
 */
#include <diro/devices/diro_eye_tracking.h>

#include <diro/platform/json.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace diro::devices {
namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;

constexpr milliseconds kSampleLifetime{500};
constexpr milliseconds kFutureTolerance{100};
constexpr milliseconds kDwell{700};

}  // namespace

std::filesystem::path DiroEyeTrackingController::defaultPreferenceFile() {
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.local/share/diro/eye-tracking.json";
}

DiroEyeTrackingController::DiroEyeTrackingController(DiroEyeTrackingOptions options)
    : preferenceFile_(options.preferenceFile ? *options.preferenceFile : defaultPreferenceFile()),
      clock_(options.clock ? *options.clock : platform::systemClock()) {}

DiroEyeTrackingController::~DiroEyeTrackingController() = default;

DiroEyeTrackingController& DiroEyeTrackingController::shared() {
  // Allocated and not deleted, so the controller is still there while other statics are destroyed
  // at exit.
  static DiroEyeTrackingController* controller = new DiroEyeTrackingController();
  return *controller;
}

platform::Task<void> DiroEyeTrackingController::load() {
  if (!loadStarted_) {
    // Set before reading, so a later load does not read again, even when the file turned out
    // unreadable.
    loadStarted_ = true;
    readPreference();
  }
  co_return;
}

void DiroEyeTrackingController::readPreference() {
  std::error_code error;
  const bool exists = std::filesystem::exists(preferenceFile_, error);
  bool readable = true;
  if (exists) {
    std::ifstream file(preferenceFile_, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    if (!file) {
      readable = false;
    } else {
      const platform::Json value = platform::parseJsonOrDiscarded(text.str());
      if (value.is_discarded()) {
        readable = false;
      } else {
        const auto member = value.is_object() ? value.find("enabled") : value.end();
        // Nothing but a JSON true enables tracking. A missing member, 1 or "true" reads as off,
        // without the unavailable status.
        enabled_ = value.is_object() && member != value.end() && member->is_boolean() && member->get<bool>();
      }
    }
  }
  loaded_ = true;
  if (!readable) {
    enabled_ = false;
    setStatus("Preference unavailable; tracking off");
  } else {
    setStatus(enabled_ ? "Waiting for Rorade Zizer" : "Off");
  }
  // setStatus stays silent when the text is unchanged, so this call is what reliably announces
  // loaded_.
  notifyListeners();
}

void DiroEyeTrackingController::setStatus(const std::string& status) {
  if (status == status_) return;
  status_ = status;
  notifyListeners();
}

void DiroEyeTrackingController::suspend() {
  candidate_.reset();
  candidateSince_.reset();
  lastAccepted_.reset();
  if (activeTarget_) {
    activeTarget_.reset();
    notifyListeners();
  }
}

void DiroEyeTrackingController::expire() {
  // The age counts from capture, not arrival: a hit captured at 1000 ms expires at 1500 ms. With
  // no accepted hit yet, this suspends at once.
  if (lastAccepted_ && clock_.now() - *lastAccepted_ < kSampleLifetime) return;
  suspend();
}

void DiroEyeTrackingController::updateTargets(DiroEyeTargets targets) {
  bool changed = targets.size() != targets_.size();
  for (const auto& [id, rect] : targets) {
    if (changed) break;
    for (const auto& [storedId, stored] : targets_) {
      if (storedId == id && !(stored == rect)) changed = true;
    }
  }
  // Dwell collected against the old rectangles says nothing about the new ones, so it starts over.
  if (changed) suspend();
  targets_ = std::move(targets);
}

void DiroEyeTrackingController::ingest(const DiroEyeSample& sample) {
  const auto now = clock_.now();
  expire();
  const auto age = duration_cast<milliseconds>(now - sample.capturedAt);
  // A capture time ahead of the clock gives a negative age and would pass the lifetime test, hence
  // the separate tolerance: 80 ms ahead is accepted, 150 ms is not. Equal capture times pass; an
  // older one than the last hit does not.
  const bool accepted = enabled_ && std::isfinite(sample.point.x) && std::isfinite(sample.point.y) &&
                        std::isfinite(sample.confidence) && sample.confidence >= 0.8 && sample.confidence <= 1.0 &&
                        age < kSampleLifetime && sample.capturedAt <= now + kFutureTolerance &&
                        (!lastAccepted_ || sample.capturedAt >= *lastAccepted_);
  if (!accepted) {
    expire();
    candidate_.reset();
    candidateSince_.reset();
    return;
  }
  const std::string* hit = nullptr;
  for (const auto& [id, rect] : targets_) {
    if (rect.contains(sample.point)) {
      hit = &id;
      break;
    }
  }
  if (!hit) {
    // A miss ends the dwell but does not refresh lastAccepted_, so the active target survives a
    // short glance away until the last hit expires.
    candidate_.reset();
    candidateSince_.reset();
    expire();
    return;
  }
  lastAccepted_ = sample.capturedAt;
  // Dwell runs on arrival time. A first hit at 0 ms activates the target with a hit at 700 ms,
  // provided the hits between keep it from expiring.
  if (candidate_ != *hit) {
    candidate_ = *hit;
    candidateSince_ = now;
  }
  if (duration_cast<milliseconds>(now - *candidateSince_) >= kDwell && activeTarget_ != *hit) {
    activeTarget_ = *hit;
    notifyListeners();
  }
}

}  // namespace diro::devices
