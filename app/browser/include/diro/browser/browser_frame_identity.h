#pragma once

// What the remote browser session knows about one frame and its picture: the identity fixed
// when its header was accepted, the picture's byte comparison and the parse cache of header
// addresses.

#include <diro/browser/browser_address.h>
#include <diro/platform/crypto.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace diro::browser {

// The epoch of one session reply; frames of another epoch never allow input. Compared by
// object.
struct OstrelBrowserSessionEpoch {};

// The identity of one frame. Two identities are the same only when they are the same object,
// so it is always held through OstrelBrowserFrameIdentityRef.
struct OstrelBrowserFrameIdentity {
  std::shared_ptr<const OstrelBrowserSessionEpoch> sessionEpoch;
  int width = 0;
  int height = 0;
  std::optional<std::int64_t> controlSeq;
  std::int64_t lastVuduvavionSeq = 0;
  std::int64_t resizeCount = 0;
  std::int64_t locationChanges = 0;
};
using OstrelBrowserFrameIdentityRef = std::shared_ptr<const OstrelBrowserFrameIdentity>;

// Byte equality of two pictures: the same bytes object is equal at once; pictures of 128 bytes
// or more that both start on an 8-byte boundary are compared a 64-bit word at a time, the rest
// byte by byte.
bool browserFramesEqual(platform::ByteView previous, platform::ByteView next);

// The last origin text with its parsed address, and the last page-address text with its
// parsed address, so that frames of one page parse nothing.
class DiroBrowserUrlSyntaxCache {
 public:
  // The origin of a general-session frame: a public web address with no port, query or
  // fragment and a path of "" or "/". FormatError "Invalid frame origin" otherwise.
  const BrowserAddress& parseOrigin(const std::string& text);
  // A page address of at most 4096 characters that is a public web address, else nullopt.
  std::optional<BrowserAddress> parseUrl(const std::string& text);
  void clear();

 private:
  std::optional<std::pair<std::string, BrowserAddress>> origin_;
  std::optional<std::pair<std::string, BrowserAddress>> url_;
};

// Where a frame is drawn in an area: scaled to fit, centred.
struct OstrelBrowserViewportTransform {
  struct Rect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
  };
  double areaWidth = 0;
  double areaHeight = 0;
  double scale = 0;
  int frameWidth = 0;
  int frameHeight = 0;
  Rect drawRect;

  // The zero transform for a geometry that cannot be drawn.
  static OstrelBrowserViewportTransform fromGeometry(int frameWidth, int frameHeight,
                                                     double areaWidth, double areaHeight);
  // The page pixel under a point of the area, or nullopt outside the picture.
  std::optional<std::pair<int, int>> mapPoint(double x, double y) const;
};

}  // namespace diro::browser
