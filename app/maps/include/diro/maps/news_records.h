#pragma once

// One daily edition of the Orvonix Times: its stories and the strict JSON format that the news
// endpoint, the saved offline copy and the first-run edition share.

#include <diro/platform/iso_time.h>
#include <diro/platform/json.h>

#include <optional>
#include <string>
#include <vector>

namespace diro::maps {

enum class DiroNewsContentMode { summary, licensedFullText };

struct DiroNewsArticle {
  std::string id;
  std::string headline;
  std::string publisher;
  DiroNewsContentMode contentMode = DiroNewsContentMode::summary;
  std::string sourceUrl;
  std::optional<std::string> author;
  std::optional<platform::UtcTime> publishedAt;
  // Only for licensed full text.
  std::optional<std::string> permissionEvidence;
  std::vector<std::string> paragraphs;

  // "Original summary" or "Licensed full article".
  std::string modeLabel() const;
  // "Source: <publisher>", or "Original reporting by <author> • <publisher>".
  std::string credit() const;

  // FormatError carrying the sentence of the first broken rule.
  static DiroNewsArticle fromJson(const platform::Json& object);
  bool operator==(const DiroNewsArticle&) const = default;
};

struct DiroNewsEdition {
  std::string editionId;
  platform::UtcTime generatedAt{};
  std::vector<DiroNewsArticle> articles;

  // The stories published no later than `now` and at most 72 hours before it; a story without
  // a publication time is never visible.
  DiroNewsEdition visibleAt(platform::UtcTime now) const;

  // The whole edition, stories of excluded topics dropped; FormatError otherwise.
  static DiroNewsEdition fromJson(const platform::Json& object);
  bool operator==(const DiroNewsEdition&) const = default;
};

// How long a story stays in the edition after its publication.
inline constexpr std::chrono::microseconds kNewsStoryLifetime{259'200'000'000};

// The edition's calendar day: the instant in UTC minus 10 hours, as "2025-03-01".
std::string newsDate(platform::UtcTime instant);

// True when the story touches a topic the edition leaves out.
bool isExcludedNewsTopic(const DiroNewsArticle& article);

}  // namespace diro::maps
