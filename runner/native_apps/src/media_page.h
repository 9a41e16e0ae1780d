#pragma once

#include <optional>
#include <string>

namespace diro::native_apps {

// The surface's page: one video element "m" for the file, reporting what happens to it
// through the document title ("diro-media:..." texts).
std::string mediaPlayerPage(const std::string& fileAddress);

// What a title of the page reports.
struct MediaReport {
  enum class Kind { ready, playing, paused, ended, position, error };
  Kind kind;
  std::string position;  // "current:duration" for a position report
};
std::optional<MediaReport> mediaReportOf(const std::string& title);

// Scripts run in the page.
std::string applyIntentScript(bool rewind, bool play);
std::string toggleScript();
// Seconds already checked to lie in 0 .. 86400.
std::string seekScript(double seconds, bool absolute);
std::string fullscreenScript();

}  // namespace diro::native_apps
