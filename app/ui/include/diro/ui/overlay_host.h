#pragma once

// OverlayHost: the layer over a window's content where modal routes (bottom sheets, dialogs)
// and snack bars appear. Put one at the top of every window, around its content:
//
//   OverlayHost host;            // or OverlayHost host(manualClock) in tests
//   host.add(rootNavigator);
//   window.add(host);
//
// Modal entries cover the whole host with a barrier and stack in the order they were shown;
// snack bars show one at a time at the bottom, below any modal barrier, each for its duration
// on the host's clock, and queue while another one is shown.

#include <diro/platform/lifetime.h>
#include <diro/platform/timer.h>

#include <gtkmm/overlay.h>

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace diro::ui {

struct SnackBar {
  std::string message;
  std::chrono::milliseconds duration{4000};
  // The key of the shown bar.
  std::string key = "snack-bar";
};

class OverlayHost : public Gtk::Overlay {
 public:
  explicit OverlayHost(platform::Clock& clock = platform::systemClock());
  ~OverlayHost() override;

  // The nearest host at or above `widget` (through logical parents), or null.
  static OverlayHost* maybeOf(const Gtk::Widget& widget);
  // As maybeOf; throws StateError when there is none.
  static OverlayHost& of(const Gtk::Widget& widget);

  // Shows `entry` over everything shown so far, covering the whole host. The caller keeps
  // ownership and takes it away with removeModal.
  void addModal(Gtk::Widget& entry);
  void removeModal(Gtk::Widget& entry);
  // The shown modal entry on top, or null.
  Gtk::Widget* topModal() const;

  void showSnackBar(SnackBar snackBar);
  // Hides the shown snack bar at once; the next queued one follows.
  void hideCurrentSnackBar();
  // Hides the shown snack bar and drops the queued ones.
  void clearSnackBars();
  // The shown snack bar, or null.
  Gtk::Widget* currentSnackBar() const;

  platform::Clock& clock() const { return clock_; }
  // Tells the host's lifetime to routes that may outlive it: the ticket holds while the host
  // lives.
  platform::LifetimeTicket lifetimeTicket() const { return lifetime_.ticket(); }

 private:
  void showNextSnackBar();

  platform::Clock& clock_;
  std::vector<Gtk::Widget*> modals_;
  std::deque<SnackBar> queuedSnackBars_;
  std::unique_ptr<Gtk::Widget> shownSnackBar_;
  platform::TimerHandle snackBarTimer_;
  platform::Lifetime lifetime_;
};

// The nearest overlay host's showSnackBar; throws StateError when there is none.
void showSnackBar(const Gtk::Widget& context, SnackBar snackBar);

}  // namespace diro::ui
