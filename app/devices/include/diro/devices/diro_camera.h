#pragma once

// The rear camera as the camera pages see it.
//
// DiroCameraSession owns at most one capture child at a time: gst-launch-1.0 reading the
// camera's video node and writing JPEG images to its standard output (and, while a video is
// recorded, also encoding the same pictures into an MP4 file). Before every start it links the
// rear sensor in the kernel's media graph with media-ctl and asks a background user of the
// camera (the eye tracker) to let it go. Frames and failure sentences are published on two
// signals; photos are written from the newest frame. Photos ("Pictures/Ostrel Snap") and
// videos ("Videos/Ostrel Video") under HOME are private from their first byte (the photo's
// temporary file is created with mode 600, the capture child runs with umask 077) and never
// overwrite an existing file.
//
// The device paths and sensor names are those of the PinePhone; they are not discovered.
// Everything runs on the main loop. Refusals are StateErrors with the user's sentence:
// "The camera session is closed.", "Media storage is unavailable.", "The camera is already
// starting.", "The camera is not ready yet.", "Video could not be finalized. <last error line>".
//
//   auto session = DiroLinuxCameraSession::create();
//   Subscription frames = session->frames().subscribe([&](const DiroCameraFrame& f) { show(f); });
//   co_await session->startPreview();
//   std::string photo = co_await session->capturePhoto();
//   platform::spawn(session->dispose());

#include <diro/devices/diro_jpeg_frame_decoder.h>
#include <diro/platform/child_process.h>
#include <diro/platform/completer.h>
#include <diro/platform/listener_list.h>
#include <diro/platform/process.h>
#include <diro/platform/signal.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diro::devices {

// One complete JPEG image (480 x 640), start marker to end marker.
struct DiroCameraFrame {
  std::vector<std::uint8_t> bytes;
};

// How a capture child is ended: a preview is terminated; a recording is interrupted first,
// which makes gst-launch-1.0 (-e) finish its MP4 file.
struct DiroCameraChildEnding {
  bool interruptFirst = false;
  platform::Milliseconds interruptGrace{8000};
  platform::Milliseconds terminateGrace{3000};
};

// A started capture child.
class DiroCameraChild {
 public:
  virtual ~DiroCameraChild() = default;
  // Standard output and standard error as they are read, in chunks of any size.
  virtual platform::Signal<std::string_view>& output() = 0;
  virtual platform::Signal<std::string_view>& errorOutput() = 0;
  // Completes with the exit code once the child has ended (128 + the signal when a signal
  // ended it, as a shell reports it).
  virtual platform::Completer<int> exitCode() const = 0;
  // Ends the child as its ending says (SIGKILL after the graces) and answers its exit code.
  virtual platform::Task<int> stop() = 0;
};

// A capture child on a platform::ChildProcess.
class DiroProcessCameraChild final : public DiroCameraChild {
 public:
  // Starts `program` with the application's environment and umask 077. Throws what
  // ChildProcess::start throws.
  static std::unique_ptr<DiroProcessCameraChild> start(const std::filesystem::path& program,
                                                       const std::vector<std::string>& arguments,
                                                       DiroCameraChildEnding ending,
                                                       platform::Clock* clock = nullptr);
  ~DiroProcessCameraChild() override;

  platform::Signal<std::string_view>& output() override { return *output_; }
  platform::Signal<std::string_view>& errorOutput() override { return *errorOutput_; }
  platform::Completer<int> exitCode() const override { return exitCode_; }
  platform::Task<int> stop() override;
  pid_t pid() const { return process_->pid(); }

 private:
  DiroProcessCameraChild() = default;
  // Shared with the process's callbacks, which may run while this object is being replaced.
  std::shared_ptr<platform::Signal<std::string_view>> output_ =
      std::make_shared<platform::Signal<std::string_view>>();
  std::shared_ptr<platform::Signal<std::string_view>> errorOutput_ =
      std::make_shared<platform::Signal<std::string_view>>();
  platform::Completer<int> exitCode_;
  // Last: it goes first, and no callback of it runs afterwards.
  std::unique_ptr<platform::ChildProcess> process_;
};

class DiroCameraSession {
 public:
  virtual ~DiroCameraSession() = default;
  // Every frame of every child, in arrival order.
  virtual platform::Signal<DiroCameraFrame>& frames() = 0;
  // Sentences about a child that ended badly.
  virtual platform::Signal<std::string>& errors() = 0;
  virtual bool isRecording() const = 0;
  // Starts the preview unless a child runs or a recording is set.
  virtual platform::Task<void> startPreview() = 0;
  // Starts the recording child and answers the file it writes (the same while recording).
  virtual platform::Task<std::string> startRecording() = 0;
  // Ends the recording and answers its finalised, secured file; none without a recording.
  virtual platform::Task<std::optional<std::string>> stopRecording() = 0;
  // Saves the newest frame and answers its path.
  virtual platform::Task<std::string> capturePhoto() = 0;
  // Stops everything (a recording is ended and saved); once only, later calls do nothing.
  virtual platform::Task<void> dispose() = 0;
};

struct DiroLinuxCameraSessionDependencies {
  // The user's home; none: HOME as it is now (unset gives "").
  std::optional<std::string> home;
  // Where media-ctl, gst-launch-1.0 and chmod are found; none: the shared resolver.
  const platform::ToolResolver* tools = nullptr;
  // File-name stamps and the children's stop graces; none: the system clock.
  platform::Clock* clock = nullptr;
  // Replaceable steps; none: the real ones (media-ctl, a ChildProcess, chmod).
  std::function<platform::Task<void>()> configure;
  std::function<std::unique_ptr<DiroCameraChild>(const std::filesystem::path& program,
                                                 const std::vector<std::string>& arguments,
                                                 DiroCameraChildEnding ending)>
      start;
  std::function<platform::Task<void>(std::string path)> secure;
};

class DiroLinuxCameraSession final : public DiroCameraSession,
                                     public std::enable_shared_from_this<DiroLinuxCameraSession> {
 public:
  static std::shared_ptr<DiroLinuxCameraSession> create(DiroLinuxCameraSessionDependencies dependencies = {});
  ~DiroLinuxCameraSession() override;

  static std::vector<std::string> previewArguments();
  static std::vector<std::string> recordingArguments(const std::string& path);
  // The three media-ctl argument lists, in the order they are run.
  static std::vector<std::vector<std::string>> rearCameraLinkArguments();
  // `directory`/`base`.`extension`, else with "-1", "-2"... before the dot: the first name
  // that does not exist.
  static std::string availablePath(const std::string& directory, const std::string& base,
                                   const std::string& extension);

  platform::Signal<DiroCameraFrame>& frames() override { return frames_; }
  platform::Signal<std::string>& errors() override { return errors_; }
  bool isRecording() const override { return recordingPath_.has_value(); }
  platform::Task<void> startPreview() override;
  platform::Task<std::string> startRecording() override;
  platform::Task<std::optional<std::string>> stopRecording() override;
  platform::Task<std::string> capturePhoto() override;
  platform::Task<void> dispose() override;

  bool hasChild() const { return child_ != nullptr; }
  bool hasLatestFrame() const { return latestFrame_.has_value(); }
  const std::string& home() const { return home_; }

 private:
  explicit DiroLinuxCameraSession(DiroLinuxCameraSessionDependencies dependencies);

  void ensureUsable() const;
  // Date and time of the session's clock, local: "YYYYMMDD-HHMMSS".
  std::string stamp() const;
  std::string processError(const std::string& message) const;
  platform::Task<void> replace(std::vector<std::string> arguments, DiroCameraChildEnding ending);
  platform::Task<void> stopChild();
  void consume(std::string_view chunk);
  void appendErrorTail(std::string_view chunk);
  void childEnded(std::uint64_t generation, int code);
  platform::Task<void> configureRearCamera();
  platform::Task<void> secure(std::string path);
  std::unique_ptr<DiroCameraChild> startChild(const std::filesystem::path& program,
                                              const std::vector<std::string>& arguments,
                                              DiroCameraChildEnding ending);
  const platform::ToolResolver& tools() const;

  DiroLinuxCameraSessionDependencies dependencies_;
  std::string home_;
  platform::Clock& clock_;
  platform::Signal<DiroCameraFrame> frames_;
  platform::Signal<std::string> errors_;
  DiroJpegFrameDecoder decoder_;
  std::unique_ptr<DiroCameraChild> child_;
  // Which child is current; the exit handler of an older one changes nothing.
  std::uint64_t childGeneration_ = 0;
  platform::Subscription outputSubscription_;
  platform::Subscription errorSubscription_;
  std::optional<DiroCameraFrame> latestFrame_;
  std::string stderrTail_;
  std::optional<std::string> recordingPath_;
  bool starting_ = false;
  bool closed_ = false;
  bool disposeStarted_ = false;
};

}  // namespace diro::devices
