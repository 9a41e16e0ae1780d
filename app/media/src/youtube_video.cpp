/*
 * Accepts an id of exactly 11 bytes, each an ASCII letter, digit, underscore or hyphen.
 */
#include <diro/media/youtube_video.h>

#include <glib.h>

namespace diro::media {

bool diroIsYoutubeVideoId(std::string_view id) {
  if (id.size() != 11) return false;
  for (unsigned char c : id) {
    if (!g_ascii_isalnum(c) && c != '_' && c != '-') return false;
  }
  return true;
}

}  // namespace diro::media
