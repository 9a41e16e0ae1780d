/*
 * Keeps chunks apart until they are joined once, in arrival order.
 */
#include <diro/browser/browser_json_body_collector.h>

#include <diro/browser/ostrel_browser_failure.h>

namespace diro::browser {

void DiroBrowserJsonBodyCollector::addOwned(std::string chunk) {
  // length_ never passes the limit, so the subtraction cannot wrap. With 65,000 bytes held, 536
  // more fit and 537 are refused.
  if (chunk.size() > kBrowserBodyLimit - length_) throw OstrelBrowserFailure::fromCode("unknown");
  length_ += chunk.size();
  chunks_.push_back(std::move(chunk));
}

std::string DiroBrowserJsonBodyCollector::takeBytes() {
  std::string joined;
  joined.reserve(length_);
  for (const std::string& chunk : chunks_) joined += chunk;
  chunks_.clear();
  length_ = 0;
  return joined;
}

}  // namespace diro::browser
