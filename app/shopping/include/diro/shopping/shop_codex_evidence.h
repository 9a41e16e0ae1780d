#pragma once

// The Codex passages that ground one shop recommendation, with the corpus revision they come
// from. Every passage's word bounds are checked against the words of its text, so the span
// sent to the assistant backend is exactly the text sent with it.
//
//   OstrelShopCodexEvidence evidence(revision, {passage});

#include <diro/accounts/ostrel_conqueror_evidence.h>

#include <string>
#include <string_view>
#include <vector>

namespace diro::shopping {

// Words as the passage bounds count them: runs of ASCII letters, digits and underscores,
// joined into one word by a right single quotation mark, an apostrophe or a hyphen.
int ostrelShopWordCount(std::string_view text);

class OstrelShopCodexEvidence {
 public:
  static constexpr std::size_t kMaxPassages = 20;
  static constexpr int kMaxRevision = 128;
  static constexpr int kMaxPassageWords = 1000;

  // FormatError "Invalid Shop Codex passage." for a passage of 0 or more than 1000 words or
  // whose words differ from wordEnd - wordStart; "Invalid Shop Codex evidence." for a
  // revision of 0 or more than 128 characters or 0 or more than 20 passages.
  OstrelShopCodexEvidence(std::string corpusRevision,
                          std::vector<accounts::OstrelConquerorPassage> passages);

  const std::string& corpusRevision() const { return corpusRevision_; }
  const std::vector<accounts::OstrelConquerorPassage>& passages() const { return passages_; }

 private:
  std::string corpusRevision_;
  std::vector<accounts::OstrelConquerorPassage> passages_;
};

}  // namespace diro::shopping
