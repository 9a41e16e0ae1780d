#pragma once

#include <string>

namespace diro::media {

// A video of the video site: its 11-character id, title and channel. Lesson search, video
// search and the embedded player share it.
struct DiroYoutubeVideo {
  std::string id;
  std::string title;
  std::string channel;
  bool operator==(const DiroYoutubeVideo&) const = default;
};

}  // namespace diro::media
