/*
 * Builds the player page and the scripts that steer it, and reads back what the page reports.
 * Scripts go in as text and find the video by its id "m"; the page's listeners answer by changing
 * the document title, which mediaReportOf takes apart. The prefixes here and the texts inside the
 * page's script must therefore stay the same.
 */
#include "media_page.h"

#include <glib.h>

namespace diro::native_apps {

namespace {

constexpr char kPrefix[] = "diro-media:";
constexpr char kPositionPrefix[] = "diro-media:position:";

// A failed play reports itself like any other playback error.
constexpr char kPlay[] = "var p=m.play();if(p&&p.catch)p.catch(function(){document.title='diro-media:error';});";

// The address lands inside a double-quoted attribute, where a bare quote would end it; "&" becomes
// "&amp;", which the page reads back as "&".
std::string escapedAttribute(const std::string& text) {
  gchar* escaped = g_markup_escape_text(text.c_str(), -1);
  std::string result = escaped;
  g_free(escaped);
  return result;
}

}  // namespace

std::string mediaPlayerPage(const std::string& fileAddress) {
  return std::string(
             "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
             "<style>html,body{margin:0;padding:0;width:100%;height:100%;background:#000;overflow:hidden}"
             "video{width:100%;height:100%;background:#000;object-fit:contain}</style></head><body>"
             "<video id=\"m\" disablepictureinpicture playsinline webkit-playsinline preload=\"none\" src=\"") +
         escapedAttribute(fileAddress) +
         "\"></video><script>"
         "(function(){var m=document.getElementById('m');"
         "function say(t){document.title='diro-media:'+t;}"
         "m.addEventListener('loadedmetadata',function(){say('ready');});"
         "m.addEventListener('timeupdate',function(){say('position:'+m.currentTime+':'+m.duration);});"
         "m.addEventListener('playing',function(){say('playing');});"
         "m.addEventListener('pause',function(){say('paused');});"
         "m.addEventListener('ended',function(){say('ended');});"
         "m.addEventListener('error',function(){say('error');});})();"
         "</script></body></html>";
}

std::optional<MediaReport> mediaReportOf(const std::string& title) {
  // Tested first because a position title also begins with the general prefix.
  // "diro-media:position:12.5:300" gives "12.5:300"; the - 1 leaves out the array's closing zero.
  if (title.rfind(kPositionPrefix, 0) == 0) {
    return MediaReport{MediaReport::Kind::position, title.substr(sizeof(kPositionPrefix) - 1)};
  }
  if (title.rfind(kPrefix, 0) != 0) return std::nullopt;
  const std::string what = title.substr(sizeof(kPrefix) - 1);
  if (what == "error") return MediaReport{MediaReport::Kind::error, {}};
  if (what == "ended") return MediaReport{MediaReport::Kind::ended, {}};
  if (what == "playing") return MediaReport{MediaReport::Kind::playing, {}};
  if (what == "paused") return MediaReport{MediaReport::Kind::paused, {}};
  if (what == "ready") return MediaReport{MediaReport::Kind::ready, {}};
  return std::nullopt;
}

std::string applyIntentScript(bool rewind, bool play) {
  std::string script = "(function(){var m=document.getElementById('m');if(!m)return;";
  // The rewind comes before the play, and its own try keeps a failed rewind from stopping the rest
  // of the script.
  if (rewind) script += "try{m.currentTime=0;}catch(e){}";
  script += play ? kPlay : "m.pause();";
  return script + "})();";
}

std::string toggleScript() {
  return std::string("(function(){var m=document.getElementById('m');if(!m)return;if(m.paused){") + kPlay +
         "}else{m.pause();}})();";
}

std::string seekScript(double seconds, bool absolute) {
  char number[G_ASCII_DTOSTR_BUF_SIZE];
  // Writes a decimal point in every locale; a decimal comma would break the script. At 100 s of a
  // 120 s file, a relative 30 gives 130, which the script limits to 120. Without a known duration
  // the script does nothing.
  g_ascii_formatd(number, sizeof number, "%.3f", seconds);
  return std::string("(function(){var m=document.getElementById('m');if(!m||!isFinite(m.duration))return;"
                     "var t=") +
         (absolute ? "0" : "m.currentTime") + "+" + number +
         ";m.currentTime=Math.min(Math.max(t,0),m.duration);})();";
}

std::string fullscreenScript() {
  return "(function(){var m=document.getElementById('m');if(m&&m.requestFullscreen)m.requestFullscreen();})();";
}

}  // namespace diro::native_apps
