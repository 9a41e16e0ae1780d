/*
 * Decides whether a text is an https address and builds search addresses from configured parts.
 */
#include <diro/finance/zu_vaderezuz_links.h>
#include <diro/platform/text_helpers.h>

#include <diro/finance/zu_vaderezuz_format.h>

#include <glib.h>

namespace diro::finance {

bool zuVaderezuzIsHttpsAddress(const std::string& text) {
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (uri == nullptr) return false;
  // The scheme belongs to the parsed object, so it is compared before the unref. Host and user
  // name are not looked at here.
  const char* scheme = g_uri_get_scheme(uri);
  bool https = scheme != nullptr && g_ascii_strcasecmp(scheme, "https") == 0;
  g_uri_unref(uri);
  return https;
}

std::optional<std::string> zuVaderezuzHttpsAddress(const OrderedJson& value) {
  std::string text = ZuVaderezuzFormat::text(value);
  if (!zuVaderezuzIsHttpsAddress(text)) return std::nullopt;
  return text;
}


std::string zuVaderezuzAssetSearchAddress(const ZuVaderezuzSearchSettings& settings,
                                          const std::string& text, bool crypto) {
  const std::string& prefix = crypto ? settings.cryptoCurrencyPrefix : settings.financeQuotePrefix;
  // The site filter and the text are encoded together as one query value, while the host is
  // inserted as configured.
  return "https://" + settings.searchHost + "/search?q=" +
         platform::diroUriStrictComponent("site:" + prefix + " " + text);
}

}  // namespace diro::finance
