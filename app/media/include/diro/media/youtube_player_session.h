#pragma once

// DiroYoutubePlayerSession: what the embedded video player page knows and sends, without the
// page's widgets. The runner lays its player over the page at the rectangle placed here
// ("open" the first time, "resize" when the rectangle or the zoom changed); the page's buttons
// become "play", "pause", "forward", "seek" and "stop"; the runner's states become the status
// line and the flags that enable the buttons. Only the active player (the session that sent
// the latest "open") sends commands; a session that lost the player to a newer one shows
// "Stopped" at its next placement. Ending the session closes the runner's player if it is the
// active one.
//
//   DiroYoutubePlayerSession session(video);
//   subscription = session.listen([&] { refresh(); });
//   session.place(viewport, textScale);   // after every drawn frame

#include <diro/media/youtube_playback_control.h>
#include <diro/media/youtube_video.h>
#include <diro/platform/change_notifier.h>
#include <diro/platform/lifetime.h>

#include <optional>
#include <string>

namespace diro::media {

// A rectangle in logical pixels of the whole window.
struct DiroYoutubeViewport {
  double x = 0, y = 0, width = 0, height = 0;
  bool operator==(const DiroYoutubeViewport&) const = default;
};

class DiroYoutubePlayerSession : public platform::ChangeNotifier, private DiroYoutubePlaybackControl::Player {
 public:
  static constexpr const char* kLoading = "Loading video…";
  static constexpr const char* kStopped = "Stopped";

  explicit DiroYoutubePlayerSession(DiroYoutubeVideo video,
                                    DiroYoutubePlaybackControl& control = DiroYoutubePlaybackControl::instance());
  ~DiroYoutubePlayerSession() override;

  // The zoom sent for a text scale: the scale held within 1.0 and 2.0.
  static double zoomFor(double textScale);

  const DiroYoutubeVideo& video() const { return video_; }
  const std::string& status() const { return status_; }
  bool stopped() const { return stopped_; }
  bool controllable() const { return controllable_; }
  bool playing() const { return playing_; }
  bool visible() const { return visible_; }
  double position() const { return position_; }
  double duration() const { return duration_; }
  const std::optional<double>& dragValue() const { return dragValue_; }
  bool active() const { return control_.activePlayer() == this; }

  // Places the runner's player over `viewport` (none: not laid out yet), or notices that
  // another page took it.
  void place(std::optional<DiroYoutubeViewport> viewport, double textScale);
  // The window's metrics changed: the next placement is sent even when it looks the same.
  void forgetPlacement() { lastViewport_.reset(); }
  // A command of the controls ("play", "pause", "forward", or "seek" with seconds).
  void control(std::string method, std::optional<double> seconds = std::nullopt);
  void stop();
  // "Play again": the next placement opens the video anew.
  void resume();
  // The page's tab became active or inactive; inactive stops the player.
  void setVisible(bool visible);
  // The slider while it is dragged, and its end, which seeks there.
  void drag(double value);
  void endDrag();

 private:
  void receiveState(const std::string& text) override;
  void interrupted() override;
  void showStopped();
  platform::Task<void> sendPlacement(std::string method, DiroYoutubeViewport viewport, double zoom);
  platform::Task<void> sendControl(std::string method, std::optional<double> seconds);
  platform::Task<void> sendStop();
  void setStatus(std::string status);

  DiroYoutubeVideo video_;
  DiroYoutubePlaybackControl& control_;
  std::string status_ = kLoading;
  std::optional<DiroYoutubeViewport> lastViewport_;
  std::optional<double> lastZoom_;
  bool opened_ = false;
  bool stopped_ = false;
  bool visible_ = true;
  bool controllable_ = false;
  bool playing_ = false;
  double position_ = 0;
  double duration_ = 0;
  std::optional<double> dragValue_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::media
