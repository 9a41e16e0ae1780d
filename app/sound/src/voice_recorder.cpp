#include <diro/sound/voice_recorder.h>

#include "voice_recording_files.h"

#include <diro/platform/errors.h>
#include <diro/sound/podcast_mix.h>

#include <csignal>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>

namespace diro::sound {
namespace {

constexpr const char* kAlreadyActive = "A voice recording is already active.";
constexpr const char* kEffectUnavailable = "Podcast sound effect is unavailable";
// The tool's file: a 44-byte WAV header, then 48,000 samples of two bytes each second.
constexpr std::uintmax_t kWavHeaderBytes = 44;
constexpr std::uintmax_t kSampleRate = 48000;
constexpr std::uintmax_t kBytesPerSample = 2;
constexpr platform::Milliseconds kCatchUpPoll{20};
// How often a start looks for the tool's first audio: what comes before the look is kept too,
// so the period only delays what the page shows.
constexpr platform::Milliseconds kFirstAudioPoll{10};
constexpr const char* kExitedEarly = "The microphone recorder exited before recording began.";

}  // namespace

std::shared_ptr<DiroLinuxAudioRecorder> DiroLinuxAudioRecorder::create(Options options) {
  return std::shared_ptr<DiroLinuxAudioRecorder>(new DiroLinuxAudioRecorder(std::move(options)));
}

DiroLinuxAudioRecorder::DiroLinuxAudioRecorder(Options options)
    : options_(std::move(options)), clock_(options_.clock ? *options_.clock : platform::systemClock()) {
  if (!options_.processStarter) {
    options_.processStarter = diroSoundToolStarter(
        {.interruptFirst = true, .signalWait = options_.stopTimeout, .clock = options_.clock});
  }
  if (!options_.effectMixer) options_.effectMixer = mixDiroPodcastSoundEffects;
}

platform::Task<void> DiroLinuxAudioRecorder::start(std::string path) { return startOf(shared_from_this(), std::move(path)); }

platform::Task<void> DiroLinuxAudioRecorder::startOf(std::shared_ptr<DiroLinuxAudioRecorder> self, std::string path) {
  if (self->pendingStart_ || self->pendingStop_.inFlight() || self->process_) throw StateError(kAlreadyActive);
  platform::Completer<void> started;
  self->pendingStart_ = started;
  self->stopWanted_ = false;
  std::exception_ptr failure;
  try {
    co_await runStart(self, std::move(path));
  } catch (...) {
    failure = std::current_exception();
  }
  self->pendingStart_.reset();
  started.tryComplete();
  if (failure) std::rethrow_exception(failure);
}

platform::Task<void> DiroLinuxAudioRecorder::runStart(std::shared_ptr<DiroLinuxAudioRecorder> self, std::string path) {
  if (!path.starts_with('/') || path.find('\0') != std::string::npos) {
    throw ArgumentError("Voice recording requires an absolute file path.");
  }
  if (self->process_) throw StateError(kAlreadyActive);
  co_await detail::reservePrivateRecording(path);
  self->effects_.clear();
  self->mixedEffects_ = false;

  std::shared_ptr<DiroRecorderProcess> process;
  try {
    process = self->options_.processStarter(
        self->options_.executable,
        {"--format=s16le", "--rate=48000", "--channels=1", "--file-format=wav",
         "--latency-msec=" + std::to_string(kCaptureLatency.count()), path});
  } catch (...) {
    detail::removeQuietly(path);
    throw;
  }
  // Until the first audio comes the capture counts from the tool's start.
  self->started_ = self->clock_.steadyNow();
  self->startedInRealTime_ = std::chrono::steady_clock::now();
  self->process_ = process;
  self->outputPath_ = path;

  const std::optional<int> early = co_await diroSoundToolExitWithin(*process, self->clock_, kStartCheck);
  if (early) {
    self->forget(process);
    detail::removeQuietly(path);
    throw StateError(kExitedEarly);
  }
  if (!co_await awaitFirstAudio(self, process, path, self->started_ + kFirstAudioLimit)) {
    co_await endUnbegunTool(self, process, path);
    throw StateError("The microphone recorder did not begin recording.");
  }
  if (process->exitCode().isCompleted()) {
    self->forget(process);
    detail::removeQuietly(path);
    throw StateError(kExitedEarly);
  }
  // What was said before this moment may be lost, what is said after it is kept: the capture's
  // length and its effects' offsets count from here.
  self->started_ = self->clock_.steadyNow();
  self->startedInRealTime_ = std::chrono::steady_clock::now();
  self->watchExit(process);
}

// True once the tool has written audio past its file's header, or a stop no longer wants to
// wait; true too when the tool has ended meanwhile (the caller tells that apart); false when
// `deadline` has passed on the recorder's clock. The audio comes in real time, so it is looked
// for in real time.
platform::Task<bool> DiroLinuxAudioRecorder::awaitFirstAudio(std::shared_ptr<DiroLinuxAudioRecorder> self,
                                                             std::shared_ptr<DiroRecorderProcess> process,
                                                             std::string path,
                                                             std::chrono::steady_clock::time_point deadline) {
  while (true) {
    if (process->exitCode().isCompleted() || self->stopWanted_) co_return true;
    std::error_code error;
    const std::uintmax_t written = std::filesystem::file_size(path, error);
    if (!error && written > kWavHeaderBytes) co_return true;
    if (self->clock_.steadyNow() >= deadline) co_return false;
    co_await platform::delay(platform::systemClock(), kFirstAudioPoll);
  }
}

// A tool that never began to record is ended like a stop ends it, and its file (a header at
// most) goes. One that will not end stays the capture, for a later stop to try again.
platform::Task<void> DiroLinuxAudioRecorder::endUnbegunTool(std::shared_ptr<DiroLinuxAudioRecorder> self,
                                                            std::shared_ptr<DiroRecorderProcess> process,
                                                            std::string path) {
  process->kill(SIGINT);
  std::optional<int> ended = co_await diroSoundToolExitWithin(*process, self->clock_, self->options_.stopTimeout);
  if (!ended) {
    process->kill(SIGKILL);
    ended = co_await diroSoundToolExitWithin(*process, self->clock_, self->options_.stopTimeout);
  }
  if (!ended) {
    self->watchExit(process);
    throw platform::TimeoutError("The microphone recorder did not stop.");
  }
  self->forget(process);
  detail::removeQuietly(path);
}

void DiroLinuxAudioRecorder::watchExit(const std::shared_ptr<DiroRecorderProcess>& process) {
  // Weak both ways: the tool's exit result must not keep the tool or the recorder alive.
  std::weak_ptr<DiroLinuxAudioRecorder> weak = shared_from_this();
  std::weak_ptr<DiroRecorderProcess> watched = process;
  process->exitCode().then([weak, watched](const int&) {
    auto recorder = weak.lock();
    if (!recorder || !recorder->process_ || recorder->process_ != watched.lock()) return;
    recorder->process_.reset();
    recorder->outputPath_.reset();
  });
}

void DiroLinuxAudioRecorder::forget(const std::shared_ptr<DiroRecorderProcess>& process) {
  if (process_ != process) return;
  process_.reset();
  outputPath_.reset();
}

platform::Task<void> DiroLinuxAudioRecorder::stop() {
  std::shared_ptr<DiroLinuxAudioRecorder> self = shared_from_this();
  return [](std::shared_ptr<DiroLinuxAudioRecorder> self) -> platform::Task<void> {
    if (!self->pendingStop_.inFlight() && !self->process_ && !self->pendingStart_) co_return;
    platform::Task<bool> shared = self->pendingStop_.get([self] { return runStop(self); });
    co_await std::move(shared);
  }(std::move(self));
}

platform::Task<bool> DiroLinuxAudioRecorder::runStop(std::shared_ptr<DiroLinuxAudioRecorder> self) {
  if (self->pendingStart_) {
    // A start that fails leaves nothing to stop; one that succeeds is stopped below. Its wait
    // for the first audio ends: the stop is wanted now.
    self->stopWanted_ = true;
    platform::Completer<void> started = *self->pendingStart_;
    co_await started;
  }
  if (self->process_) co_await stopProcess(self, self->process_);
  co_return true;
}

platform::Task<void> DiroLinuxAudioRecorder::stopProcess(std::shared_ptr<DiroLinuxAudioRecorder> self,
                                                         std::shared_ptr<DiroRecorderProcess> process) {
  const std::optional<std::string> path = self->outputPath_;
  if (path) co_await letTheToolCatchUp(process, *path, self->startedInRealTime_);
  process->kill(SIGINT);
  std::optional<int> ended = co_await diroSoundToolExitWithin(*process, self->clock_, self->options_.stopTimeout);
  if (!ended) {
    process->kill(SIGKILL);
    ended = co_await diroSoundToolExitWithin(*process, self->clock_, self->options_.stopTimeout);
    if (!ended) throw platform::TimeoutError("The microphone recorder did not stop.");
  }
  self->forget(process);
  if (!path) co_return;
  detail::setRecordingMode(*path, 0600);
  std::vector<DiroPodcastSoundEffect> collected = std::move(self->effects_);
  self->effects_.clear();
  if (collected.empty()) co_return;
  std::optional<std::string> mixFailure;
  try {
    co_await self->options_.effectMixer(*path, std::move(collected));
  } catch (const std::exception& failure) {
    mixFailure = failure.what();
  }
  if (mixFailure) throw DiroPodcastMixFailure(*mixFailure);
  self->mixedEffects_ = true;
}

// The audio of the capture's last moments may still be on its way from the sound server to the
// tool, and SIGINT ends the tool at once: so it is first given the time to write as much audio
// as the capture has lasted (at most kCatchUpLimit). A tool that has not even written its file's
// header writes nothing, and one that has ended writes no more.
platform::Task<void> DiroLinuxAudioRecorder::letTheToolCatchUp(std::shared_ptr<DiroRecorderProcess> process,
                                                               std::string path,
                                                               std::chrono::steady_clock::time_point began) {
  const auto now = std::chrono::steady_clock::now();
  const auto lasted = std::chrono::duration_cast<std::chrono::microseconds>(now - began);
  const std::uintmax_t samples = static_cast<std::uintmax_t>(lasted.count()) * kSampleRate / 1000000;
  const std::uintmax_t owed = kWavHeaderBytes + samples * kBytesPerSample;
  const auto deadline = now + kCatchUpLimit;
  while (!process->exitCode().isCompleted() && std::chrono::steady_clock::now() < deadline) {
    std::error_code error;
    const std::uintmax_t written = std::filesystem::file_size(path, error);
    if (error || written < kWavHeaderBytes || written >= owed) co_return;
    co_await platform::delay(platform::systemClock(), kCatchUpPoll);
  }
}

void DiroLinuxAudioRecorder::addSoundEffect(std::string path, std::chrono::microseconds offset, double gain) {
  if (!process_ || effects_.size() >= kMaxEffects) throw StateError(kEffectUnavailable);
  if (!path.starts_with('/') || path.find('\0') != std::string::npos || !std::isfinite(gain) || gain < 0 ||
      gain > 1 || offset.count() < 0) {
    throw ArgumentError(kEffectUnavailable);
  }
  if (gain == 0) return;
  effects_.push_back(DiroPodcastSoundEffect{std::move(path), gain, offset});
}

}  // namespace diro::sound
