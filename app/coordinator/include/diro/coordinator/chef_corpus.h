#pragma once

// The Zidire Dare's culinary library ("assets/ziduveviv.json"): books cut into passages of 1,000
// characters, a varied handful of which grounds each free meal request, and the formatting of
// the recipe the backend writes from them.

#include <diro/platform/json.h>
#include <diro/platform/task.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace diro::coordinator {

struct DiroChefPassage {
  std::string bookName;
  // At most 1,000 characters, exactly as cut (it may begin or end with a space).
  std::string content;

  bool operator==(const DiroChefPassage&) const = default;
};

class DiroChefCorpus {
 public:
  static constexpr const char* kAsset = "assets/ziduveviv.json";
  static constexpr std::size_t kPassageCharacters = 1000;
  static constexpr std::size_t kShortestUsable = 221;
  static constexpr std::size_t kCandidates = 40;
  static constexpr std::size_t kChosen = 12;

  // The packaged corpus, decoded and cut on a worker once per process; a failed load is
  // forgotten, so the next call tries again.
  static platform::Task<std::shared_ptr<const DiroChefCorpus>> load();
  // FormatError "Missing culinary books." or "No culinary book content.".
  static DiroChefCorpus fromJson(const platform::Json& decoded);

  // At most 12 passages that match the request (or the kitchen's own words), picked at random
  // among the 40 best. `random` decides the pick; the other overload seeds its own.
  std::vector<DiroChefPassage> retrieveCreative(std::string_view request) const;
  std::vector<DiroChefPassage> retrieveCreative(std::string_view request, std::mt19937& random) const;

  const std::vector<DiroChefPassage>& passages() const { return passages_; }

 private:
  std::vector<DiroChefPassage> passages_;
  // Per passage, made once: the content in lower case and whether it is long enough to send.
  std::vector<std::string> lowered_;
  std::vector<bool> usable_;
};

// The backend's recipe as the page shows it: a fenced JSON reply becomes headings and bullet
// lists, anything else stays as written. FormatError "Recipe nesting too deep." or
// "Empty recipe.".
std::string formatChefReply(std::string_view text);

}  // namespace diro::coordinator
