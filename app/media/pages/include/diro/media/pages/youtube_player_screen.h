#pragma once

// DiroYoutubePlayerScreen: plays one video of the video site on the runner's embedded player,
// which lies over the page's black viewport ("youtube-player-viewport", 240 pixels high). The
// page draws the frame around it: the video's title and channel, the status
// ("youtube-player-status"), the buttons "youtube-player-primary" ("Play", "Pause" or "Play
// again"), "youtube-player-stop" and "youtube-player-forward" ("Forward 10s"), and the
// position slider ("youtube-player-seek"). After every drawn frame it places the player again
// when its rectangle or the zoom (the text scale, 1 to 2) changed; it stops the player when
// its tab is left or the application leaves the foreground, and closes it when it goes. What
// it sends and how it reads the runner's states is DiroYoutubePlayerSession's.

#include <diro/media/youtube_player_session.h>
#include <diro/platform/signal.h>
#include <diro/ui/app_lifecycle.h>
#include <diro/ui/scheduling.h>

#include <gtkmm/box.h>

#include <string>

namespace Gtk {
class Button;
class Label;
class Scale;
}  // namespace Gtk

namespace diro::page_services {
class DiroRingPressScope;
}

namespace diro::ui {
class MediaQuery;
}

namespace diro::media {

class DiroYoutubePlayerScreen : public Gtk::Box {
 public:
  DiroYoutubePlayerScreen(DiroYoutubeVideo video, std::string title,
                          DiroYoutubePlaybackControl& control = DiroYoutubePlaybackControl::instance());
  ~DiroYoutubePlayerScreen() override;

  const DiroYoutubePlayerSession& session() const { return session_; }
  const std::string& title() const { return title_; }

 private:
  void build();
  void refresh();
  void place();
  void askForPlacement();
  void metricsChanged();
  void followScope();

  std::string title_;
  DiroYoutubePlayerSession session_;
  Gtk::Widget* viewport_ = nullptr;
  Gtk::Label* status_ = nullptr;
  Gtk::Button* primary_ = nullptr;
  Gtk::Button* stop_ = nullptr;
  Gtk::Button* forward_ = nullptr;
  Gtk::Scale* slider_ = nullptr;
  bool placementAsked_ = false;
  page_services::DiroRingPressScope* scope_ = nullptr;
  ui::MediaQuery* mediaQuery_ = nullptr;
  int windowWidth_ = 0;
  int windowHeight_ = 0;

  ui::AppLifecycle lifecycle_{*this};
  platform::Subscription lifecycleSubscription_;
  platform::Subscription sessionSubscription_;
  platform::Subscription scopeSubscription_;
  platform::Subscription mediaSubscription_;
  platform::Subscription anchoring_;
  platform::Subscription unfocusing_;
  sigc::connection drawn_;
  sigc::connection configured_;
  ui::ScheduledStep afterFrame_;
};

}  // namespace diro::media
