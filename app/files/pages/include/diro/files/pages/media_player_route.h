#pragma once

// Opening a playable file in the native media player, as the plain file manager and the file
// viewer do: the player page titled "DIRO Media Player" is pushed on the navigator above
// `context`, with the process-wide native-apps bridge, the session object and the university's
// audio player; going back returns to the page that opened it.

#include <string>

namespace Gtk {
class Widget;
}

namespace diro::accounts {
class DiroAuthController;
}

namespace diro::files {

inline constexpr const char* kDiroMediaPlayerTitle = "DIRO Media Player";

void openDiroMediaPlayer(const Gtk::Widget& context, std::string path, accounts::DiroAuthController* session);

}  // namespace diro::files
