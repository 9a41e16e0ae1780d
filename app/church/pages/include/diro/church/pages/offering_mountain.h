#pragma once

// The offering mountain: the full-screen page that announces an accepted offering over the
// god wallpaper and shows the altar level and the points toward the next level. It changes
// nothing; it reads the progress it is given. Its close control returns to the first page.

#include <diro/church/offering_progress.h>
#include <diro/platform/listener_list.h>
#include <diro/ui/frame_source.h>
#include <diro/ui/frame_ticker.h>
#include <diro/ui/gradient_text.h>

#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/progressbar.h>

#include <cstdint>
#include <memory>
#include <string>

namespace diro::church {

// A whole number with a comma before every group of three digits from the right: 10000 reads
// "10,000".
std::string diroGroupedNumber(std::int64_t number);

// The climb toward the next level: a 14-pixel rounded track filled in gold up to its fraction.
class DiroOfferingClimbBar : public Gtk::ProgressBar {
 public:
  static constexpr ui::Argb kGold = 0xFFFFD700;
  DiroOfferingClimbBar();

 protected:
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
};

class DiroOfferingMountainPage : public Gtk::Overlay {
 public:
  static constexpr auto kEntrance = std::chrono::milliseconds(1600);
  static constexpr auto kBarFill = std::chrono::milliseconds(1100);

  // `frames`: where the entrance and the bar take their frames; null: the window's clock.
  explicit DiroOfferingMountainPage(DiroOfferingProgress progress, ui::FrameSource* frames = nullptr);

  const DiroOfferingProgress& progress() const { return progress_; }
  // The fill the bar runs to: the points over 1,000,000, or all at the last level.
  double targetFill() const;
  // The acceptance words' gradient: light gold, gold and white; light teal, teal and white in
  // the awake appearance.
  static std::vector<ui::Argb> acceptedColours(bool awake);

 private:
  void tick(ui::FrameTime elapsed);

  DiroOfferingProgress progress_;
  ui::GradientText accepted_;
  platform::Subscription anchoring_;
  DiroOfferingClimbBar bar_;
  std::unique_ptr<ui::FrameTicker> ticker_;
};

}  // namespace diro::church
