#include "browser_uri.h"

#include <glib.h>

namespace diro::accounts::detail {

int BrowserUri::effectivePort() const {
  if (port) return *port;
  return scheme == "https" || scheme == "wss" ? 443 : 80;
}

std::optional<BrowserUri> parseBrowserUri(const std::string& text) {
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (!uri) return std::nullopt;
  BrowserUri parts;
  auto copy = [](const char* value) { return std::string(value ? value : ""); };
  gchar* scheme = g_ascii_strdown(copy(g_uri_get_scheme(uri)).c_str(), -1);
  gchar* host = g_ascii_strdown(copy(g_uri_get_host(uri)).c_str(), -1);
  parts.scheme = scheme;
  parts.host = host;
  g_free(scheme);
  g_free(host);
  if (g_uri_get_port(uri) >= 0) parts.port = g_uri_get_port(uri);
  parts.path = copy(g_uri_get_path(uri));
  if (g_uri_get_query(uri)) parts.query = g_uri_get_query(uri);
  parts.hasUserInfo = g_uri_get_userinfo(uri) != nullptr;
  parts.hasFragment = g_uri_get_fragment(uri) != nullptr;
  g_uri_unref(uri);
  return parts;
}

}  // namespace diro::accounts::detail
