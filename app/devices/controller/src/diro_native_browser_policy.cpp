#include <diro/devices/diro_native_browser_policy.h>

#include "trimmed_text.h"

#include <diro/platform/errors.h>
#include <diro/platform/utf16_text.h>

#include <glib.h>

#include <memory>
#include <optional>

#ifndef DIRO_WEB_SEARCH_ENDPOINT
#define DIRO_WEB_SEARCH_ENDPOINT "https://duckduckgo.com/"
#endif

namespace diro::devices {
namespace {

using detail::trimmed;

constexpr int kLongestAddress = 2048;

struct UriFree {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};
using UriRef = std::unique_ptr<GUri, UriFree>;

// An absolute address with a scheme, or none.
UriRef parse(const std::string& text) {
  return UriRef(g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr));
}

bool allowed(GUri* uri) {
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  return scheme && g_ascii_strcasecmp(scheme, "https") == 0 && host && *host && !g_uri_get_userinfo(uri);
}

std::string textOf(GUri* uri) {
  char* text = g_uri_to_string(uri);
  std::string result(text);
  g_free(text);
  return result;
}

bool hasWhiteSpace(std::string_view text) { return text.find_first_of(" \t\r\n\f\v") != std::string_view::npos; }

// The query value form-encoded: spaces as "+", everything but unreserved characters escaped.
std::string queryValue(const std::string& text) {
  char* escaped = g_uri_escape_string(text.c_str(), nullptr, TRUE);
  std::string result;
  for (const char* c = escaped; *c; ++c) {
    if (c[0] == '%' && c[1] == '2' && c[2] == '0') {
      result += '+';
      c += 2;
    } else {
      result += *c;
    }
  }
  g_free(escaped);
  return result;
}

}  // namespace

const std::string& DiroNativeBrowserPolicy::defaultSearchEndpoint() {
  static const std::string endpoint = DIRO_WEB_SEARCH_ENDPOINT;
  return endpoint;
}

std::string DiroNativeBrowserPolicy::normalize(std::string_view text) {
  return normalize(text, defaultSearchEndpoint());
}

std::string DiroNativeBrowserPolicy::normalize(std::string_view input, std::string_view searchEndpoint) {
  const std::string text = trimmed(input);
  if (text.empty() || platform::utf16Length(text) > kLongestAddress) throw FormatError("Invalid address.");
  if (UriRef uri = parse(text)) {
    if (!allowed(uri.get())) throw FormatError("Unsupported address.");
    return textOf(uri.get());
  }
  if (!hasWhiteSpace(text) && text.find('.') != std::string::npos) {
    UriRef uri = parse("https://" + text);
    if (!uri || !allowed(uri.get())) throw FormatError("Invalid address.");
    if (*g_uri_get_path(uri.get()) != '\0') return textOf(uri.get());
    UriRef rooted(g_uri_build(G_URI_FLAGS_NONE, "https", nullptr, g_uri_get_host(uri.get()), g_uri_get_port(uri.get()),
                              "/", g_uri_get_query(uri.get()), g_uri_get_fragment(uri.get())));
    return textOf(rooted.get());
  }
  UriRef endpoint = parse(std::string(searchEndpoint));
  if (!endpoint || !g_uri_get_host(endpoint.get()) || !*g_uri_get_host(endpoint.get())) {
    throw StateError("The web search endpoint is not an address.");
  }
  return "https://" + std::string(g_uri_get_host(endpoint.get())) + "/?q=" + queryValue(text);
}

bool DiroNativeBrowserPolicy::allows(std::string_view address) {
  UriRef uri = parse(std::string(address));
  return uri && allowed(uri.get());
}

}  // namespace diro::devices
