#pragma once

// The usage clock of the rewards portal: a 24-hour day on a 12-hour dial, today's active use as
// golden slices (morning as wedges inside, afternoon as a band outside), the progress toward the
// next reward package as an arc inside the dial, the hour labels, the hands and a seconds marker
// on the rim.
//
// DiroRewardsClockPainter draws one moment of it with cairo; the hour labels come from a face
// picture recorded once per size (RewardsClockFace) and drawn again from then on.
// DiroRewardsClock is the 230 x 230 view: it moves its time on once a second, and only while it
// is on screen (mapped) and the application is resumed (or its state is not known yet); when it
// may tick again the time jumps to now.

#include <diro/platform/change_notifier.h>
#include <diro/platform/local_time_zone.h>
#include <diro/platform/timer.h>
#include <diro/rings/usage_timeline.h>
#include <diro/ui/app_lifecycle.h>
#include <diro/ui/color.h>

#include <cairomm/context.h>
#include <cairomm/surface.h>
#include <gtkmm/drawingarea.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace diro::rings::pages {

// The hour labels "1" to "12" for one drawing size, recorded once and reused while the size
// stays; invalidate() (the system fonts changed) discards the picture and tells the listeners.
class RewardsClockFace : public platform::ChangeNotifier {
 public:
  static constexpr ui::Argb kLabelColour = 0xFFF6EED8;
  static constexpr double kLabelSize = 13;

  const Cairo::RefPtr<Cairo::Surface>& picture(int width, int height);
  void invalidate();
  // How many pictures were recorded so far.
  int recordings() const { return recordings_; }

 private:
  Cairo::RefPtr<Cairo::Surface> picture_;
  int width_ = -1;
  int height_ = -1;
  int recordings_ = 0;
};

struct DiroRewardsClockPaints {
  // Behind everything: the hands and labels are light, and stay readable on a light page.
  static constexpr ui::Argb kFace = 0xFF202326;
  static constexpr ui::Argb kDial = 0xFF4A4D50;
  static constexpr ui::Argb kProgress = 0xFFD9B557;
  static constexpr ui::Argb kMorning = 0x66FFD700;
  static constexpr ui::Argb kAfternoon = 0x99D9B557;
  static constexpr ui::Argb kSliceOutline = 0xFFFFD700;
  static constexpr ui::Argb kHands = 0xFFF6EED8;
  static constexpr ui::Argb kCentre = 0xFFD9B557;
  static constexpr ui::Argb kSeconds = 0xFF7EC8F5;
};

class DiroRewardsClockPainter {
 public:
  DiroRewardsClockPainter(platform::UtcTime now, std::int64_t activeMilliseconds, std::int64_t goalMilliseconds,
                          std::vector<DiroUsageInterval> intervals, RewardsClockFace& face,
                          platform::DiroLocalTimeZone zone);

  void paint(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height) const;
  // Whether what this painter draws differs from what `old` drew.
  bool shouldRepaint(const DiroRewardsClockPainter& old) const;

 private:
  platform::UtcTime now_;
  double minuteFraction_;
  std::int64_t activeMilliseconds_;
  std::int64_t goalMilliseconds_;
  std::vector<DiroUsageInterval> intervals_;
  RewardsClockFace* face_;
  platform::DiroLocalTimeZone zone_;
};

class DiroRewardsClock : public Gtk::DrawingArea {
 public:
  static constexpr int kSize = 230;
  static constexpr const char* kAccessibleName =
      "Usage clock. Golden slices show when you used your phone today. Morning inside, afternoon outside.";

  struct Options {
    platform::Clock* clock = &platform::systemClock();
    platform::DiroLocalTimeZone zone;
  };

  explicit DiroRewardsClock(Options options);
  ~DiroRewardsClock() override;

  // What the clock shows besides the time; redraws only when it changed.
  void setUsage(std::int64_t activeMilliseconds, std::int64_t goalMilliseconds,
                std::vector<DiroUsageInterval> intervals);

  platform::UtcTime now() const { return now_; }
  // Whether the 1 s timer runs.
  bool ticking() const { return timer_.active(); }
  const RewardsClockFace& face() const { return face_; }
  // How often the clock drew itself.
  int paints() const { return paints_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_map() override;
  void on_unmap() override;

 private:
  void sync();
  void tick();
  DiroRewardsClockPainter painter();

  Options options_;
  platform::UtcTime now_;
  std::int64_t activeMilliseconds_ = 0;
  std::int64_t goalMilliseconds_ = 1;
  std::vector<DiroUsageInterval> intervals_;
  RewardsClockFace face_;
  std::optional<DiroRewardsClockPainter> shown_;
  platform::TimerHandle timer_;
  ui::AppLifecycle lifecycle_{*this};
  platform::Subscription lifecycleChanges_;
  platform::Subscription faceChanges_;
  sigc::connection fontsChanged_;
  int paints_ = 0;
};

}  // namespace diro::rings::pages
