/*
 * Draws emoji whose frames change in step: views with the same interval and time source share one
 * ticking clock, and so one timer. A view registers with that clock only while it is mapped,
 * animations are allowed and it has at least two frames; otherwise it rests on its first frame. On
 * a tick the clock calls its listeners, and a view works out its frame from the tick and its own
 * starting tick. Lifecycle reports reach the clocks through one process-wide state, which stops
 * the timers outside the foreground.
 */
#include <diro/messenger/pages/animated_emoji.h>

#include <diro/ui/animation_settings.h>
#include <diro/ui/own_look.h>

#include <atkmm/object.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace diro::messenger {

namespace {

std::optional<ui::AppLifecycleState>& lifecycleState() {
  static std::optional<ui::AppLifecycleState> state;
  return state;
}

// Keyed by the time source's address and the interval in milliseconds. The entries are held by
// pointer and none is erased, so a reference from forInterval stays good while the map grows.
std::map<std::pair<platform::Clock*, std::int64_t>, std::unique_ptr<DiroEmojiClock>>& clocks() {
  static std::map<std::pair<platform::Clock*, std::int64_t>, std::unique_ptr<DiroEmojiClock>> all;
  return all;
}

}  // namespace

DiroEmojiClock& DiroEmojiClock::forInterval(std::chrono::milliseconds interval, platform::Clock& clock) {
  auto& slot = clocks()[{&clock, interval.count()}];
  if (!slot) slot = std::make_unique<DiroEmojiClock>(interval, clock);
  return *slot;
}

void DiroEmojiClock::reportLifecycle(ui::AppLifecycleState state) {
  // Several views may pass on the same lifecycle change, so a repeat ends here and the timers are
  // synced once.
  if (lifecycleState() == state) return;
  lifecycleState() = state;
  for (auto& [key, clock] : clocks()) clock->syncTimer();
}

std::optional<ui::AppLifecycleState> DiroEmojiClock::lifecycle() { return lifecycleState(); }

DiroEmojiClock::DiroEmojiClock(std::chrono::milliseconds interval, platform::Clock& clock)
    : interval_(interval), clock_(clock) {}

void DiroEmojiClock::addListener(const void* owner, std::function<void()> onTick) {
  Registration& registration = registrations_[owner];
  // An owner that registers twice is counted twice and must be removed twice, but only its latest
  // callback is kept.
  ++registration.count;
  registration.onTick = std::move(onTick);
  if (++listenerCount_ == 1) syncTimer();
}

void DiroEmojiClock::removeListener(const void* owner) {
  auto found = registrations_.find(owner);
  if (found == registrations_.end()) return;
  if (--found->second.count == 0) registrations_.erase(found);
  if (--listenerCount_ == 0) syncTimer();
}

void DiroEmojiClock::syncTimer() {
  const auto state = lifecycleState();
  // Until a first lifecycle report arrives the app counts as being in the foreground.
  const bool foreground = !state || *state == ui::AppLifecycleState::resumed;
  if (listenerCount_ > 0 && foreground) {
    if (!timer_.active()) {
      seenPeriods_ = 0;
      timer_.start(clock_, interval_, [this](std::int64_t periods) { advance(periods); });
    }
  } else {
    timer_.cancel();
  }
}

void DiroEmojiClock::advance(std::int64_t periods) {
  // Periods count from the timer's start, so only the new ones are added: reports of 1, 2 and 5
  // add 1, 1 and 3. syncTimer() zeroes seenPeriods_ on each start, while tick_ runs on.
  tick_ += periods - seenPeriods_;
  seenPeriods_ = periods;
  // A listener may go while it is told (a view taken apart on its tick).
  std::vector<const void*> owners;
  for (const auto& [owner, registration] : registrations_) owners.push_back(owner);
  for (const void* owner : owners) {
    auto found = registrations_.find(owner);
    if (found != registrations_.end() && found->second.onTick) {
      // A copy, since the callback may remove its own registration, which would destroy the stored
      // function while it runs.
      auto onTick = found->second.onTick;
      onTick();
    }
  }
}

std::string diroEmojiFrameAt(const std::vector<std::string>& frames, std::int64_t tick, std::int64_t origin) {
  if (frames.empty()) return "😀";
  const auto count = static_cast<std::int64_t>(frames.size());
  std::int64_t index = (tick - origin) % count;
  // The remainder can be negative: with 3 frames, tick 4 and origin 5 it is -1, which becomes 2,
  // the last frame.
  if (index < 0) index += count;
  return frames[static_cast<std::size_t>(index)];
}

DiroAnimatedEmoji::DiroAnimatedEmoji(std::vector<std::string> frames, double size, std::chrono::milliseconds interval,
                                     std::string semanticLabel, platform::Clock& clock)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      frames_(std::move(frames)),
      size_(size),
      interval_(interval),
      clock_(clock),
      glyph_("", size) {
  const int extent = static_cast<int>(std::lround(size * 1.5));
  set_size_request(extent, extent);
  glyph_.set_size_request(extent, extent);
  pack_start(glyph_, Gtk::PACK_EXPAND_WIDGET);
  if (auto accessible = get_accessible()) {
    accessible->set_name(semanticLabel);
    accessible->set_role(Atk::ROLE_IMAGE);
  }
  lifecycleReports_ = lifecycle_.listen([](ui::AppLifecycleState state) { DiroEmojiClock::reportLifecycle(state); });
  animationSetting_ = ui::listenToAnimationsDisabled([this](bool) { sync(); });
  reset();
}

DiroAnimatedEmoji::~DiroAnimatedEmoji() {
  if (listening_ && emojiClock_) emojiClock_->removeListener(this);
}

void DiroAnimatedEmoji::update(std::vector<std::string> frames, std::chrono::milliseconds interval) {
  if (frames == frames_ && interval == interval_) return;
  // The view must leave the old clock before reset() puts another in emojiClock_; clearing
  // listening_ then lets sync() register anew.
  if (listening_) emojiClock_->removeListener(this);
  listening_ = false;
  frames_ = std::move(frames);
  interval_ = interval;
  reset();
}

void DiroAnimatedEmoji::reset() {
  emojiClock_ = &DiroEmojiClock::forInterval(interval_, clock_);
  // The shared clock may be far along already; taking its tick as the origin makes this view begin
  // at frame 0.
  origin_ = emojiClock_->tick();
  show(origin_);
  sync();
}

void DiroAnimatedEmoji::on_map() {
  Gtk::Box::on_map();
  sync();
}

void DiroAnimatedEmoji::on_unmap() {
  Gtk::Box::on_unmap();
  sync();
}

void DiroAnimatedEmoji::sync() {
  const bool animate = get_mapped() && !ui::animationsDisabled() && frames_.size() >= 2;
  // Map, unmap and setting changes can give the same answer again; returning here keeps the view
  // at one registration.
  if (animate == listening_) return;
  listening_ = animate;
  if (animate) {
    emojiClock_->addListener(this, [this] { show(emojiClock_->tick()); });
    show(emojiClock_->tick());
  } else {
    emojiClock_->removeListener(this);
    show(origin_);
  }
}

void DiroAnimatedEmoji::show(std::int64_t tick) {
  std::string frame = diroEmojiFrameAt(frames_, tick, origin_);
  if (frame == shown_) return;
  shown_ = std::move(frame);
  glyph_.setGlyph(shown_);
}

DiroEmojiGlyph::DiroEmojiGlyph(std::string glyph, double size) : glyph_(std::move(glyph)), size_(size) {
  const int extent = static_cast<int>(std::lround(size * 1.5));
  set_size_request(extent, extent);
}

void DiroEmojiGlyph::setGlyph(std::string glyph) {
  if (glyph == glyph_) return;
  glyph_ = std::move(glyph);
  queue_draw();
}

bool DiroEmojiGlyph::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  if (glyph_.empty()) return true;
  Glib::RefPtr<Pango::Layout> layout = create_pango_layout(glyph_);
  Pango::FontDescription font("Noto Color Emoji");
  font.set_absolute_size(size_ * PANGO_SCALE);
  layout->set_font_description(font);
  int width = 0, height = 0;
  layout->get_pixel_size(width, height);
  const double roomX = get_allocated_width(), roomY = get_allocated_height();
  // Shrinks to fit but never enlarges: a glyph 40 px wide in 30 px of room is drawn at 0.75. A
  // layout without width or height counts as 1.0, which avoids dividing by zero.
  const double scale = std::min({1.0, width > 0 ? roomX / width : 1.0, height > 0 ? roomY / height : 1.0});
  cr->translate((roomX - width * scale) / 2, (roomY - height * scale) / 2);
  cr->scale(scale, scale);
  layout->show_in_cairo_context(cr);
  return true;
}

}  // namespace diro::messenger
