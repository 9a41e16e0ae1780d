#pragma once

// What the phone's Vizudavar passage helper selects for a question: Codex passages with their
// word bounds, and the corpus revision they come from. Built only from checked values, so a
// passage or evidence that exists is within its limits.
//
//   OstrelConquerorPassage passage = OstrelConquerorPassage::fromJson(line["passages"][0]);
//   OstrelConquerorEvidence evidence(revision, {passage});

#include <diro/platform/json.h>

#include <cstdint>
#include <string>
#include <vector>

namespace diro::accounts {

inline constexpr std::size_t kOstrelConquerorPassageLimit = 20;
inline constexpr int kOstrelConquerorRevisionLimit = 128;
inline constexpr std::int64_t kOstrelConquerorWordSpanLimit = 1001;

class OstrelConquerorPassage {
 public:
  struct Fields {
    std::string bookId;
    std::string title;
    std::string source;
    std::string matchedTerm;
    std::int64_t wordStart = 0;
    std::int64_t wordEnd = 0;
    std::string text;
  };

  // FormatError "Invalid Vizudavar passage bounds." unless 0 <= wordStart < wordEnd and the
  // span is at most 1,001 words; then FormatError "Invalid Vizudavar passage." for a text
  // that is empty or too long (bookId, title, source 1,000 characters; matchedTerm 200; text
  // 16,000), checked in that order.
  explicit OstrelConquerorPassage(Fields fields);

  // The same checks on a decoded object; a member missing or of another type fails as its
  // check does.
  static OstrelConquerorPassage fromJson(const platform::Json& map);
  static OstrelConquerorPassage fromJson(const platform::OrderedJson& map);

  // The seven members in the order "bookId", "title", "source", "matchedTerm", "wordStart",
  // "wordEnd", "text".
  platform::OrderedJson toJson() const;

  const std::string& bookId() const { return fields_.bookId; }
  const std::string& title() const { return fields_.title; }
  const std::string& source() const { return fields_.source; }
  const std::string& matchedTerm() const { return fields_.matchedTerm; }
  std::int64_t wordStart() const { return fields_.wordStart; }
  std::int64_t wordEnd() const { return fields_.wordEnd; }
  const std::string& text() const { return fields_.text; }

  bool operator==(const OstrelConquerorPassage& other) const;

 private:
  Fields fields_;
};

class OstrelConquerorEvidence {
 public:
  // FormatError "Invalid Vizudavar evidence." for a corpus revision that is empty or longer
  // than 128 characters, or more than 20 passages.
  OstrelConquerorEvidence(std::string corpusRevision, std::vector<OstrelConquerorPassage> passages);

  const std::string& corpusRevision() const { return corpusRevision_; }
  const std::vector<OstrelConquerorPassage>& passages() const { return passages_; }

 private:
  std::string corpusRevision_;
  std::vector<OstrelConquerorPassage> passages_;
};

}  // namespace diro::accounts
