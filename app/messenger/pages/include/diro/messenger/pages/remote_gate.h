#pragma once

// VeshRemoteGate: the connecting gate in front of every messenger entry page. It fills the
// session from the backend before the page is shown ("Connecting to Kaelo Online…"), offers
// "Connection unavailable. Retry" while the first load has failed, and keeps loading every
// 30 s while its route is the current one (a gate covered by another page waits until that
// page is popped). Once loaded, the page stays, whatever later loads do; each later successful
// load tells a page that is a VeshSessionView to show the session anew.
//
// One load runs at a time; a load that ends after the gate is gone leaves the session alone.

#include <diro/messenger/pages/vesh_navigation.h>
#include <diro/messenger/social_adapter.h>
#include <diro/messenger/vesh_session.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/periodic_timer.h>
#include <diro/platform/timer.h>
#include <diro/ui/rebuild_soon.h>

#include <gtkmm/box.h>

#include <chrono>
#include <functional>
#include <memory>

namespace diro::messenger {

class VeshRoyalScaffold;

class VeshRemoteGate : public Gtk::Box {
 public:
  static constexpr std::chrono::milliseconds kRefreshPeriod{30000};

  VeshRemoteGate(VeshSession& session, DiroSocialOperation<DiroSocialInitialData> load, VeshPageBuilder builder,
                 platform::Clock& clock = platform::systemClock());
  ~VeshRemoteGate() override;

  bool loaded() const { return loaded_; }
  bool failed() const { return failed_; }
  bool loading() const { return loading_; }
  // The page, once the first load has filled the session.
  Gtk::Widget* page() const { return page_.get(); }

 private:
  void tick();
  void startLoad();
  platform::Task<void> load();
  // Shows the page, or the connecting or retry screen; after a press or a load, at the next turn
  // of the main loop (the retry button may be the one replaced).
  void show();
  bool routeIsCurrent() const;

  VeshSession& session_;
  DiroSocialOperation<DiroSocialInitialData> load_;
  VeshPageBuilder builder_;
  bool loaded_ = false;
  bool failed_ = false;
  bool loading_ = false;
  std::unique_ptr<Gtk::Widget> page_;
  std::unique_ptr<Gtk::Widget> waiting_;
  bool waitingShowsRetry_ = false;
  platform::Subscription anchoring_;
  platform::PeriodicTimer timer_;
  ui::RebuildSoon showSoon_{[this] { show(); }};
  platform::Lifetime lifetime_;
};

}  // namespace diro::messenger
