#pragma once

// DiroLivingWallpaperView: a persona's living wallpaper, the picture of the current period of
// the day under a darkening towards the bottom. It switches exactly at each period boundary
// (a one-shot timer on the given clock) and catches up at once when the application is
// resumed, since a timer may have been held back while the device slept. A picture that cannot
// be loaded leaves a maroon box reading "Wallpaper could not load" and one line
// "Living wallpaper failed: <path>: <error>" in the debug log; the next boundary tries again.

#include <diro/dashboard/living_wallpaper.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/signal.h>
#include <diro/platform/timer.h>
#include <diro/ui/app_lifecycle.h>

#include <gdkmm/pixbuf.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include <memory>
#include <string>

namespace diro::dashboard {

enum class DiroWallpaperFit {
  cover,    // fills the view, cut at the sides or the ends
  contain,  // whole, with the base colour around it
};

struct DiroLivingWallpaperOptions {
  std::string destinationId;
  DiroWallpaperFit fit = DiroWallpaperFit::cover;
  // None: the system clock.
  platform::Clock* clock = nullptr;
  // A zone identifier ("UTC", "Europe/Berlin"); empty: the system's local zone.
  std::string timeZone;
};

class DiroLivingWallpaperView : public Gtk::Overlay {
 public:
  // ArgumentError named "destinationId" when the id is not a living persona.
  explicit DiroLivingWallpaperView(DiroLivingWallpaperOptions options);
  ~DiroLivingWallpaperView() override;

  // Takes effect at once, with the same time and timer.
  void setDestinationId(std::string id);

  // The local time the picture was chosen for, and the picture's asset path.
  const DiroLocalDateTime& shownTime() const { return now_; }
  const std::string& shownPath() const { return path_; }
  bool showsFailure() const { return failure_.get_visible(); }

 private:
  void refresh();
  void scheduleBoundary();
  void rebuild();
  platform::Task<void> loadPicture(std::string path);
  bool draw(const Cairo::RefPtr<Cairo::Context>& cr);

  DiroLivingWallpaperOptions options_;
  platform::Clock& clock_;
  std::shared_ptr<GTimeZone> zone_;
  DiroLocalDateTime now_;
  std::string path_;
  std::string loadedPath_;
  Glib::RefPtr<Gdk::Pixbuf> picture_;
  bool failed_ = false;
  Gtk::DrawingArea area_;
  Gtk::Label failure_{"Wallpaper could not load"};
  platform::TimerHandle boundary_;
  ui::AppLifecycle lifecycle_{*this};
  platform::Subscription lifecycleChanges_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::dashboard
