/*
 * Runs one video page: it places the player, sends it commands and turns the state texts it
 * reports into a status, a position and flags for listeners. The first `place` opens the player
 * and later ones resize it; `receiveState` then makes it controllable, which `control` requires.
 * `stopped_` shuts out placements, commands and states until `resume` clears it, after which the
 * next `place` opens the video afresh. Apart from the closing message, sends run in coroutines
 * that take a lifetime ticket first and check it after the wait, before touching the session.
 */
#include <diro/media/youtube_player_session.h>

#include <diro/platform/pattern_cache.h>

#include <algorithm>
#include <cstdlib>

namespace diro::media {
namespace {

using Reply = DiroYoutubePlaybackControl::Reply;

// Position, then length, as in `time:75:600`; with at most eight digits, both numbers are exact in
// a double.
constexpr const char* kTimeReport = "^time:([0-9]{1,8}):([0-9]{1,8})$";
constexpr const char* kErrorPrefix = "error:";

// The status a state text stands for; none for a text the page ignores.
std::optional<std::string> statusOf(const std::string& text) {
  if (text == "ready") return "Ready";
  if (text == "buffering") return "Buffering…";
  if (text == "playing") return "Playing";
  if (text == "paused") return "Paused";
  if (text == "ended") return "Finished";
  // The prefix is six characters long, so `error:abc` becomes "Video unavailable (abc)."
  if (text.rfind(kErrorPrefix, 0) == 0) return "Video unavailable (" + text.substr(6) + ").";
  return std::nullopt;
}

// Takes the control and not the session, because it can run on after the session's destructor has
// returned.
platform::Task<void> closePlayer(DiroYoutubePlaybackControl& control) {
  platform::Task<Reply> closing = control.send("close");
  (void)co_await std::move(closing);
}

}  // namespace

DiroYoutubePlayerSession::DiroYoutubePlayerSession(DiroYoutubeVideo video, DiroYoutubePlaybackControl& control)
    : video_(std::move(video)), control_(control) {}

DiroYoutubePlayerSession::~DiroYoutubePlayerSession() {
  lifetime_.end();
  // A page that has been replaced leaves the player alone, since it now belongs to the newer page.
  if (!active()) return;
  control_.setActivePlayer(nullptr);
  platform::spawn(closePlayer(control_), "Closing the video player");
}

// A scale of 0.8 gives 1.0, 1.5 stays 1.5 and 3.0 gives 2.0.
double DiroYoutubePlayerSession::zoomFor(double textScale) { return std::clamp(textScale, 1.0, 2.0); }

void DiroYoutubePlayerSession::setStatus(std::string status) {
  status_ = std::move(status);
  notifyListeners();
}

void DiroYoutubePlayerSession::place(std::optional<DiroYoutubeViewport> viewport, double textScale) {
  if (lifetime_.ended() || stopped_ || !visible_) return;
  if (opened_ && !active()) {
    // A newer player page has opened a video since.
    stopped_ = true;
    setStatus(kStopped);
    return;
  }
  if (!viewport) return;
  const double zoom = zoomFor(textScale);
  // An unchanged placement sends nothing; `resume` forgets the remembered one so that the same
  // place can open the player again.
  if (viewport == lastViewport_ && zoom == lastZoom_) return;
  lastViewport_ = viewport;
  lastZoom_ = zoom;
  std::string method = opened_ ? "resize" : "open";
  opened_ = true;
  // Set before the message goes out, so state texts sent during opening already reach this page.
  if (method == "open") control_.setActivePlayer(this);
  lifetime_.spawn(sendPlacement(std::move(method), *viewport, zoom), "Placing the video player");
}

platform::Task<void> DiroYoutubePlayerSession::sendPlacement(std::string method, DiroYoutubeViewport viewport,
                                                             double zoom) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  engine::EncodableMap arguments;
  arguments.set("id", video_.id);
  arguments.set("zoom", zoom);
  arguments.set("x", viewport.x);
  arguments.set("y", viewport.y);
  arguments.set("width", viewport.width);
  arguments.set("height", viewport.height);
  platform::Task<Reply> sending = control_.send(std::move(method), engine::EncodableValue(std::move(arguments)));
  const Reply reply = co_await std::move(sending);
  ticket.check();
  // The placement stays remembered, so the same one is not sent again.
  if (reply == Reply::noHandler) setStatus("Video player is unavailable on this device.");
  if (reply == Reply::refused) setStatus("Could not open the video player.");
}

void DiroYoutubePlayerSession::control(std::string method, std::optional<double> seconds) {
  if (!controllable_ || stopped_ || lifetime_.ended() || !visible_ || !active()) return;
  lifetime_.spawn(sendControl(std::move(method), seconds), "Controlling the video player");
}

platform::Task<void> DiroYoutubePlayerSession::sendControl(std::string method, std::optional<double> seconds) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  engine::EncodableValue arguments;
  if (seconds) {
    engine::EncodableMap map;
    map.set("seconds", *seconds);
    arguments = engine::EncodableValue(std::move(map));
  }
  platform::Task<Reply> sending = control_.send(std::move(method), std::move(arguments));
  const Reply reply = co_await std::move(sending);
  ticket.check();
  if (reply == Reply::noHandler) setStatus("Video controls are unavailable.");
  if (reply == Reply::refused) setStatus("Could not change video playback.");
}

void DiroYoutubePlayerSession::stop() {
  if (stopped_ || lifetime_.ended()) return;
  // Set before the message is sent, so states arriving during the wait are ignored and a second
  // call does nothing.
  stopped_ = true;
  notifyListeners();
  lifetime_.spawn(sendStop(), "Stopping the video player");
}

platform::Task<void> DiroYoutubePlayerSession::sendStop() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // A missing player or a refusal leaves nothing to stop. The page stays the active player.
  if (active()) {
    platform::Task<Reply> stopping = control_.send("stop");
    (void)co_await std::move(stopping);
    ticket.check();
  }
  showStopped();
}

void DiroYoutubePlayerSession::showStopped() {
  status_ = kStopped;
  controllable_ = false;
  playing_ = false;
  position_ = 0;
  duration_ = 0;
  dragValue_.reset();
  notifyListeners();
}

void DiroYoutubePlayerSession::interrupted() {
  // The runner closed the player for a call: the page shows it stopped, and "Play again"
  // opens it anew.
  if (stopped_ || lifetime_.ended()) return;
  // Set directly and without a message, as the player is already closed.
  stopped_ = true;
  showStopped();
}

void DiroYoutubePlayerSession::resume() {
  if (!visible_ || lifetime_.ended()) return;
  // Nothing is sent here: with `opened_` false and the placement forgotten, the next `place`
  // chooses `open` over `resize`.
  stopped_ = false;
  opened_ = false;
  lastViewport_.reset();
  lastZoom_.reset();
  controllable_ = false;
  playing_ = false;
  setStatus(kLoading);
}

void DiroYoutubePlayerSession::setVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  // Hiding stops the video; showing the page again does not restart it, which takes `resume`.
  if (!visible_) stop();
  notifyListeners();
}

void DiroYoutubePlayerSession::drag(double value) {
  if (!controllable_ || stopped_ || duration_ <= 0) return;
  dragValue_ = value;
  notifyListeners();
}

void DiroYoutubePlayerSession::endDrag() {
  if (!dragValue_) return;
  const double value = *dragValue_;
  dragValue_.reset();
  notifyListeners();
  // `control` checks the state again, so a drag that outlasts control over the player ends without
  // a seek.
  control("seek", value);
}

void DiroYoutubePlayerSession::receiveState(const std::string& text) {
  if (lifetime_.ended() || stopped_) return;
  std::smatch time;
  if (std::regex_match(text, time, platform::diroPattern(kTimeReport))) {
    const double length = std::strtod(time[2].str().c_str(), nullptr);
    // A length of zero is dropped, so the last known times stay.
    if (length == 0) return;
    // With a length of 600, a reported position of 700 becomes 600.
    const double position = std::clamp(std::strtod(time[1].str().c_str(), nullptr), 0.0, length);
    if (length == duration_ && position == position_) return;
    duration_ = length;
    position_ = position;
    notifyListeners();
    return;
  }
  std::optional<std::string> status = statusOf(text);
  // A text that would repeat the shown status changes no flag and notifies nobody.
  if (!status || *status == status_) return;
  const bool failed = text.rfind(kErrorPrefix, 0) == 0;
  // `buffering` changes neither flag, and `ended` leaves the player controllable, so commands
  // still pass after the end.
  if (text == "ready" || text == "playing" || text == "paused") controllable_ = true;
  if (text == "playing") playing_ = true;
  if (text == "paused" || text == "ended" || failed) playing_ = false;
  if (failed) controllable_ = false;
  setStatus(std::move(*status));
}

}  // namespace diro::media
