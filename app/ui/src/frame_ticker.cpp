/*
 * Calls the owner's function with the elapsed time counted from start(), on frames from a
 * FrameSource. Starting, stopping, mapping, lifecycle and animation changes all lead to update(),
 * which requests frames or cancels them; onFrame() then turns a frame's time into elapsed time.
 */
#include <diro/ui/frame_ticker.h>

#include <diro/ui/animation_settings.h>

namespace diro::ui {

FrameTicker::FrameTicker(Gtk::Widget& widget, std::function<void(FrameTime)> onTick,
                         FrameSource& frames, PausedTime pausedTime, FrameTickerUse use)
    : widget_(widget), onTick_(std::move(onTick)), source_(frames), use_(use), lifecycle_(widget),
      pausedTime_(pausedTime) {
  lifecycleChanges_ = lifecycle_.listen([this](AppLifecycleState) { update(); });
  animationChanges_ = listenToAnimationsDisabled([this](bool) { update(); });
  mapped_ = widget_.signal_map().connect([this] { update(); }, true);
  unmapped_ = widget_.signal_unmap().connect([this] { update(); });
}

FrameTicker::~FrameTicker() {
  mapped_.disconnect();
  unmapped_.disconnect();
}

// Starting a running ticker keeps its frame request but sets the clock back, so the next tick
// reports 0.
void FrameTicker::start() {
  active_ = true;
  startedAt_.reset();
  lastElapsed_ = FrameTime(0);
  update();
}

void FrameTicker::stop() {
  active_ = false;
  update();
}

bool FrameTicker::canTick() const {
  const std::optional<AppLifecycleState> state = lifecycle_.state();
  const bool foreground = !state || *state == AppLifecycleState::resumed ||
                          *state == AppLifecycleState::inactive;
  return widget_.get_mapped() && foreground && (use_ == FrameTickerUse::simulation || !animationsDisabled());
}

void FrameTicker::update() {
  if (!active_ || !canTick()) {
    // A skipped pause starts the clock again at the next frame, from the last elapsed time.
    if (frames_.active() && pausedTime_ == PausedTime::skipped) startedAt_.reset();
    frames_.cancel();
  } else if (!frames_.active()) {
    frames_ = source_.requestFrames(widget_, [this](FrameTime time) { onFrame(time); });
  }
}

void FrameTicker::onFrame(FrameTime time) {
  // Counts on from the last elapsed time: with 300 ms reached and a frame at 5000 ms, the start
  // becomes 4700 ms and the tick reports 300 ms again. Without a reset, a pause counts as elapsed
  // time.
  if (!startedAt_) startedAt_ = time - lastElapsed_;
  lastElapsed_ = time - *startedAt_;
  // The last thing done here: the owner may stop or destroy the ticker from its tick.
  onTick_(lastElapsed_);
}

}  // namespace diro::ui
