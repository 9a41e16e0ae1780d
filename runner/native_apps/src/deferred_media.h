#pragma once

#include <string>

namespace diro {

// The file the user chose for the media surface and what should happen to it once the
// surface's page is ready. Playback starts only on the first toggle after a choice.
struct DeferredMedia {
  std::string owner;
  std::string path;
  bool startRequested = false;
  bool documentReady = false;
  bool playIntent = false;
  bool rewindIntent = false;

  // Takes over both texts when neither is empty, with every flag cleared.
  bool Prepare(const std::string& newOwner, const std::string& newPath);
  // Withdraws the start: every flag cleared, the choice kept (a later toggle starts again).
  void Withdraw();
  // Forgets the choice.
  void Clear();
};

}  // namespace diro
