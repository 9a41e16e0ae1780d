// The news edition as the endpoint, the saved offline copy and the first-run edition give it:
// any JSON object either reads as an edition, whose visible stories are shown with their
// labels and credits, or fails with the FormatError of its first broken rule.
#include <diro/maps/news_records.h>
#include <diro/platform/errors.h>
#include <diro/platform/json.h>
#include <diro/platform/iso_time.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace diro::maps;
using diro::platform::Json;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const diro::platform::UtcTime now = diro::platform::parseIsoDateTime("2025-03-02T12:00:00Z");
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Json value = diro::platform::parseJsonOrDiscarded(text);
  if (value.is_discarded() || !value.is_object()) return 0;
  try {
    const DiroNewsEdition edition = DiroNewsEdition::fromJson(value);
    (void)newsDate(edition.generatedAt);
    for (const DiroNewsArticle& article : edition.visibleAt(now).articles) {
      if (!article.publishedAt || *article.publishedAt > now) __builtin_trap();
      (void)article.modeLabel();
      (void)article.credit();
      (void)isExcludedNewsTopic(article);
    }
  } catch (const diro::FormatError&) {
  }
  return 0;
}
