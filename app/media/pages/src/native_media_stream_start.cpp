/*
 * Adapts a byte stream to the sound system's stream player: one callback pulls the next bytes, the
 * other cancels the stream, and both share ownership, so it lives as long as either is kept.
 */
#include <diro/media/pages/native_media_player_screen.h>

#include <diro/cloud/byte_stream.h>
#include <diro/sound/radio_playback.h>

namespace diro::media {

platform::Task<std::shared_ptr<sound::DiroRadioPlayback>> diroStartRadioStream(std::shared_ptr<cloud::DiroByteStream> bytes) {
  sound::DiroRadioByteSource source = [bytes] { return bytes->next(); };
  std::function<void()> release = [bytes] { platform::spawn(bytes->cancel(), "Releasing a recording"); };
  platform::Task<std::shared_ptr<sound::DiroRadioPlayback>> starting =
      sound::startDiroRadioStream(std::move(source), std::move(release));
  co_return co_await std::move(starting);
}

}  // namespace diro::media
