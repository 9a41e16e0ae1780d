/*
 * Opens the media player for a path as a new page on the navigator found from the calling widget.
 */
#include <diro/files/pages/media_player_route.h>

#include <diro/devices/diro_native_apps_bridge.h>
#include <diro/media/pages/native_media_player_screen.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>

namespace diro::files {

// The route takes ownership of the player screen, and nobody waits for the push's result. The
// session is handed on as a bare pointer.
void openDiroMediaPlayer(const Gtk::Widget& context, std::string path, accounts::DiroAuthController* session) {
  auto player = std::make_unique<media::DiroNativeMediaPlayerScreen>(
      devices::DiroMethodChannelNativeAppsBridge::instance(),
      media::DiroNativeMediaPlayerOptions{.path = std::move(path), .auth = session, .title = kDiroMediaPlayerTitle});
  (void)ui::Navigator::of(context).push(
      std::make_shared<ui::PageRoute>(std::move(player), ui::RouteSettings{"media-player"}));
}

}  // namespace diro::files
