#pragma once

#include <string>
#include <string_view>

namespace diro::media {

// A video of the video site: its 11-character id, title and channel. Lesson search, video
// search and the embedded player share it.
struct DiroYoutubeVideo {
  std::string id;
  std::string title;
  std::string channel;
  bool operator==(const DiroYoutubeVideo&) const = default;
};

// Exactly 11 characters of A-Z, a-z, 0-9, "_" and "-".
bool diroIsYoutubeVideoId(std::string_view id);

}  // namespace diro::media
