#pragma once

// The user's base directories (XDG variables honoured when set to an absolute path) and the
// application's own directories beneath them.

#include <filesystem>

namespace diro::platform {

// $HOME, else the password database's home directory.
std::filesystem::path homeDirectory();

// $XDG_DATA_HOME or ~/.local/share, and the other three homes alike.
std::filesystem::path dataHome();
std::filesystem::path configHome();   // ~/.config
std::filesystem::path cacheHome();    // ~/.cache
std::filesystem::path stateHome();    // ~/.local/state

// The application's directories: <home>/diro.
std::filesystem::path diroDataDirectory();
std::filesystem::path diroConfigDirectory();
std::filesystem::path diroCacheDirectory();
std::filesystem::path diroStateDirectory();

}  // namespace diro::platform
