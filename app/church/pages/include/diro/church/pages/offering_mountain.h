#pragma once

// The offering mountain: the full-screen page that announces an accepted offering over the
// god wallpaper and shows the altar level and the points toward the next level. It changes
// nothing; it reads the progress it is given. Its close control returns to the first page.

#include <diro/church/offering_progress.h>
#include <diro/ui/frame_source.h>
#include <diro/ui/frame_ticker.h>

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

class DiroOfferingMountainPage : public Gtk::Overlay {
 public:
  static constexpr auto kEntrance = std::chrono::milliseconds(1600);
  static constexpr auto kBarFill = std::chrono::milliseconds(1100);

  // `frames`: where the entrance and the bar take their frames; null: the window's clock.
  explicit DiroOfferingMountainPage(DiroOfferingProgress progress, ui::FrameSource* frames = nullptr);

  const DiroOfferingProgress& progress() const { return progress_; }
  // The fill the bar runs to: the points over 1,000,000, or all at the last level.
  double targetFill() const;

 private:
  void tick(ui::FrameTime elapsed);

  DiroOfferingProgress progress_;
  Gtk::Label accepted_;
  Gtk::ProgressBar bar_;
  std::unique_ptr<ui::FrameTicker> ticker_;
};

}  // namespace diro::church
