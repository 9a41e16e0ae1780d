#pragma once

// DiroEyeTrackingLinux: runs the eye-tracking worker for one page and hands its samples to the
// controller. The worker is python: HOME/.local/share/diro/eye-tracking-venv/bin/python with
// the script HOME/.local/share/diro/eye-tracking-worker.py, with the application's
// environment, never through a shell. Its standard output carries one JSON sample a line
// ({"x", "y", "confidence", "captured_at" in epoch milliseconds, optionally "eye" and "head"
// feature lists}); each standard-error line shorter than 256 characters becomes the status.
//
// Starts and stops run one after another. A running worker holds the camera, so its stop is
// registered in the camera coordination slot, which every camera page awaits first. stop()
// sends SIGTERM and kills the worker 10 s later ("Camera cleanup timed out").
// learnFromTap() runs the worker once with "--learn" and one calibration record on its
// standard input (killed after 3 s; every failure is dropped).

#include <diro/devices/diro_camera_coordination.h>
#include <diro/devices/diro_eye_tracking.h>
#include <diro/platform/child_process.h>
#include <diro/platform/json.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/serial_queue.h>
#include <diro/platform/task.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace diro::devices {

struct DiroEyeTrackingLinuxOptions {
  // None: HOME at construction.
  std::optional<std::string> home;
  // The stop's and the calibration run's time limits; none: the controller's clock.
  platform::Clock* clock = nullptr;
};

class DiroEyeTrackingLinux {
 public:
  explicit DiroEyeTrackingLinux(DiroEyeTrackingController& controller, DiroEyeTrackingLinuxOptions options = {});
  // Clears the camera slot it holds; a running worker is killed with the object.
  ~DiroEyeTrackingLinux();
  DiroEyeTrackingLinux(const DiroEyeTrackingLinux&) = delete;
  DiroEyeTrackingLinux& operator=(const DiroEyeTrackingLinux&) = delete;

  platform::Task<void> start();
  platform::Task<void> stop();
  platform::Task<void> learnFromTap(std::string subject, DiroEyePoint point);
  platform::Task<void> dispose();

  bool running() const { return process_ != nullptr; }
  std::optional<pid_t> workerPid() const;
  std::string scriptPath() const;
  std::string interpreterPath() const;

 private:
  platform::Task<void> startStep();
  platform::Task<void> stopStep();
  platform::Task<void> learnStep(std::string record);
  void registerRelease();
  void onSampleLine(std::uint64_t generation, const std::string& line);
  void onErrorLine(std::uint64_t generation, const std::string& line);
  void onExit(std::uint64_t generation);

  DiroEyeTrackingController& controller_;
  std::string home_;
  platform::Clock& clock_;
  std::shared_ptr<platform::ChildProcess> process_;
  std::uint64_t generation_ = 0;
  bool disposed_ = false;
  std::optional<platform::Json> features_;
  DiroCameraCoordination::Registration registration_ = 0;
  platform::SerialQueue steps_;
  platform::SerialQueue learning_;
  // The worker's callbacks and the release step hold tickets of it, so that none of them
  // reaches this object once it is gone. Declared last: it ends before the members go.
  platform::Lifetime lifetime_;
};

}  // namespace diro::devices
