#pragma once

// Animated emoji: the shared clocks that drive them, the view of one, and the picker page.
//
// DiroEmojiClock: one per frame interval (and clock), kept for the run; a periodic timer runs
// only while somebody listens and the application is in the foreground (resumed, or not yet
// reported). Every view of one interval advances on the same tick.
//
// DiroAnimatedEmoji: the frames shown one after another, each view from its own first frame
// (the tick when it was built or its frames or interval changed). It animates only while it is
// mapped, animations are not disabled and it has two frames or more; otherwise it shows the
// first frame and does not listen to the clock.

#include <diro/platform/listener_list.h>
#include <diro/platform/periodic_timer.h>
#include <diro/platform/timer.h>
#include <diro/ui/app_lifecycle.h>

#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::messenger {

class DiroEmojiClock {
 public:
  // The clock of `interval` on `clock`, made (tick 0, no timer) on first use.
  static DiroEmojiClock& forInterval(std::chrono::milliseconds interval,
                                     platform::Clock& clock = platform::systemClock());
  // What the application's windows last reported; every clock follows it.
  static void reportLifecycle(ui::AppLifecycleState state);
  static std::optional<ui::AppLifecycleState> lifecycle();

  // Counted registration: a listener added twice must be removed twice; removing one that was
  // never added changes nothing.
  void addListener(const void* owner, std::function<void()> onTick);
  void removeListener(const void* owner);

  std::int64_t tick() const { return tick_; }
  std::chrono::milliseconds interval() const { return interval_; }
  int listenerCount() const { return listenerCount_; }
  bool running() const { return timer_.active(); }

  DiroEmojiClock(std::chrono::milliseconds interval, platform::Clock& clock);

 private:
  void syncTimer();
  void advance(std::int64_t periods);

  std::chrono::milliseconds interval_;
  platform::Clock& clock_;
  std::int64_t tick_ = 0;
  std::int64_t seenPeriods_ = 0;
  int listenerCount_ = 0;
  struct Registration {
    int count = 0;
    std::function<void()> onTick;
  };
  std::map<const void*, Registration> registrations_;
  platform::PeriodicTimer timer_;
};

// The frame of `frames` shown at `tick` by a view that started at `origin`: (tick - origin)
// modulo the count, made non-negative; an empty list counts as the one frame 😀.
std::string diroEmojiFrameAt(const std::vector<std::string>& frames, std::int64_t tick, std::int64_t origin);

// One emoji drawn as a picture (it is no text to read: the view around it carries the label),
// in "Noto Color Emoji" at `size` px with line height 1, scaled down (never up) to its box.
class DiroEmojiGlyph : public Gtk::DrawingArea {
 public:
  DiroEmojiGlyph(std::string glyph, double size);
  void setGlyph(std::string glyph);
  const std::string& glyph() const { return glyph_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  std::string glyph_;
  double size_;
};

class DiroAnimatedEmoji : public Gtk::Box {
 public:
  DiroAnimatedEmoji(std::vector<std::string> frames, double size, std::chrono::milliseconds interval,
                    std::string semanticLabel, platform::Clock& clock = platform::systemClock());
  ~DiroAnimatedEmoji() override;

  // New frames or interval restart the view on its first frame; equal ones change nothing.
  void update(std::vector<std::string> frames, std::chrono::milliseconds interval);

  const std::string& shownFrame() const { return shown_; }
  bool animating() const { return listening_; }

 protected:
  void on_map() override;
  void on_unmap() override;

 private:
  void reset();
  void sync();
  void show(std::int64_t tick);

  std::vector<std::string> frames_;
  double size_;
  std::chrono::milliseconds interval_;
  platform::Clock& clock_;
  DiroEmojiClock* emojiClock_ = nullptr;
  std::int64_t origin_ = 0;
  std::string shown_;
  bool listening_ = false;
  DiroEmojiGlyph glyph_;
  ui::AppLifecycle lifecycle_{*this};
  platform::Subscription lifecycleReports_;
  platform::Subscription animationSetting_;
};

}  // namespace diro::messenger
