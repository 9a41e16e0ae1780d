/*
 * Remembers the last accepted origin and the last accepted address with their parsed forms, so the
 * same text is not parsed twice in a row. Refused text is not stored and leaves the earlier entry
 * in place.
 */
#include <diro/browser/browser_frame_identity.h>

#include <diro/platform/errors.h>

#include <glib.h>

namespace diro::browser {

// The returned reference points into the cache and ends with the next different accepted origin or
// with clear.
const BrowserAddress& DiroBrowserUrlSyntaxCache::parseOrigin(const std::string& text) {
  if (origin_ && origin_->first == text) return origin_->second;
  std::optional<BrowserAddress> address = BrowserAddress::parse(text);
  if (!address || !allowsPublicBrowserUrl(text) || address->port || address->query ||
      address->fragment || !(address->path.empty() || address->path == "/")) {
    throw FormatError("Invalid frame origin");
  }
  origin_.emplace(text, std::move(*address));
  return origin_->second;
}

std::optional<BrowserAddress> DiroBrowserUrlSyntaxCache::parseUrl(const std::string& text) {
  if (url_ && url_->first == text) return url_->second;
  const bool utf8 = g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
  // Text that is not UTF-8 is measured in bytes.
  const std::size_t characters =
      utf8 ? static_cast<std::size_t>(g_utf8_strlen(text.data(), static_cast<gssize>(text.size())))
           : text.size();
  if (characters > 4096 || !allowsPublicBrowserUrl(text)) return std::nullopt;
  std::optional<BrowserAddress> address = BrowserAddress::parse(text);
  if (!address) return std::nullopt;
  url_.emplace(text, *address);
  return address;
}

void DiroBrowserUrlSyntaxCache::clear() {
  origin_.reset();
  url_.reset();
}

}  // namespace diro::browser
