#pragma once

// DiroNativeAppsScreen: the short launcher of the two apps that run on the native side, the
// media player and the video search, under the shared app bar titled "Apps". A tap opens the
// app's screen as a new page, a new one per tap; the screen keeps no state. It hands the session
// on to the media player, and binds the video search to the session's authenticated backend
// call, so every search is made as the signed-in user.

#include <diro/media/youtube_search.h>

#include <gtkmm/box.h>

#include <array>
#include <string>

namespace diro::accounts {
class DiroAuthController;
}

namespace diro::desktop {

struct DiroNativeApp {
  std::string id;
  std::string title;
  std::string description;
};

// The media player, then the video search.
const std::array<DiroNativeApp, 2>& diroNativeApps();

class DiroNativeAppsScreen : public Gtk::Box {
 public:
  static constexpr const char* kMediaPlayerTitle = "DIRO Media Player";

  explicit DiroNativeAppsScreen(accounts::DiroAuthController* session);
  ~DiroNativeAppsScreen() override;

  // Pushes the app's screen on the navigator of `context`, without waiting for it to close.
  // Throws StateError ("Unknown native app " + id + ".") for an id the screen does not offer,
  // and pushes nothing.
  void open(const Gtk::Widget& context, const DiroNativeApp& app);
  // A new video search over the session's authenticated call; without a session every search
  // asks the user to sign in.
  media::DiroYoutubeSearch youtubeSearch() const;

 private:
  accounts::DiroAuthController* session_;
};

}  // namespace diro::desktop
