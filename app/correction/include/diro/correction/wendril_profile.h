#pragma once

// DiroWendrilProfile: what correction learns about one writer, on the device only: the
// unusual words the writer keeps using (never corrected once used three times), the words put
// back after a correction (never corrected again), how often each register occurs, and the
// typing rhythm. Bounded: 256 words, 256 reverted words, 1,000,000 typing samples.

#include <diro/correction/wendril_context.h>
#include <diro/platform/json.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace diro::correction {

struct DiroWendrilProfileSnapshot {
  std::set<std::string> protectedWords;
};

class DiroWendrilProfile {
 public:
  static constexpr std::size_t kMaxWords = 256;
  static constexpr std::int64_t kMaxCount = 1'000'000;
  static constexpr std::int64_t kMaxSamples = 1'000'000;
  static constexpr std::int64_t kMaxMicroseconds = 10'000'000'000'000;
  static constexpr std::int64_t kProtectingUses = 3;

  struct TokenMemory {
    std::int64_t count = 1;
    std::int64_t lastUsed = 0;
  };

  static DiroWendrilProfile empty() { return DiroWendrilProfile(); }
  // The profile a JSON value describes; the empty profile when anything in it is off.
  static DiroWendrilProfile fromJson(const platform::Json& value);
  platform::OrderedJson toJson() const;
  // The readable summary kept beside the profile file.
  std::string toMarkdown() const;

  // One interval between two keystrokes; counted from 10 ms to just under 10 s.
  void observeTyping(std::chrono::microseconds interval);
  // A text was settled and committed: `typed` is what the writer typed, `committed` what was
  // sent. Unusual typed words that survived into the committed text gain a use.
  void observeCommit(std::string_view committedText, std::string_view typedText, DiroWendrilRegister writingRegister);
  // The writer put back `restoredText` after a correction produced `correctedText`.
  void observeReverted(std::string_view correctedText, std::string_view restoredText);

  // The words correction leaves alone; rebuilt only after a change of words.
  const DiroWendrilProfileSnapshot& snapshot() const;

  const std::map<std::string, TokenMemory>& tokens() const { return tokens_; }
  std::int64_t registerCount(DiroWendrilRegister value) const { return registers_[static_cast<std::size_t>(value)]; }
  std::int64_t totalCommits() const { return totalCommits_; }
  std::int64_t ordinal() const { return ordinal_; }
  const std::vector<std::string>& revertedTokens() const { return revertedTokens_; }
  std::int64_t samples() const { return samples_; }
  std::int64_t microseconds() const { return microseconds_; }

  // An unusual word worth remembering: an apostrophe, two capitals or a lower-case letter
  // before a capital, or a letter three times in a row.
  static bool isPreferenceCandidate(std::string_view word);

 private:
  DiroWendrilProfile() = default;

  std::map<std::string, TokenMemory> tokens_;
  std::array<std::int64_t, 3> registers_{0, 0, 0};
  std::int64_t totalCommits_ = 0;
  std::int64_t ordinal_ = 0;
  std::vector<std::string> revertedTokens_;
  std::int64_t samples_ = 0;
  std::int64_t microseconds_ = 0;
  mutable std::optional<DiroWendrilProfileSnapshot> snapshot_;
};

}  // namespace diro::correction
