/*
 * Splits an address into parts with GLib's URI parser and decides whether it may be opened as a
 * public web page. The URL check parses first, refuses by scheme, user information and port, then
 * hands the lowered host to the host check. That check works on the text alone: no name is looked
 * up, so what a name resolves to plays no part.
 */
#include <diro/browser/browser_address.h>

#include <glib.h>

#include <algorithm>
#include <array>

namespace diro::browser {
namespace {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(g_ascii_tolower(c)); });
  return text;
}

std::optional<std::string> part(const char* text) {
  if (!text) return std::nullopt;
  return std::string(text);
}

}  // namespace

std::optional<BrowserAddress> BrowserAddress::parse(std::string_view text) {
  const std::string owned(text);
  // c_str() ends at the first zero byte, so without this the parser would judge a shorter text
  // than the caller holds.
  if (owned.find('\0') != std::string::npos) return std::nullopt;
  GUri* uri = g_uri_parse(owned.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (!uri) return std::nullopt;
  BrowserAddress address;
  address.scheme = lower(g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : "");
  address.userInfo = part(g_uri_get_userinfo(uri));
  address.host = lower(g_uri_get_host(uri) ? g_uri_get_host(uri) : "");
  // GLib reports -1 for a port that is not written; it stays unset here, which the URL check
  // accepts like 443.
  if (g_uri_get_port(uri) >= 0) address.port = g_uri_get_port(uri);
  address.path = g_uri_get_path(uri) ? g_uri_get_path(uri) : "";
  address.query = part(g_uri_get_query(uri));
  address.fragment = part(g_uri_get_fragment(uri));
  g_uri_unref(uri);
  // The parser decodes a percent-encoded host; the host is kept as written instead, so that a
  // "%" in it is seen (and refused by the public address rule).
  const std::size_t start = owned.find("://");
  if (start != std::string::npos) {
    std::string authority = owned.substr(start + 3, owned.find_first_of("/?#", start + 3) - start - 3);
    authority = authority.substr(authority.rfind('@') == std::string::npos ? 0 : authority.rfind('@') + 1);
    if (authority.find('%') != std::string::npos) address.host = lower(authority);
  }
  return address;
}

bool allowsPublicBrowserHost(std::string_view host) {
  if (host.empty() || g_hostname_is_ip_address(std::string(host).c_str())) return false;
  if (host.find('.') == std::string_view::npos || host.back() == '.') return false;
  // Upper case fails here too, so callers pass a lowered host. An international name passes in its
  // "xn--" form.
  if (!std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
      })) {
    return false;
  }
  static constexpr std::array<std::string_view, 7> kLocalNames{
      "localhost", "local", "internal", "lan", "home", "test", "invalid"};
  for (std::string_view local : kLocalNames) {
    if (host == local) return false;
    // The dot before the suffix makes it a whole label: "nas.lan" is refused, while "nas.mylan"
    // gets past this test.
    if (host.size() > local.size() && host.substr(host.size() - local.size()) == local &&
        host[host.size() - local.size() - 1] == '.') {
      return false;
    }
  }
  std::size_t start = 0;
  while (start <= host.size()) {
    std::size_t end = host.find('.', start);
    if (end == std::string_view::npos) end = host.size();
    // "a..com" gives an empty second label and is refused; 63 is the DNS limit for one label.
    const std::string_view label = host.substr(start, end - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') {
      return false;
    }
    start = end + 1;
  }
  return true;
}

bool allowsPublicBrowserUrl(std::string_view text) {
  const std::optional<BrowserAddress> address = BrowserAddress::parse(text);
  if (!address || address->scheme != "https" || address->userInfo || address->host.empty()) {
    return false;
  }
  if (address->port && *address->port != 443) return false;
  return allowsPublicBrowserHost(address->host);
}

}  // namespace diro::browser
