/*
 * Runs the rear camera through child processes: media-ctl sets up the links, then a gst-launch-1.0
 * pipeline writes JPEG pictures to its standard output and, when recording, an MP4 file as well.
 * The output passes through consume() and the decoder into latestFrame_ and the frames_ signal,
 * and a photo is simply the latest frame saved to disk. Preview and recording share one child
 * slot, which replace() refills after stopping the old child. Because these steps wait in between,
 * starting_, closed_ and childGeneration_ tell later steps and late exits whether they still
 * apply. dispose() closes the session for good and finishes a running recording first.
 */
#include <diro/devices/diro_camera.h>

#include <diro/devices/diro_camera_coordination.h>
#include <diro/platform/errors.h>
#include <diro/platform/text_helpers.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

namespace diro::devices {
namespace {

using platform::Task;

constexpr const char* kMediaDevice = "/dev/media1";
// Bytes of standard error kept for error messages; older text is dropped first.
constexpr std::size_t kErrorTailLimit = 4096;
// 128 + 2, the code exitCodeOf() gives a child ended by SIGINT. Recordings are stopped by an
// interrupt, so this counts as a clean end.
constexpr int kInterruptedExit = 130;

// An unset HOME becomes an empty string, which ensureUsable() refuses later.
std::string homeFromEnvironment() {
  const char* home = std::getenv("HOME");
  return home ? home : "";
}

// A child killed by a signal gets 128 plus its number, as in a shell: SIGTERM, 15, gives 143,
// which endedCleanly() does not accept.
int exitCodeOf(const platform::ChildExit& exit) { return exit.exited ? exit.exitCode : 128 + exit.signal; }

bool endedCleanly(int code) { return code == 0 || code == kInterruptedExit; }

// Writes `bytes` to a new file at `path` that is private (mode 600) from its creation; a stale
// file of that name (a photo whose securing failed) is replaced by a fresh one.
void writeNewPrivateFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  // O_EXCL makes the open fail on an existing name, a symbolic link included, so the mode always
  // applies to a file created here.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  // Tried once more only: if the name is taken again after the unlink, the second open fails and
  // the error is thrown.
  if (fd < 0 && errno == EEXIST && ::unlink(path.c_str()) == 0) {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  }
  if (fd < 0) throw platform::FileSystemError("The photo could not be written: " + std::string(std::strerror(errno)));
  std::size_t written = 0;
  // A write may take fewer bytes than offered, so the loop goes on from where the last one ended.
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Saved first, since close and unlink may change errno before the message is made.
      const int error = errno;
      ::close(fd);
      ::unlink(path.c_str());
      throw platform::FileSystemError("The photo could not be written: " + std::string(std::strerror(error)));
    }
    written += static_cast<std::size_t>(n);
  }
  // The data is flushed before the caller gives the photo its final name. The close runs even when
  // the flush failed, so the descriptor is released either way.
  const bool flushed = ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!flushed || !closed) {
    ::unlink(path.c_str());
    throw platform::FileSystemError("The photo could not be written.");
  }
}

// Moves `from` to `to` unless `to` exists; false when it does.
bool moveWithoutReplacing(const std::string& from, const std::string& to) {
  // The check and the move are one step in the kernel, so a file that appears in between is not
  // overwritten.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return false;
  if (errno == EINVAL || errno == ENOSYS) {
    // A file system without the flag: a hard link never replaces either.
    if (::link(from.c_str(), to.c_str()) == 0) {
      ::unlink(from.c_str());
      return true;
    }
    if (errno == EEXIST) return false;
  }
  // errno comes from the link when the fallback ran, otherwise from the rename.
  throw platform::FileSystemError("The photo could not be saved: " + std::string(std::strerror(errno)));
}

}  // namespace

// ---- DiroProcessCameraChild

std::unique_ptr<DiroProcessCameraChild> DiroProcessCameraChild::start(const std::filesystem::path& program,
                                                                      const std::vector<std::string>& arguments,
                                                                      DiroCameraChildEnding ending,
                                                                      platform::Clock* clock) {
  std::unique_ptr<DiroProcessCameraChild> child(new DiroProcessCameraChild());
  platform::ChildProcessOptions options;
  options.inheritEnvironment = true;
  // Whatever the child writes (a video that fails to finalise) is the owner's alone.
  options.umask = 077;
  options.interruptBeforeTerminate = ending.interruptFirst;
  options.interruptGracePeriod = ending.interruptGrace;
  options.stopGracePeriod = ending.terminateGrace;
  options.clock = clock;
  // The callbacks hold the signals themselves and not the child object, so they do not depend on
  // its address.
  options.onOutputBytes = [output = child->output_](std::string_view bytes) { output->emit(bytes); };
  // Standard error is text, but its tail is kept byte for byte: raw chunks, not lines.
  options.onErrorLine = [errors = child->errorOutput_](std::string line) {
    // Lines arrive without their line feed. It is put back so that processError() can find where
    // the last line begins.
    line.push_back('\n');
    errors->emit(std::string_view(line));
  };
  child->process_ = platform::ChildProcess::start(program, arguments, std::move(options));
  // The task and the completer are parameters, not captures: parameters are moved into the
  // coroutine's frame, while captures would be gone with the temporary lambda at the first wait.
  platform::spawn(
      [](Task<platform::ChildExit> exited, platform::Completer<int> code) -> Task<void> {
        code.tryComplete(exitCodeOf(co_await std::move(exited)));
      }(child->process_->exited(), child->exitCode_),
      "Watching the camera");
  return child;
}

DiroProcessCameraChild::~DiroProcessCameraChild() = default;

Task<int> DiroProcessCameraChild::stop() { co_return exitCodeOf(co_await process_->stop()); }

// ---- DiroLinuxCameraSession

std::shared_ptr<DiroLinuxCameraSession> DiroLinuxCameraSession::create(DiroLinuxCameraSessionDependencies dependencies) {
  return std::shared_ptr<DiroLinuxCameraSession>(new DiroLinuxCameraSession(std::move(dependencies)));
}

// A home given in the dependencies wins over HOME, even an empty one. The initializers read
// dependencies_, so it must be declared ahead of home_ and clock_.
DiroLinuxCameraSession::DiroLinuxCameraSession(DiroLinuxCameraSessionDependencies dependencies)
    : dependencies_(std::move(dependencies)),
      home_(dependencies_.home ? *dependencies_.home : homeFromEnvironment()),
      clock_(dependencies_.clock ? *dependencies_.clock : platform::systemClock()) {}

DiroLinuxCameraSession::~DiroLinuxCameraSession() = default;

// The 640x480 picture is turned clockwise, which makes it 480x640 as the later caps ask. fd=1
// sends the JPEG bytes to the standard output the session reads, and -q keeps the tool's own
// status text out of them.
std::vector<std::string> DiroLinuxCameraSession::previewArguments() {
  return {"-q",         "v4l2src",     "device=/dev/video2",
          "!",          "video/x-raw,format=UYVY,width=640,height=480,framerate=10/1",
          "!",          "videoflip",   "method=clockwise",
          "!",          "videoscale",  "!",
          "video/x-raw,width=480,height=640,framerate=10/1",
          "!",          "jpegenc",     "quality=80",
          "!",          "fdsink",      "fd=1",
          "sync=false"};
}

// One source feeds two branches through the tee: JPEG for the preview and H.264 for the file. -e
// turns an interrupt into an end of stream, which mp4mux needs to write its index; without it the
// file would not be playable. At 10 pictures a second, key-int-max=20 gives a key frame at least
// every two seconds.
std::vector<std::string> DiroLinuxCameraSession::recordingArguments(const std::string& path) {
  return {"-q", "-e", "v4l2src", "device=/dev/video2", "!",
          "video/x-raw,format=UYVY,width=640,height=480,framerate=10/1", "!", "videoflip",
          "method=clockwise", "!", "videoscale", "!", "video/x-raw,width=480,height=640,framerate=10/1",
          "!", "tee", "name=preview",
          // The preview keeps only the newest picture while the encoder is busy.
          "preview.", "!", "queue", "leaky=downstream", "max-size-buffers=1", "!", "jpegenc", "quality=60",
          "!", "fdsink", "fd=1", "sync=false",
          "preview.", "!", "queue", "!", "videoconvert", "!", "x264enc", "tune=zerolatency",
          "speed-preset=ultrafast", "bitrate=800", "key-int-max=20", "!", "h264parse", "!", "mp4mux",
          "faststart=true", "!", "filesink", "location=" + path};
}

// The order matters: both sensors lead to the same input, so the first link is switched off before
// the second is switched on. The format set last matches the size and rate the pipelines ask for.
std::vector<std::vector<std::string>> DiroLinuxCameraSession::rearCameraLinkArguments() {
  return {{"-d", kMediaDevice, "-l", "\"gc2145 3-003c\":0 -> \"sun6i-csi\":0 [0]"},
          {"-d", kMediaDevice, "-l", "\"ov5640 3-004c\":0 -> \"sun6i-csi\":0 [1]"},
          {"-d", kMediaDevice, "-V", "\"ov5640 3-004c\":0 [fmt:UYVY8_2X8/640x480@1/10 field:none]"}};
}

// Tries the plain name, then -1, -2 and so on: with a.jpg and a-1.jpg present it returns a-2.jpg.
// symlink_status does not follow links, so a dangling link counts as taken. The name is only free
// at the time of the check.
std::string DiroLinuxCameraSession::availablePath(const std::string& directory, const std::string& base,
                                                  const std::string& extension) {
  std::string candidate = directory + "/" + base + "." + extension;
  std::error_code error;
  for (int n = 1; std::filesystem::symlink_status(candidate, error).type() != std::filesystem::file_type::not_found;
       ++n) {
    candidate = directory + "/" + base + "-" + std::to_string(n) + "." + extension;
  }
  return candidate;
}

const platform::ToolResolver& DiroLinuxCameraSession::tools() const {
  return dependencies_.tools ? *dependencies_.tools : platform::ToolResolver::shared();
}

// stopRecording() does not call this, because dispose() runs it after closed_ is set.
void DiroLinuxCameraSession::ensureUsable() const {
  if (closed_) throw StateError("The camera session is closed.");
  if (home_.empty()) throw StateError("Media storage is unavailable.");
}

// Local time to the second. Two files within one second get the same stamp, and availablePath()
// tells them apart.
std::string DiroLinuxCameraSession::stamp() const {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(clock_.now());
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// Adds only the last line of the error tail. Trimming comes first, or a closing line feed would
// leave that line empty: "a\nb\n" adds " b".
std::string DiroLinuxCameraSession::processError(const std::string& message) const {
  const std::string tail = platform::diroTrimmedText(stderrTail_);
  if (tail.empty()) return message;
  const std::size_t lineFeed = tail.rfind('\n');
  return message + " " + (lineFeed == std::string::npos ? tail : tail.substr(lineFeed + 1));
}

// The commands run one after another, and the first that fails ends the setup with its own error
// text, or a general sentence when it printed none.
Task<void> DiroLinuxCameraSession::configureRearCamera() {
  const std::filesystem::path mediaCtl = tools().require("media-ctl");
  for (const std::vector<std::string>& arguments : rearCameraLinkArguments()) {
    platform::ProcessOptions options;
    options.clock = dependencies_.clock;
    const platform::ProcessResult result = co_await platform::runProcess(mediaCtl, arguments, options);
    if (!result.ok()) {
      const std::string reason = platform::diroTrimmedText(result.stderrText);
      throw StateError(reason.empty() ? "The rear camera could not be configured." : reason);
    }
  }
}

Task<void> DiroLinuxCameraSession::secure(std::string path) {
  if (dependencies_.secure) {
    co_await dependencies_.secure(std::move(path));
    co_return;
  }
  const std::filesystem::path chmod = tools().require("chmod");
  platform::ProcessOptions options;
  options.clock = dependencies_.clock;
  std::vector<std::string> arguments = {"600", path};
  const platform::ProcessResult result = co_await platform::runProcess(chmod, std::move(arguments), options);
  if (!result.ok()) throw platform::FileSystemError("Media permissions could not be secured.");
}

std::unique_ptr<DiroCameraChild> DiroLinuxCameraSession::startChild(const std::filesystem::path& program,
                                                                    const std::vector<std::string>& arguments,
                                                                    DiroCameraChildEnding ending) {
  if (dependencies_.start) return dependencies_.start(program, arguments, ending);
  return DiroProcessCameraChild::start(program, arguments, ending, dependencies_.clock);
}

void DiroLinuxCameraSession::consume(std::string_view chunk) {
  if (closed_) return;
  for (std::vector<std::uint8_t>& bytes : decoder_.add(chunk)) {
    latestFrame_ = DiroCameraFrame{std::move(bytes)};
    frames_.emit(*latestFrame_);
    // A subscriber may have disposed the session during the emit; the remaining pictures of this
    // chunk are then dropped.
    if (closed_) return;
  }
}

void DiroLinuxCameraSession::appendErrorTail(std::string_view chunk) {
  stderrTail_.append(chunk);
  // Cuts from the front: 4,000 bytes held and 200 added make 4,200, so the oldest 104 go.
  if (stderrTail_.size() > kErrorTailLimit) stderrTail_.erase(0, stderrTail_.size() - kErrorTailLimit);
}

// Handles only an end nobody asked for. A deliberate stop has already emptied child_, and an older
// child carries another generation, so both return at once.
void DiroLinuxCameraSession::childEnded(std::uint64_t generation, int code) {
  if (closed_ || !child_ || generation != childGeneration_) return;
  std::unique_ptr<DiroCameraChild> ended = std::move(child_);
  outputSubscription_ = {};
  errorSubscription_ = {};
  // Without a running child the last picture is stale, so capturePhoto() must refuse until a new
  // one arrives.
  latestFrame_.reset();
  // A clean end keeps recordingPath_, so stopRecording() can still secure the file and return its
  // path.
  if (endedCleanly(code)) return;
  recordingPath_.reset();
  errors_.emit(processError("Camera stopped unexpectedly."));
}

Task<void> DiroLinuxCameraSession::stopChild() {
  // Taken out of child_ before the wait, so that childEnded() does not report this stop as
  // unexpected.
  std::unique_ptr<DiroCameraChild> child = std::move(child_);
  outputSubscription_ = {};
  errorSubscription_ = {};
  if (child) co_await child->stop();
}

Task<void> DiroLinuxCameraSession::replace(std::vector<std::string> arguments, DiroCameraChildEnding ending) {
  // The waits below let other calls in, so a second start is refused while one is under way.
  if (starting_) throw StateError("The camera is already starting.");
  starting_ = true;
  auto self = shared_from_this();
  try {
    co_await DiroCameraCoordination::prepareForegroundCapture();
    // The old child must have ended first: both pipelines open the same video device.
    co_await stopChild();
    if (dependencies_.configure) {
      co_await dependencies_.configure();
    } else {
      co_await configureRearCamera();
    }
    // Neither the old child's errors nor half a picture from it may mix with what the new one
    // sends.
    stderrTail_.clear();
    decoder_.clear();
    std::unique_ptr<DiroCameraChild> child = startChild(tools().require("gst-launch-1.0"), arguments, ending);
    // dispose() may have run during the waits above. It could not stop this child, which is not in
    // child_ yet.
    if (closed_) {
      // Closed while it was starting: the new child must not outlive the session's end.
      starting_ = false;
      co_await child->stop();
      co_return;
    }
    child_ = std::move(child);
    const std::uint64_t generation = ++childGeneration_;
    outputSubscription_ = child_->output().subscribe([this](std::string_view chunk) { consume(chunk); });
    errorSubscription_ = child_->errorOutput().subscribe([this](std::string_view chunk) { appendErrorTail(chunk); });
    // The exit callback holds the session weakly, so a running child does not keep it alive.
    std::weak_ptr<DiroLinuxCameraSession> weak = self;
    child_->exitCode().then([weak, generation](const int& code) {
      if (auto session = weak.lock()) session->childEnded(generation, code);
    });
    starting_ = false;
  } catch (...) {
    starting_ = false;
    throw;
  }
}

Task<void> DiroLinuxCameraSession::startPreview() {
  ensureUsable();
  // A recording already delivers preview pictures, so there is nothing to start then.
  if (child_ || recordingPath_) co_return;
  co_await replace(previewArguments(), DiroCameraChildEnding{});
}

Task<std::string> DiroLinuxCameraSession::startRecording() {
  ensureUsable();
  if (recordingPath_) co_return *recordingPath_;
  auto self = shared_from_this();
  const std::string directory = home_ + "/Videos/Ostrel Video";
  std::filesystem::create_directories(directory);
  const std::string path = availablePath(directory, "ostrel-video-" + stamp(), "mp4");
  // Set before the first wait, so that other calls see a recording at once; a failed start takes
  // it back.
  recordingPath_ = path;
  try {
    // After the interrupt the encoder has eight seconds to finish the file, then two more once it
    // is told to terminate.
    co_await replace(recordingArguments(path), DiroCameraChildEnding{.interruptFirst = true,
                                                                    .interruptGrace = platform::Milliseconds(8000),
                                                                    .terminateGrace = platform::Milliseconds(2000)});
  } catch (...) {
    recordingPath_.reset();
    throw;
  }
  co_return path;
}

Task<std::optional<std::string>> DiroLinuxCameraSession::stopRecording() {
  if (!recordingPath_) co_return std::nullopt;
  auto self = shared_from_this();
  const std::string path = *recordingPath_;
  // Path and child are both taken before the wait: a second call then returns nothing, and
  // childEnded() ignores the exit.
  recordingPath_.reset();
  std::unique_ptr<DiroCameraChild> child = std::move(child_);
  if (child) {
    int code = 0;
    try {
      // Unlike stopChild(), this keeps the subscriptions during the stop, so the child's last
      // error lines still reach processError().
      code = co_await child->stop();
    } catch (...) {
      outputSubscription_ = {};
      errorSubscription_ = {};
      throw;
    }
    outputSubscription_ = {};
    errorSubscription_ = {};
    if (!endedCleanly(code)) throw StateError(processError("Video could not be finalized."));
  } else {
    outputSubscription_ = {};
    errorSubscription_ = {};
  }
  std::error_code error;
  // The path is returned even when no file was written; only the securing is skipped.
  if (std::filesystem::exists(path, error)) co_await secure(path);
  co_return path;
}

Task<std::string> DiroLinuxCameraSession::capturePhoto() {
  ensureUsable();
  if (!latestFrame_) throw StateError("The camera is not ready yet.");
  auto self = shared_from_this();
  // A copy, because latestFrame_ may be replaced or reset while this call waits.
  const DiroCameraFrame frame = *latestFrame_;
  const std::string directory = home_ + "/Pictures/Ostrel Snap";
  std::filesystem::create_directories(directory);
  const std::string base = "ostrel-snap-" + stamp();
  std::string path = availablePath(directory, base, "jpg");
  // In the same directory as the photo, so the move stays within one file system. The final name
  // appears only once the bytes are written and secured.
  const std::string temporary = path + ".tmp";
  writeNewPrivateFile(temporary, frame.bytes);
  co_await secure(temporary);
  // A file that took the chosen name meanwhile is never replaced: the next free name is.
  while (!moveWithoutReplacing(temporary, path)) path = availablePath(directory, base, "jpg");
  co_return path;
}

Task<void> DiroLinuxCameraSession::dispose() {
  // A second call returns at once, without waiting for the first to finish.
  if (disposeStarted_) co_return;
  disposeStarted_ = true;
  // Set before any wait, so that consume() and childEnded() stop reacting and a start under way
  // ends its own child.
  closed_ = true;
  auto self = shared_from_this();
  std::exception_ptr failure;
  try {
    if (recordingPath_) {
      co_await stopRecording();
    } else {
      co_await stopChild();
    }
  } catch (...) {
    // Held back until the subscriptions are released, then thrown on to the caller.
    failure = std::current_exception();
  }
  outputSubscription_ = {};
  errorSubscription_ = {};
  if (failure) std::rethrow_exception(failure);
}

}  // namespace diro::devices
