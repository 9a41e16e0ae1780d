/*
 * Defines WebKit functions under their own names as entries tied to a library that is opened on
 * demand. Callers ask the readiness check first and go on to WebKit only after it answers true.
 * The check and the entries use the same library constant, so a true answer speaks for the library
 * the entries rely on. WebKit's headers supply the types and declarations at build time.
 */
#include "web_engine.h"

#include <webkit2/webkit2.h>

#include <diro_engine/lazy_library.h>

namespace {
// WebKit's shared library. Reaching one of its functions while it is missing means a caller
// skipped `webEngineReady`: a fault of the program, not of the machine, so the entry ends it
// instead of jumping to nowhere.
constexpr char kWebEngineLibrary[] = DIRO_WEB_ENGINE_LIBRARY;
}  // namespace

namespace diro::runner {

bool webEngineReady(std::string* why) {
  // The constant is a template argument, which a string literal cannot be; that is why the name is
  // a constexpr array at namespace scope.
  engine::LazyLibrary& webEngine = engine::lazyLibrary<kWebEngineLibrary>();
  if (webEngine.load()) return true;
  // Written only on failure, so after success the caller's string keeps its old content. Pass null
  // when the reason is not wanted.
  if (why) *why = webEngine.error();
  return false;
}

}  // namespace diro::runner

// Takes the return type, the function name, the parameter list and the argument names. The last
// two stay in parentheses so that their commas do not split them: `(WebKitSettings * s, gboolean
// on)` travels as one macro argument.
#define DIRO_WEB_ENGINE_ENTRY(...) DIRO_LAZY_ENTRY(kWebEngineLibrary, __VA_ARGS__)

// Each entry repeats the signature from WebKit's header, and its last list passes the parameters
// on in the same order; a function without parameters has `(void)` and `()`. Some entries are
// reached through macros and not by name: WebKit's type and cast macros for the web view call
// `webkit_web_view_get_type`, and `WEBKIT_NETWORK_ERROR` calls `webkit_network_error_quark`. Such
// a line can look unused in a search for its name and still be needed.
DIRO_WEB_ENGINE_ENTRY(GType, webkit_web_view_get_type, (void), ())
DIRO_WEB_ENGINE_ENTRY(GQuark, webkit_network_error_quark, (void), ())
DIRO_WEB_ENGINE_ENTRY(WebKitWebContext*, webkit_web_context_new_ephemeral, (void), ())
DIRO_WEB_ENGINE_ENTRY(WebKitSettings*, webkit_settings_new, (void), ())
DIRO_WEB_ENGINE_ENTRY(void, webkit_settings_set_enable_page_cache, (WebKitSettings * s, gboolean on), (s, on))
DIRO_WEB_ENGINE_ENTRY(void, webkit_settings_set_enable_smooth_scrolling, (WebKitSettings * s, gboolean on), (s, on))
DIRO_WEB_ENGINE_ENTRY(void, webkit_settings_set_enable_webaudio, (WebKitSettings * s, gboolean on), (s, on))
DIRO_WEB_ENGINE_ENTRY(void, webkit_settings_set_enable_webgl, (WebKitSettings * s, gboolean on), (s, on))
DIRO_WEB_ENGINE_ENTRY(void, webkit_settings_set_enable_write_console_messages_to_stdout,
                      (WebKitSettings * s, gboolean on), (s, on))
DIRO_WEB_ENGINE_ENTRY(void, webkit_settings_set_hardware_acceleration_policy,
                      (WebKitSettings * s, WebKitHardwareAccelerationPolicy policy), (s, policy))
DIRO_WEB_ENGINE_ENTRY(void, webkit_settings_set_media_playback_requires_user_gesture,
                      (WebKitSettings * s, gboolean on), (s, on))
DIRO_WEB_ENGINE_ENTRY(WebKitUserContentManager*, webkit_user_content_manager_new, (void), ())
DIRO_WEB_ENGINE_ENTRY(gboolean, webkit_user_content_manager_register_script_message_handler,
                      (WebKitUserContentManager * manager, const gchar* name), (manager, name))
DIRO_WEB_ENGINE_ENTRY(void, webkit_user_content_manager_unregister_script_message_handler,
                      (WebKitUserContentManager * manager, const gchar* name), (manager, name))
DIRO_WEB_ENGINE_ENTRY(void, webkit_web_view_load_html, (WebKitWebView * view, const gchar* content, const gchar* base),
                      (view, content, base))
DIRO_WEB_ENGINE_ENTRY(void, webkit_web_view_load_uri, (WebKitWebView * view, const gchar* uri), (view, uri))
DIRO_WEB_ENGINE_ENTRY(void, webkit_web_view_stop_loading, (WebKitWebView * view), (view))
DIRO_WEB_ENGINE_ENTRY(const gchar*, webkit_web_view_get_title, (WebKitWebView * view), (view))
DIRO_WEB_ENGINE_ENTRY(const gchar*, webkit_web_view_get_uri, (WebKitWebView * view), (view))
DIRO_WEB_ENGINE_ENTRY(gboolean, webkit_web_view_is_playing_audio, (WebKitWebView * view), (view))
DIRO_WEB_ENGINE_ENTRY(void, webkit_web_view_set_zoom_level, (WebKitWebView * view, gdouble zoom), (view, zoom))
DIRO_WEB_ENGINE_ENTRY(void, webkit_web_view_evaluate_javascript,
                      (WebKitWebView * view, const char* script, gssize length, const char* world,
                       const char* source, GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data),
                      (view, script, length, world, source, cancellable, callback, data))
DIRO_WEB_ENGINE_ENTRY(void, webkit_permission_request_deny, (WebKitPermissionRequest * request), (request))
DIRO_WEB_ENGINE_ENTRY(void, webkit_policy_decision_ignore, (WebKitPolicyDecision * decision), (decision))
DIRO_WEB_ENGINE_ENTRY(JSCValue*, webkit_javascript_result_get_js_value, (WebKitJavascriptResult * result), (result))
DIRO_WEB_ENGINE_ENTRY(gboolean, jsc_value_is_string, (JSCValue * value), (value))
DIRO_WEB_ENGINE_ENTRY(char*, jsc_value_to_string, (JSCValue * value), (value))
