#include <diro/ui/frame_ticker.h>

#include <diro/ui/animation_settings.h>

namespace diro::ui {

FrameTicker::FrameTicker(Gtk::Widget& widget, std::function<void(FrameTime)> onTick,
                         FrameSource& frames, FrameTickerUse use)
    : widget_(widget), onTick_(std::move(onTick)), source_(frames), use_(use), lifecycle_(widget) {
  lifecycleChanges_ = lifecycle_.listen([this](AppLifecycleState) { update(); });
  animationChanges_ = listenToAnimationsDisabled([this](bool) { update(); });
  mapped_ = widget_.signal_map().connect([this] { update(); }, true);
  unmapped_ = widget_.signal_unmap().connect([this] { update(); });
}

FrameTicker::~FrameTicker() {
  mapped_.disconnect();
  unmapped_.disconnect();
}

void FrameTicker::start() {
  active_ = true;
  startedAt_.reset();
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
    frames_.cancel();
  } else if (!frames_.active()) {
    frames_ = source_.requestFrames(widget_, [this](FrameTime time) { onFrame(time); });
  }
}

void FrameTicker::onFrame(FrameTime time) {
  if (!startedAt_) startedAt_ = time;
  // The last thing done here: the owner may stop or destroy the ticker from its tick.
  onTick_(time - *startedAt_);
}

}  // namespace diro::ui
