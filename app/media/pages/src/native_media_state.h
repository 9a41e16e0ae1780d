#pragma once

// What the native media player page shows (its status line, whether it plays or is busy, the
// position and length) and the conditions its operations check after every wait: the page is
// still there (attached), the application is in the foreground, the page is visible and the
// account it was opened for is still signed in. The file and stream players share it with the
// page; they may outlive the page while they end their players.

#include <diro/platform/change_notifier.h>
#include <diro/platform/completer.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/task.h>

#include <functional>
#include <string>

namespace diro::media {

namespace media_sentences {
inline constexpr const char* kIdle = "Open media to play audio or video.";
inline constexpr const char* kPlaying = "Playing";
inline constexpr const char* kPaused = "Paused";
inline constexpr const char* kStopping = "Stopping…";
inline constexpr const char* kStopped = "Stopped";
inline constexpr const char* kLoading = "Loading…";
inline constexpr const char* kStuck = "Playback could not be stopped. Try Stop again before playing.";
inline constexpr const char* kUnreadableFile =
    "This recording could not be played. Choose a readable audio file and try again.";
inline constexpr const char* kNotPlayable = "This recording could not be played. Try again.";
inline constexpr const char* kFinished = "Playback finished.";
inline constexpr const char* kNotChanged = "Playback could not be changed. Try again.";
inline constexpr const char* kNotMoved = "This recording could not be moved. Try playing it again.";
inline constexpr const char* kUnavailable = "Media playback is unavailable. Please try again.";
inline constexpr const char* kTooLong = "Media playback took too long. Please try again.";
inline constexpr const char* kAccountChanged = "The listening account changed. Reopen the player.";
}  // namespace media_sentences

class NativeMediaPlayerState : public platform::ChangeNotifier {
 public:
  // `attachment` holds while the page exists; `accountCurrent` is asked only then.
  NativeMediaPlayerState(platform::LifetimeTicket attachment, std::function<bool()> accountCurrent)
      : attachment_(std::move(attachment)), accountCurrent_(std::move(accountCurrent)) {}

  std::string status = media_sentences::kIdle;
  bool playing = false;
  bool busy = false;
  double position = 0;
  double duration = 0;
  bool foreground = true;
  bool visible = true;

  bool attached() const { return attachment_.holds(); }
  bool accountCurrent() const { return attached() && (!accountCurrent_ || accountCurrent_()); }
  // Attached, in the foreground and visible.
  bool shown() const { return attached() && foreground && visible; }

  // Tells the page to show the fields again (only while it exists).
  void changed() {
    if (attached()) notifyListeners();
  }

 private:
  platform::LifetimeTicket attachment_;
  std::function<bool()> accountCurrent_;
};

// A task that ends once `completion` completed (the stops hand out their shared end so).
inline platform::Task<void> awaitCompletion(platform::Completer<void> completion) { co_await completion; }

}  // namespace diro::media
