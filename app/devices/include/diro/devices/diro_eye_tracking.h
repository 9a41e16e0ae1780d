#pragma once

// DiroEyeTrackingController: the process-wide state of the experimental gaze selection: the
// user's on/off preference (read from HOME/.local/share/diro/eye-tracking.json, member
// "enabled" exactly true), a status sentence, the targets the page measured, and the rules
// that turn gaze samples into one active target.
//
// A sample counts only when tracking is on, its point is finite, its confidence lies in
// 0.8..1.0, it is less than 500 ms old, not more than 100 ms ahead of the application clock
// and not older than the last accepted one. A target becomes active after 700 ms of accepted
// samples on it; the active target goes on suspend(): 500 ms without an accepted sample
// (expire()), changed targets, the worker's stop or end. Rectangles and points are fractions
// of the screen (0..1 on each axis); a rectangle holds left <= x < right, top <= y < bottom.

#include <diro/platform/change_notifier.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace diro::devices {

struct DiroEyePoint {
  double x = 0;
  double y = 0;
};

struct DiroEyeRect {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;

  bool contains(DiroEyePoint point) const {
    return left <= point.x && point.x < right && top <= point.y && point.y < bottom;
  }
  bool operator==(const DiroEyeRect&) const = default;
};

struct DiroEyeSample {
  DiroEyePoint point;
  double confidence = 0;
  std::chrono::system_clock::time_point capturedAt;
};

// Targets in the page's order: the first that holds a point wins.
using DiroEyeTargets = std::vector<std::pair<std::string, DiroEyeRect>>;

struct DiroEyeTrackingOptions {
  // None: HOME + "/.local/share/diro/eye-tracking.json" (HOME empty when unset).
  std::optional<std::filesystem::path> preferenceFile;
  // The application clock; none: the system clock.
  platform::Clock* clock = nullptr;
};

class DiroEyeTrackingController : public platform::ChangeNotifier {
 public:
  explicit DiroEyeTrackingController(DiroEyeTrackingOptions options = {});
  ~DiroEyeTrackingController() override;

  // The process-wide controller, made on first use.
  static DiroEyeTrackingController& shared();
  static std::filesystem::path defaultPreferenceFile();

  // Reads the preference once; later calls find it read.
  platform::Task<void> load();
  void setStatus(const std::string& status);
  void updateTargets(DiroEyeTargets targets);
  void ingest(const DiroEyeSample& sample);
  void expire();
  void suspend();

  bool enabled() const { return enabled_; }
  bool loaded() const { return loaded_; }
  const std::string& status() const { return status_; }
  const std::optional<std::string>& activeTarget() const { return activeTarget_; }
  const std::optional<std::string>& candidate() const { return candidate_; }
  const DiroEyeTargets& targets() const { return targets_; }
  platform::Clock& clock() const { return clock_; }

 private:
  void readPreference();

  std::filesystem::path preferenceFile_;
  platform::Clock& clock_;
  bool loadStarted_ = false;
  bool loaded_ = false;
  bool enabled_ = false;
  std::string status_ = "Off";
  std::optional<std::string> activeTarget_;
  DiroEyeTargets targets_;
  std::optional<std::string> candidate_;
  std::optional<std::chrono::system_clock::time_point> candidateSince_;
  std::optional<std::chrono::system_clock::time_point> lastAccepted_;
};

}  // namespace diro::devices
