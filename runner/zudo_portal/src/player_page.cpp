/*
 * Builds the HTML page that hosts the embedded video player, and handles the text passing between
 * that page and the program. The page posts each report with the nonce in front;
 * classifyPlayerReport() judges the report without that prefix. In the other direction,
 * controlScript() produces a call to the diroControl function that the page defines, which does
 * nothing until the player is ready. The id check and the nonce generator supply values of the
 * form the page needs.
 */
#include "player_page.h"

#include <sys/random.h>

#include <regex>

#include <glib.h>

namespace diro::portal {

namespace {

// A text inside a single-quoted script string; every character outside a safe set is
// escaped, so no value can end the string or the script element.
std::string scriptString(const std::string& text) {
  std::string quoted;
  for (unsigned char c : text) {
    if (g_ascii_isalnum(c) || c == '_' || c == '-' || c == '.' || c == ':' || c == '/') {
      quoted.push_back(static_cast<char>(c));
    } else {
      char escape[8];
      // A quote becomes \x27 and "<" becomes \x3c, which the script reads back as the same
      // characters. The unsigned loop variable keeps bytes above 0x7f at two digits, so the escape
      // fits the buffer.
      g_snprintf(escape, sizeof escape, "\\x%02x", c);
      quoted += escape;
    }
  }
  return "'" + quoted + "'";
}

}  // namespace

// Checks the form only, exactly eleven characters of the set, not whether such a video exists.
bool validVideoId(const std::string& id) {
  static const std::regex kId("^[A-Za-z0-9_-]{11}$");
  return std::regex_match(id, kId);
}

std::string videoPlayerPage(const std::string& videoId, const std::string& origin, const std::string& scriptAddress,
                            const std::string& nonce) {
  // Once a second the page reports whole seconds: 75.9 of 200.4 becomes "time:75:200". The
  // duration limit keeps that number to the eight digits classifyPlayerReport() accepts. "error:0"
  // stands for a player script that did not load. Seeking is held between 0 and the duration, so
  // "forward" at 195 of 200 goes to 200.
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         "<meta name=\"referrer\" content=\"strict-origin-when-cross-origin\">"
         "<style>html,body{margin:0;padding:0;width:100%;height:100%;background:#000;overflow:hidden}"
         "#player{width:100%;height:100%}</style></head><body><div id=\"player\"></div><script>"
         "(function(){"
         // Removed at once: the report prefix never stays readable in the document.
         "document.currentScript.remove();"
         "var nonce=" + scriptString(nonce) + ",player=null,ready=false;"
         "function signal(t){try{window.webkit.messageHandlers.portal.postMessage(nonce+t);}catch(e){}}"
         "window.onYouTubeIframeAPIReady=function(){"
         "player=new YT.Player('player',{width:'100%',height:'100%',videoId:" + scriptString(videoId) + ","
         "playerVars:{origin:" + scriptString(origin) + ",playsinline:1,controls:0,fs:0,disablekb:1,autoplay:1,hl:'en'},"
         "events:{"
         "onReady:function(){ready=true;signal('ready');player.unMute();player.setVolume(100);player.playVideo();},"
         "onStateChange:function(e){var s={1:'playing',2:'paused',0:'ended',3:'buffering'}[e.data];if(s)signal(s);},"
         "onError:function(e){signal('error:'+e.data);}}});};"
         "setInterval(function(){if(!ready||!player)return;"
         "var p=player.getCurrentTime(),d=player.getDuration();"
         "if(isFinite(p)&&isFinite(d)&&p>=0&&d>0&&d<100000000)signal('time:'+Math.floor(p)+':'+Math.floor(d));},1000);"
         "window.diroControl=function(action,seconds){if(!ready||!player)return;"
         "if(action==='play'){player.playVideo();return;}"
         "if(action==='pause'){player.pauseVideo();return;}"
         "var target;if(action==='forward')target=player.getCurrentTime()+10;"
         "else if(action==='seek')target=seconds;else return;"
         "var d=player.getDuration();if(!isFinite(target)||!isFinite(d)||d<=0)return;"
         "player.seekTo(Math.min(Math.max(target,0),d),true);};"
         "var api=document.createElement('script');api.src=" + scriptString(scriptAddress) + ";"
         "api.onerror=function(){signal('error:0');};document.head.appendChild(api);"
         "})();</script></body></html>";
}

// Expects the report with its nonce already removed; with the prefix still on, nothing here
// matches. The whole text must match, so "error:150" goes to both channels and "error:1500" is
// ignored.
PlayerReport classifyPlayerReport(const std::string& text) {
  static const std::regex kTime("^time:[0-9]{1,8}:[0-9]{1,8}$");
  static const std::regex kError("^error:[0-9]{1,3}$");
  if (std::regex_match(text, kTime)) return PlayerReport::videoChannelOnly;
  if (text == "ready" || text == "buffering" || text == "playing" || text == "paused" || text == "ended" ||
      std::regex_match(text, kError)) {
    return PlayerReport::bothChannels;
  }
  return PlayerReport::ignored;
}

std::string controlScript(const std::string& action, double seconds) {
  char number[G_ASCII_DTOSTR_BUF_SIZE];
  // The decimal sign is a point in every locale; a comma would turn one number into two script
  // arguments. Seventeen digits keep the exact double, and "seek" with 12.5 gives
  // diroControl('seek',12.5).
  g_ascii_formatd(number, sizeof number, "%.17g", seconds);
  return "diroControl('" + action + "'," + number + ")";
}

std::string freshNonce() {
  unsigned char bytes[16] = {};
  std::size_t got = 0;
  while (got < sizeof bytes) {
    // May return fewer bytes than asked for, or -1 when interrupted; neither ends the loop, so the
    // result never holds unfilled bytes.
    const ssize_t count = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (count > 0) got += static_cast<std::size_t>(count);
  }
  std::string text;
  // Sixteen bytes become 32 hex digits, which scriptString() leaves unescaped.
  for (unsigned char byte : bytes) {
    char hex[3];
    g_snprintf(hex, sizeof hex, "%02x", byte);
    text += hex;
  }
  return text;
}

}  // namespace diro::portal
