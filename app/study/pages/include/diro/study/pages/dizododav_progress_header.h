#pragma once

// DizododavProgressHeader: the study rank of a tracker, its hours with one decimal ("12.5 h"),
// a thin bar of the way to the next rank and that rank's line ("Traveler · 250 hours"), shown
// afresh whenever the tracker changes.

#include <diro/platform/signal.h>
#include <diro/study/dizododav_progress.h>

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>

#include <cstdint>
#include <memory>
#include <string>

namespace diro::study::pages {

class DizododavProgressHeader : public Gtk::Box {
 public:
  explicit DizododavProgressHeader(std::shared_ptr<DizododavProgress> progress);

  const std::shared_ptr<DizododavProgress>& progress() const { return progress_; }
  // "0.0 h", "12.5 h".
  static std::string hoursText(std::int64_t milliseconds);

 private:
  void refresh();

  std::shared_ptr<DizododavProgress> progress_;
  Gtk::Box row_{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::Label rank_;
  Gtk::Label hours_;
  Gtk::ProgressBar bar_;
  Gtk::Label next_;
  platform::Subscription listening_;
};

}  // namespace diro::study::pages
