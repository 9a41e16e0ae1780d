#pragma once

// DiroNativeMediaPolicy: whether a file name is a playable audio or video file, by its
// extension (compared lower-cased). Shared by the file manager, the media players and the
// remote browser.

#include <string_view>

namespace diro::devices {

enum class DiroMediaKind { audio, video };

class DiroNativeMediaPolicy {
 public:
  // True for an audio or video extension; never fails.
  static bool accepts(std::string_view name);
  // The kind; FormatError "Unsupported media file." for anything else.
  static DiroMediaKind kind(std::string_view name);
};

}  // namespace diro::devices
