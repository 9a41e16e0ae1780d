#pragma once

// Dodure's records: a proposed website (SurferSite) and its history entry (SurferEntry), both
// identified across the history by the SHA-256 of the website's canonical address.

#include <diro/platform/iso_time.h>
#include <diro/platform/json.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace diro::browser {

// The canonical form of a website address: the public web address rule and at most 4,096
// characters (else FormatError "Dodure requires a public HTTPS website."), tracking
// parameters dropped ("utm_*", "fbclid", "gclid", "dclid", "msclkid", "mc_cid", "mc_eid", in
// any case), the rest sorted by name and value and written form-encoded, trailing "/" of the
// path dropped ("/" when empty), host in lower case; user information, port and fragment gone.
std::string surferCanonicalUrl(std::string_view address);

class SurferSite;
using SurferSiteRef = std::shared_ptr<const SurferSite>;

class SurferSite {
 public:
  // The canonical address's failure, then FormatError "Invalid Dodure website." unless the
  // title has 1 to 512 and `why` 1 to 1,200 UTF-16 code units.
  static SurferSiteRef make(std::string title, std::string url, std::string why);
  // {"url", "title", "why"}, all texts.
  static SurferSiteRef fromJson(const platform::Json& object);

  const std::string& url() const { return url_; }
  const std::string& canonicalUrl() const { return canonicalUrl_; }
  const std::string& title() const { return title_; }
  const std::string& why() const { return why_; }
  // Lower-case hexadecimal SHA-256 of the canonical address; computed once.
  const std::string& urlHash() const;
  // False for survey-for-money sites (a host with "survey", or such wording in the title or
  // reason); computed once.
  bool usefulDestination() const;

  // {"url", "title", "why"} in that order.
  platform::OrderedJson toJson() const;

 private:
  SurferSite() = default;
  std::string url_;
  std::string canonicalUrl_;
  std::string title_;
  std::string why_;
  mutable std::optional<std::string> urlHash_;
  mutable std::optional<bool> useful_;
};

class SurferEntry {
 public:
  using Time = platform::UtcTime;

  SurferEntry(SurferSiteRef site, Time discoveredAt, std::optional<Time> openedAt = std::nullopt,
              std::optional<Time> disposedAt = std::nullopt, bool bookmarked = false);

  // The site's keys, then "discoveredAt", "openedAt" and "disposedAt" (ISO texts; the last two
  // absent or null for none) and "bookmarked". FormatError "Invalid Dodure history." for a
  // "bookmarked" that is not a boolean; the site's and the times' own errors otherwise.
  static std::shared_ptr<const SurferEntry> fromJson(const platform::Json& object);
  platform::OrderedJson toJson() const;

  struct Changes {
    std::optional<std::optional<Time>> openedAt;
    std::optional<std::optional<Time>> disposedAt;
    std::optional<bool> bookmarked;
  };
  SurferEntry copyWith(const Changes& changes) const;

  const SurferSiteRef& site() const { return site_; }
  Time discoveredAt() const { return discoveredAt_; }
  const std::optional<Time>& openedAt() const { return openedAt_; }
  const std::optional<Time>& disposedAt() const { return disposedAt_; }
  bool bookmarked() const { return bookmarked_; }
  // Neither opened nor skipped.
  bool unused() const { return !openedAt_ && !disposedAt_; }

 private:
  SurferSiteRef site_;
  Time discoveredAt_;
  std::optional<Time> openedAt_;
  std::optional<Time> disposedAt_;
  bool bookmarked_ = false;
};
using SurferEntryRef = std::shared_ptr<const SurferEntry>;

}  // namespace diro::browser
