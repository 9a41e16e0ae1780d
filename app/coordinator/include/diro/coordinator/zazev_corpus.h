#pragma once

// The persona zazev's library ("assets/unified.json") cut into overlapping windows of at most
// 980 characters; for each message, the few windows that match it best, formatted as numbered
// fusion passages for the chat request's corpus context. Local and deterministic.

#include <diro/platform/json.h>
#include <diro/platform/task.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace diro::coordinator {

class ZazevCorpusRetriever {
 public:
  static constexpr const char* kAsset = "assets/unified.json";
  static constexpr std::size_t kWindow = 980;
  static constexpr std::size_t kOverlap = 160;
  static constexpr std::size_t kShortestWindow = 80;
  static constexpr std::size_t kContextBudget = 5600;
  static constexpr std::size_t kMostPassages = 5;

  struct Passage {
    std::string filename;
    std::string source;
    std::string text;
    std::string normalized;
    // The file's name holds "royalist" in any case.
    bool royalist = false;
  };

  // Reads and decodes the packaged library; fails for a missing asset or invalid JSON.
  static platform::Task<std::shared_ptr<const ZazevCorpusRetriever>> loadDefault();
  static ZazevCorpusRetriever fromDecoded(const platform::Json& decoded);

  // The numbered passages for `query`, or the empty text when nothing qualifies.
  std::string contextFor(std::string_view query) const;

  const std::vector<Passage>& passages() const { return passages_; }

 private:
  std::vector<Passage> passages_;
};

}  // namespace diro::coordinator
