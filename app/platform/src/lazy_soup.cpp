// libsoup is not linked into the application library: it and the libraries it brings
// (SQLite, PSL, Kerberos, nghttp2, Brotli and others) would load before the first frame, which
// makes no HTTP request. The libsoup functions the platform calls are defined here and bind to
// the real ones on the first call. Every caller is on the main loop's thread, where libsoup
// must first be opened: its initialiser takes GModule's lock inside the loader's, and GTK takes
// them in the other order on that thread.
#include <diro_engine/lazy_library.h>
#include <libsoup/soup.h>

namespace {
// Must expand to a string literal, since it initialises a char array. One name serves every entry
// below, so all of them resolve against the same library. That matters because a session, message
// or header list created through one entry is handed to the others, and libsoup registers its
// GObject types once per process.
constexpr char kSoupLibrary[] = DIRO_SOUP_LIBRARY;
}  // namespace

// Each use supplies the return type, the function name, the parenthesised parameter list and the
// parenthesised arguments to forward. The parentheses make each list a single macro argument
// despite its commas. The return type stands alone as the first argument, so it may be a pointer
// or void, but a type that itself contains a bare comma would be split. The wrapper adds only the
// library name and passes the rest on unchanged, so the form of an entry is decided by
// DIRO_LAZY_ENTRY.
#define DIRO_SOUP_ENTRY(...) DIRO_LAZY_ENTRY(kSoupLibrary, __VA_ARGS__)

// Signatures must match the libsoup headers, and a newly used function needs an entry here. That
// includes functions reached through macros: SOUP_TYPE_SESSION expands to soup_session_get_type
// and SOUP_WEBSOCKET_ERROR to soup_websocket_error_quark, which is why both are listed. Using
// SOUP_TYPE_MESSAGE would likewise call for soup_message_get_type. Each async function needs its
// finish partner, which collects the result or error. Headers from soup_message_headers_new are
// released with soup_message_headers_unref, while those obtained from a message stay owned by it.
// Sessions and messages are released through GObject, so they need no entry.
DIRO_SOUP_ENTRY(gboolean, soup_headers_parse_response,
                (const char* str, int len, SoupMessageHeaders* headers, SoupHTTPVersion* ver, guint* status_code,
                 char** reason_phrase),
                (str, len, headers, ver, status_code, reason_phrase))
DIRO_SOUP_ENTRY(void, soup_message_add_flags, (SoupMessage * msg, SoupMessageFlags flags), (msg, flags))
DIRO_SOUP_ENTRY(const char*, soup_message_get_reason_phrase, (SoupMessage * msg), (msg))
DIRO_SOUP_ENTRY(SoupMessageHeaders*, soup_message_get_request_headers, (SoupMessage * msg), (msg))
DIRO_SOUP_ENTRY(SoupMessageHeaders*, soup_message_get_response_headers, (SoupMessage * msg), (msg))
DIRO_SOUP_ENTRY(SoupStatus, soup_message_get_status, (SoupMessage * msg), (msg))
DIRO_SOUP_ENTRY(void, soup_message_headers_append, (SoupMessageHeaders * hdrs, const char* name, const char* value),
                (hdrs, name, value))
DIRO_SOUP_ENTRY(void, soup_message_headers_foreach,
                (SoupMessageHeaders * hdrs, SoupMessageHeadersForeachFunc func, gpointer user_data),
                (hdrs, func, user_data))
DIRO_SOUP_ENTRY(SoupExpectation, soup_message_headers_get_expectations, (SoupMessageHeaders * hdrs), (hdrs))
DIRO_SOUP_ENTRY(SoupMessageHeaders*, soup_message_headers_new, (SoupMessageHeadersType type), (type))
DIRO_SOUP_ENTRY(void, soup_message_headers_set_expectations, (SoupMessageHeaders * hdrs, SoupExpectation expectations),
                (hdrs, expectations))
DIRO_SOUP_ENTRY(void, soup_message_headers_set_range, (SoupMessageHeaders * hdrs, goffset start, goffset end),
                (hdrs, start, end))
DIRO_SOUP_ENTRY(void, soup_message_headers_unref, (SoupMessageHeaders * hdrs), (hdrs))
DIRO_SOUP_ENTRY(SoupMessage*, soup_message_new, (const char* method, const char* uri_string), (method, uri_string))
DIRO_SOUP_ENTRY(void, soup_message_set_request_body,
                (SoupMessage * msg, const char* content_type, GInputStream* stream, gssize content_length),
                (msg, content_type, stream, content_length))
DIRO_SOUP_ENTRY(void, soup_message_set_request_body_from_bytes,
                (SoupMessage * msg, const char* content_type, GBytes* bytes), (msg, content_type, bytes))
DIRO_SOUP_ENTRY(void, soup_session_abort, (SoupSession * session), (session))
DIRO_SOUP_ENTRY(GType, soup_session_get_type, (void), ())
DIRO_SOUP_ENTRY(void, soup_session_send_async,
                (SoupSession * session, SoupMessage* msg, int io_priority, GCancellable* cancellable,
                 GAsyncReadyCallback callback, gpointer user_data),
                (session, msg, io_priority, cancellable, callback, user_data))
DIRO_SOUP_ENTRY(GInputStream*, soup_session_send_finish, (SoupSession * session, GAsyncResult* result, GError** error),
                (session, result, error))
DIRO_SOUP_ENTRY(void, soup_session_set_idle_timeout, (SoupSession * session, guint timeout), (session, timeout))
DIRO_SOUP_ENTRY(void, soup_session_set_proxy_resolver, (SoupSession * session, GProxyResolver* proxy_resolver),
                (session, proxy_resolver))
DIRO_SOUP_ENTRY(void, soup_session_set_tls_database, (SoupSession * session, GTlsDatabase* tls_database),
                (session, tls_database))
DIRO_SOUP_ENTRY(void, soup_session_websocket_connect_async,
                (SoupSession * session, SoupMessage* msg, const char* origin, char** protocols, int io_priority,
                 GCancellable* cancellable, GAsyncReadyCallback callback, gpointer user_data),
                (session, msg, origin, protocols, io_priority, cancellable, callback, user_data))
DIRO_SOUP_ENTRY(SoupWebsocketConnection*, soup_session_websocket_connect_finish,
                (SoupSession * session, GAsyncResult* result, GError** error), (session, result, error))
DIRO_SOUP_ENTRY(void, soup_websocket_connection_close, (SoupWebsocketConnection * self, gushort code, const char* data),
                (self, code, data))
DIRO_SOUP_ENTRY(gushort, soup_websocket_connection_get_close_code, (SoupWebsocketConnection * self), (self))
DIRO_SOUP_ENTRY(const char*, soup_websocket_connection_get_protocol, (SoupWebsocketConnection * self), (self))
DIRO_SOUP_ENTRY(SoupWebsocketState, soup_websocket_connection_get_state, (SoupWebsocketConnection * self), (self))
DIRO_SOUP_ENTRY(SoupWebsocketConnection*, soup_websocket_connection_new,
                (GIOStream * stream, GUri* uri, SoupWebsocketConnectionType type, const char* origin,
                 const char* protocol, GList* extensions),
                (stream, uri, type, origin, protocol, extensions))
DIRO_SOUP_ENTRY(void, soup_websocket_connection_send_binary,
                (SoupWebsocketConnection * self, gconstpointer data, gsize length), (self, data, length))
DIRO_SOUP_ENTRY(void, soup_websocket_connection_send_message,
                (SoupWebsocketConnection * self, SoupWebsocketDataType type, GBytes* message), (self, type, message))
DIRO_SOUP_ENTRY(void, soup_websocket_connection_set_max_incoming_payload_size,
                (SoupWebsocketConnection * self, guint64 max_incoming_payload_size), (self, max_incoming_payload_size))
DIRO_SOUP_ENTRY(GQuark, soup_websocket_error_quark, (void), ())
